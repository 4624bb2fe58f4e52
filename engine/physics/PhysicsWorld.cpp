/*
 * Keeps a Box2D world in step with the scene's transforms and turns contacts into component
 * callbacks. A collider hangs its fixtures on the nearest live Rigidbody2D at or above it, or on a
 * static body of its own. Step pushes moved transforms in, runs the solver, writes poses back and
 * then dispatches. Box2D callbacks only update pairs_, which holds one Pair for two colliders
 * however many fixtures touch; user handlers run later, from Dispatch or FlushEnded. Contacts
 * ending outside the solver wait in endedOutside_, so code that destroys fixtures has to flush or
 * discard that list afterwards.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Geometry.h"

namespace yl {

namespace {

// Same distance at which b2PolygonShape::Set merges vertices, so points it would weld are already
// gone when the hull is counted.
constexpr float kWeld = 0.5f * b2_linearSlop;
// Tolerance for every matrix entry, scale and translation alike; it keeps rounding in the inverse
// from reshaping colliders each step.
constexpr float kSameMatrix = 1e-4f;

bool Near(const Affine& x, const Affine& y) {
  return std::fabs(x.a - y.a) < kSameMatrix && std::fabs(x.b - y.b) < kSameMatrix &&
         std::fabs(x.c - y.c) < kSameMatrix && std::fabs(x.d - y.d) < kSameMatrix &&
         std::fabs(x.tx - y.tx) < kSameMatrix && std::fabs(x.ty - y.ty) < kSameMatrix;
}

// Box2D asserts (and in release builds silently substitutes a unit box) on degenerate polygons,
// so every piece is checked here first.
bool MakePolygon(const std::vector<Vec2>& pts, b2PolygonShape& out) {
  std::vector<Vec2> h = geom::Hull(pts, kWeld);
  // The upper bound also protects the fixed array below, which has room for b2_maxPolygonVertices
  // entries.
  if (h.size() < 3 || h.size() > b2_maxPolygonVertices) return false;
  // The area is signed, so this rejects slivers and would equally reject a clockwise hull.
  if (geom::SignedArea(h) < b2_linearSlop * b2_linearSlop) return false;
  b2Vec2 v[b2_maxPolygonVertices];
  for (size_t i = 0; i < h.size(); ++i) v[i] = ToB2(h[i]);
  out.Set(v, int32(h.size()));
  return true;
}

bool MakeSegment(const ShapePiece& p, b2EdgeShape& out) {
  // Box2D needs two distinct end points; a shorter piece is reported as unusable and the caller
  // skips it or rebuilds.
  if ((p.points[1] - p.points[0]).Length() < b2_linearSlop) return false;
  out.SetTwoSided(ToB2(p.points[0]), ToB2(p.points[1]));
  return true;
}

// The collider's geometry in its body's frame.
Affine RelativeMatrix(const Collider2D* c, Vec2 bodyPos, float bodyDeg) {
  // The body's frame has unit scale, so the collider's scale stays in the result. A body at (10,
  // 0) and an unrotated collider at (12, 0) with scale 2 give translation (2, 0) and scale 2.
  return Affine::TRS(bodyPos, bodyDeg, {1, 1}).Inverse() * c->transform()->WorldMatrix();
}

// Sleeping neighbours do not notice that something they rest on has moved or gone, so they are
// woken through the contact list. Call it before destroying fixtures, because that empties the
// list.
void WakeAround(b2Body* b) {
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
    if (e->other->GetType() != b2_staticBody) e->other->SetAwake(true);
}

}  // namespace

Collider2D* ColliderOf(const b2Fixture* f) {
  // Reads the pointer that BuildFixtures stored; it is null for a fixture created without one,
  // which callers check.
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

b2BodyType BodyTypeToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

void TransformPose(const Transform* t, Vec2& pos, float& deg) {
  // Physics sees only x, y and the z rotation in degrees; depth and the other two angles are
  // dropped here and kept by WriteBack.
  pos = t->position().xy();
  deg = t->eulerAngles().z;
}

PhysicsWorld& PhysicsWorld::Get() {
  // Allocated once and not deleted, so no destructor runs at program exit and objects torn down
  // late can still reach the world.
  static PhysicsWorld* w = new PhysicsWorld();
  return *w;
}

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0, -9.81f)) {
  ResetMatrix();
  world_.SetContactListener(this);
  world_.SetContactFilter(this);
}

// ---- bodies ----

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
  if (rb->body_) return;
  b2BodyDef d;
  // Records the pose as already synced, so the next SyncBody does not take the starting position
  // for a move.
  TransformPose(rb->transform(), rb->syncedPos_, rb->syncedAngle_);
  d.type = BodyTypeToB2(rb->type_);
  d.position = ToB2(rb->syncedPos_);
  d.angle = rb->syncedAngle_ * kDeg2Rad;
  d.linearVelocity = ToB2(rb->velocity_);
  d.angularVelocity = rb->angularVelocity_ * kDeg2Rad;
  d.gravityScale = rb->gravityScale_;
  d.linearDamping = rb->drag_;
  d.angularDamping = rb->angularDrag_;
  d.fixedRotation = rb->fixedRotation_;
  d.enabled = rb->simulated_;
  d.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  // Must be set before the search below, because NearestBody passes over rigidbodies whose body_
  // is null.
  rb->body_ = world_.CreateBody(&d);
  bodies_.push_back(rb);
  // Colliders below that were on a static body of their own (or a body further up) move here.
  for (Collider2D* c : rb->gameObject()->GetComponentsInChildren<Collider2D>()) {
    // A collider with a nearer body in between keeps it: with C under body B under this new body,
    // NearestBody(C) is still B and nothing moves.
    if (!c->registered_ || NearestBody(c) == c->rigidbody_) continue;
    Detach(c);
    Attach(c);
  }
  rb->ApplyMass();
  // Moving a collider destroys its fixtures and so ends its contacts; the exits go out once all
  // colliders are attached again.
  FlushEnded();
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb, bool notify) {
  if (!rb->body_) return;
  // Saved because the Box2D body is about to go; AddBody starts from these values, so velocity
  // survives disabling and enabling.
  rb->velocity_ = FromB2(rb->body_->GetLinearVelocity());
  rb->angularVelocity_ = rb->body_->GetAngularVelocity() * kRad2Deg;
  std::vector<Collider2D*> held;
  for (Collider2D* c : colliders_)
    if (c->rigidbody_ == rb) held.push_back(c);
  // Fixtures go first, while the body exists. DestroyBody would free them itself and leave
  // dangling pointers in fixtures_.
  for (Collider2D* c : held) Detach(c);
  world_.DestroyBody(rb->body_);
  // Cleared before reattaching, so NearestBody looks past this component and finds a body further
  // up, or none.
  rb->body_ = nullptr;
  rb->moving_ = false;
  std::erase(bodies_, rb);
  if (notify) {
    for (Collider2D* c : held) Attach(c);
    FlushEnded();
  } else {
    // Without notification the colliders leave the world as well; with registered_ false, a later
    // AddCollider takes them in afresh.
    for (Collider2D* c : held) std::erase(colliders_, c), c->registered_ = false;
    endedOutside_.clear();
  }
}

// ---- colliders ----

void PhysicsWorld::AddCollider(Collider2D* c) {
  if (c->registered_) return;
  c->registered_ = true;
  colliders_.push_back(c);
  Attach(c);
}

void PhysicsWorld::RemoveCollider(Collider2D* c, bool notify) {
  if (!c->registered_) return;
  Detach(c);
  c->registered_ = false;
  std::erase(colliders_, c);
  // The keys are raw pointers, so a stale entry could apply to a new collider allocated at the
  // same address.
  std::erase_if(ignoredPairs_, [c](const Key& k) { return k.first == c || k.second == c; });
  if (notify) FlushEnded();
  else std::erase_if(endedOutside_, [c](auto& p) { return p->a == c || p->b == c; });
}

Rigidbody2D* PhysicsWorld::NearestBody(const Collider2D* c) {
  // The climb starts at the collider's own object, and a rigidbody without a Box2D body is
  // skipped.
  for (Transform* t = c->transform(); t; t = t->parent())
    for (Rigidbody2D* r : t->gameObject()->GetComponents<Rigidbody2D>())
      if (r->body_) return r;
  return nullptr;
}

void PhysicsWorld::Attach(Collider2D* c) {
  Rigidbody2D* rb = NearestBody(c);
  c->parentSeen_ = c->transform()->parent();
  // Masked to 0..31 because the layer is used as a row index and a shift count; 33 becomes 1.
  c->layer_ = c->gameObject()->layer() & 31;
  if (rb) {
    c->rigidbody_ = rb;
    c->bodyHandle_ = rb->body_;
  } else {
    b2BodyDef d;
    TransformPose(c->transform(), c->ownPos_, c->ownAngle_);
    d.type = b2_staticBody;
    d.position = ToB2(c->ownPos_);
    d.angle = c->ownAngle_ * kDeg2Rad;
    // The body carries position and rotation, so the fixtures only have to absorb scale.
    c->ownStatic_ = world_.CreateBody(&d);
    c->bodyHandle_ = c->ownStatic_;
  }
  BuildFixtures(c);
}

void PhysicsWorld::Detach(Collider2D* c) {
  // Comes first because it still needs bodyHandle_ and rigidbody_, which are cleared below.
  DestroyFixtures(c);
  if (c->ownStatic_) world_.DestroyBody(c->ownStatic_);
  c->ownStatic_ = nullptr;
  c->bodyHandle_ = nullptr;
  c->rigidbody_ = nullptr;
}

void PhysicsWorld::BuildFixtures(Collider2D* c) {
  if (!c->bodyHandle_) return;
  Vec2 bp;
  float bd;
  // The frame is taken from the transform, not the Box2D body, so it matches what SyncCollider
  // compares against builtRel_ later.
  TransformPose(c->rigidbody_ ? c->rigidbody_->transform() : c->transform(), bp, bd);
  c->builtRel_ = RelativeMatrix(c, bp, bd);
  std::vector<ShapePiece> pieces;
  c->BuildPieces(c->builtRel_, pieces);
  b2FixtureDef fd;
  // With density 1 a polygon or circle weighs its area.
  fd.density = 1;
  fd.friction = c->friction_;
  fd.restitution = c->bounciness_;
  fd.isSensor = c->isTrigger_;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  for (auto& p : pieces) {
    b2PolygonShape poly;
    b2CircleShape circle;
    b2EdgeShape edge;
    if (p.kind == ShapePiece::Polygon) {
      // An unusable piece is left out while the others are still built, so fixtures_ can be
      // shorter than pieces.
      if (!MakePolygon(p.points, poly)) continue;
      fd.shape = &poly;
    } else if (p.kind == ShapePiece::Circle) {
      // Written as a negated comparison so that a NaN radius is rejected too.
      if (!(p.radius > b2_linearSlop * 0.5f)) continue;
      circle.m_p = ToB2(p.center);
      circle.m_radius = p.radius;
      fd.shape = &circle;
    } else {
      if (!MakeSegment(p, edge)) continue;
      fd.shape = &edge;
    }
    // Box2D clones the shape, so the local shapes may go out of scope after this call.
    c->fixtures_.push_back(c->bodyHandle_->CreateFixture(&fd));
  }
  if (c->fixtures_.empty() && !pieces.empty())
    LogWarn("{}: collider is too small or flat to take part in physics", c->name());
  // Box2D recomputes a body's mass when fixtures come or go, so the rigidbody's own settings have
  // to be applied again.
  if (c->rigidbody_) c->rigidbody_->ApplyMass();
  WakeAround(c->bodyHandle_);
}

void PhysicsWorld::DestroyFixtures(Collider2D* c) {
  if (c->fixtures_.empty()) return;
  WakeAround(c->bodyHandle_);
  // Destroying a touching fixture calls EndContact at once, outside a step, which queues the pair
  // in endedOutside_.
  for (b2Fixture* f : c->fixtures_) c->bodyHandle_->DestroyFixture(f);
  c->fixtures_.clear();
  if (c->rigidbody_) c->rigidbody_->ApplyMass();
}

void PhysicsWorld::RebuildCollider(Collider2D* c) {
  if (!c->registered_ || !c->bodyHandle_) return;
  // Contacts do not survive this: the exits are sent here, and colliders that still touch get a
  // new Enter in a later step.
  DestroyFixtures(c);
  BuildFixtures(c);
  FlushEnded();
}

// ---- layer matrix ----

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b) return true;
  if (!ignoredPairs_.empty() && Ignored(a, b)) return false;
  // Only a's row is read, so the matrix must be symmetric or the answer would depend on fixture
  // order. Layers 3 and 5 test bit 5 of masks[3].
  return (masks[size_t(a->layer_)] >> b->layer_) & 1u;
}

bool PhysicsWorld::Ignored(const Collider2D* a, const Collider2D* b) const {
  return ignoredPairs_.count(MakeKey(a, b)) != 0;
}

void PhysicsWorld::IgnorePair(Collider2D* a, Collider2D* b, bool ignore) {
  if (!a || !b || a == b || !a->registered_ || !b->registered_) return;
  if (ignore) ignoredPairs_.insert(MakeKey(a, b));
  else ignoredPairs_.erase(MakeKey(a, b));
  // Refilter flags existing contacts for a new check and lets the broad phase find pairs that were
  // filtered out before.
  for (Collider2D* c : {a, b})
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  // Contacts between sleeping bodies are not updated, so the change would otherwise wait until
  // something woke them.
  for (Collider2D* c : {a, b})
    if (Rigidbody2D* rb = NearestBody(c); rb && rb->body_) rb->body_->SetAwake(true);
}

void PhysicsWorld::RefilterLayers(uint32_t layers) {
  // `layers` has one bit per changed layer: changing the pair 3 and 5 needs 8 + 32 = 40.
  for (Collider2D* c : colliders_) {
    if (!((layers >> c->layer_) & 1u)) continue;
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
  // Resting bodies would never notice a pair that appeared or vanished.
  for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

// ---- contacts ----

void PhysicsWorld::BeginContact(b2Contact* ct) {
  Collider2D* a = ColliderOf(ct->GetFixtureA());
  Collider2D* b = ColliderOf(ct->GetFixtureB());
  if (!a || !b) return;
  // Creates an empty entry on first touch; further fixtures of the same two colliders join the
  // existing Pair.
  auto& p = pairs_[MakeKey(a, b)];
  if (p && p->ended) {  // parted and met again within one step: it never left
    p->ended = p->endedInStep = false;
  } else if (!p) {
    p = std::make_shared<Pair>();
    // Numbers pairs in the order they met, which Dispatch uses as the delivery order.
    p->seq = ++seq_;
    p->a = a;
    p->b = b;
    // Life tokens let Deliver detect a destroyed collider without touching its pointer.
    p->lifeA = a->Life();
    p->lifeB = b->Life();
    p->rbA = a->rigidbody_;
    p->rbB = b->rigidbody_;
    // Fixed at the first touch, so Enter, Stay and Exit of one pair are of the same kind even if
    // isTrigger changes meanwhile.
    p->trigger = ct->GetFixtureA()->IsSensor() || ct->GetFixtureB()->IsSensor();
    // Velocities before the solver has acted on the new contact.
    b2Vec2 va = ct->GetFixtureA()->GetBody()->GetLinearVelocity();
    b2Vec2 vb = ct->GetFixtureB()->GetBody()->GetLinearVelocity();
    // B's velocity as seen from A; Deliver negates it for B. With A at rest and B at (-3, 0), A is
    // told (-3, 0) and B (3, 0).
    p->meetVelocity = FromB2(vb - va);
  }
  p->contacts.push_back(ct);
}

namespace {
const PlatformEffector2D* OneWay(const Collider2D* c) {
  // Triggers are excluded because sensors have no collision response to switch off.
  if (!c || c->isTrigger()) return nullptr;
  auto* e = c->GetComponent<PlatformEffector2D>();
  return e && e->enabled() && e->useOneWay ? e : nullptr;
}

// How far below a one-way surface a body may reach and still stand on it (it sinks a little
// into a slope, and a step's motion).
constexpr float kOneWaySink = 0.12f;
}  // namespace

// A body meets a one-way platform only with its lowest point at or above the platform's top
// surface; anywhere lower (coming up from below, or from the side into its thickness) the
// contact is off for this step.
void PhysicsWorld::PreSolve(b2Contact* ct, const b2Manifold*) {
  // Box2D enables a contact again before each PreSolve, so the choice is made anew every step.
  // Disabling does not end the contact, so its Pair stays in pairs_.
  b2Fixture* fa = ct->GetFixtureA();
  b2Fixture* fb = ct->GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  b2Fixture* platFx = nullptr;
  b2Fixture* otherFx = nullptr;
  // If both colliders are one-way, the first is treated as the platform.
  if (OneWay(a)) platFx = fa, otherFx = fb;
  else if (OneWay(b)) platFx = fb, otherFx = fa;
  if (!platFx) return;
  b2Body* plat = platFx->GetBody();
  // The platform's own up, so a rotated platform lets bodies through along its rotated axis.
  b2Vec2 up = b2Mul(plat->GetTransform().q, b2Vec2(0, 1));
  // The platform's top: the farthest point of its shape along its up.
  float top = -1e30f;
  const b2Shape* ps = platFx->GetShape();
  if (ps->GetType() == b2Shape::e_polygon) {
    auto* poly = static_cast<const b2PolygonShape*>(ps);
    for (int i = 0; i < poly->m_count; ++i)
      top = std::max(top, b2Dot(b2Mul(plat->GetTransform(), poly->m_vertices[i]), up));
  } else {
    b2AABB box = platFx->GetAABB(0);
    top = std::max(b2Dot(box.upperBound, up), b2Dot(b2Vec2(box.lowerBound.x, box.upperBound.y), up));
  }
  // The other body's lowest point along that up.
  float low = 1e30f;
  const b2Shape* os = otherFx->GetShape();
  const b2Transform& ot = otherFx->GetBody()->GetTransform();
  if (os->GetType() == b2Shape::e_polygon) {
    auto* poly = static_cast<const b2PolygonShape*>(os);
    for (int i = 0; i < poly->m_count; ++i) low = std::min(low, b2Dot(b2Mul(ot, poly->m_vertices[i]), up));
    // Polygons carry a thin skin, which counts as part of the body here.
    low -= poly->m_radius;
  } else if (os->GetType() == b2Shape::e_circle) {
    auto* c = static_cast<const b2CircleShape*>(os);
    low = b2Dot(b2Mul(ot, c->m_p), up) - c->m_radius;
  } else {
    // For other shapes the box corners give a bound at or below the true lowest point; with a
    // tilted up, any of the four can be the lowest.
    b2AABB box = otherFx->GetAABB(0);
    low = std::min({b2Dot(box.lowerBound, up), b2Dot(box.upperBound, up),
                    b2Dot(b2Vec2(box.lowerBound.x, box.upperBound.y), up),
                    b2Dot(b2Vec2(box.upperBound.x, box.lowerBound.y), up)});
  }
  // With the top at 2, a lowest point of 1.9 still stands (limit 1.88), while 1.85 passes through.
  if (low < top - kOneWaySink) ct->SetEnabled(false);
}

void PhysicsWorld::EndContact(b2Contact* ct) {
  Collider2D* a = ColliderOf(ct->GetFixtureA());
  Collider2D* b = ColliderOf(ct->GetFixtureB());
  if (!a || !b) return;
  auto it = pairs_.find(MakeKey(a, b));
  if (it == pairs_.end()) return;
  // A copy of the shared pointer, since erasing the map entry below would otherwise free the Pair.
  auto p = it->second;
  std::erase(p->contacts, ct);
  // Two colliders part only when their last fixture contact ends.
  if (!p->contacts.empty()) return;
  p->ended = true;
  if (stepping_) {
    p->endedInStep = true;  // stays for the dispatch after the step
  } else {
    // Removed at once, so if they touch again a new Pair with its own Enter is made; this one only
    // waits for its Exit.
    pairs_.erase(it);
    endedOutside_.push_back(p);
  }
}

bool PhysicsWorld::Touching(const Collider2D* a, const Collider2D* b) const {
  auto it = pairs_.find(MakeKey(a, b));
  return it != pairs_.end() && !it->second->ended;
}

bool PhysicsWorld::TouchingLayers(const Collider2D* a, uint32_t mask) const {
  // Walks every pair in the world, so the cost grows with all contacts, not just this collider's.
  for (auto& [k, p] : pairs_) {
    if (p->ended || (p->a != a && p->b != a)) continue;
    const Collider2D* o = p->a == a ? p->b : p->a;
    if ((mask >> o->layer_) & 1u) return true;
  }
  return false;
}

// ---- stepping ----

void PhysicsWorld::SyncBody(Rigidbody2D* rb) {
  Vec2 p;
  float d;
  TransformPose(rb->transform(), p, d);
  // Exact comparison works because WriteBack stores the values the transform returns, not the ones
  // it was given.
  if (p == rb->syncedPos_ && d == rb->syncedAngle_) return;
  // A teleport: the body keeps its velocity and does not sweep through what lies between.
  rb->body_->SetTransform(ToB2(p), d * kDeg2Rad);
  rb->syncedPos_ = p;
  rb->syncedAngle_ = d;
  WakeAround(rb->body_);
}

void PhysicsWorld::SyncCollider(Collider2D* c) {
  if (!c->bodyHandle_) return;
  // The climb to the nearest body is repeated only when the direct parent has changed; if the body
  // is the same, the checks below still run.
  if (c->transform()->parent() != c->parentSeen_) {
    c->parentSeen_ = c->transform()->parent();
    if (NearestBody(c) != c->rigidbody_) {
      Detach(c);
      Attach(c);
      return;
    }
  }
  int layer = c->gameObject()->layer() & 31;
  if (layer != c->layer_) {
    c->layer_ = layer;
    for (b2Fixture* f : c->fixtures_) f->Refilter();
    WakeAround(c->bodyHandle_);
  }
  Vec2 bp;
  float bd;
  // A collider without a rigidbody moves its static body along, so plain movement leaves its
  // relative matrix alone and only scaling reshapes it.
  if (c->ownStatic_) {
    TransformPose(c->transform(), bp, bd);
    if (bp != c->ownPos_ || bd != c->ownAngle_) {
      c->ownStatic_->SetTransform(ToB2(bp), bd * kDeg2Rad);
      c->ownPos_ = bp;
      c->ownAngle_ = bd;
      WakeAround(c->ownStatic_);
    }
  } else {
    TransformPose(c->rigidbody_->transform(), bp, bd);
  }
  if (Near(RelativeMatrix(c, bp, bd), c->builtRel_)) return;
  // Scaled, or moved against its body: reshape. Same kinds of pieces are reshaped in place so
  // running contacts carry on.
  Affine rel = RelativeMatrix(c, bp, bd);
  std::vector<ShapePiece> pieces;
  c->BuildPieces(rel, pieces);
  // A piece skipped as too small earlier makes the counts differ and forces a rebuild.
  bool inPlace = pieces.size() == c->fixtures_.size();
  for (size_t i = 0; inPlace && i < pieces.size(); ++i) {
    b2Shape* s = c->fixtures_[i]->GetShape();
    auto& p = pieces[i];
    if (p.kind == ShapePiece::Polygon && s->GetType() == b2Shape::e_polygon) {
      b2PolygonShape poly;
      inPlace = MakePolygon(p.points, poly);
      if (inPlace) *static_cast<b2PolygonShape*>(s) = poly;
    } else if (p.kind == ShapePiece::Circle && s->GetType() == b2Shape::e_circle) {
      inPlace = p.radius > b2_linearSlop * 0.5f;
      if (inPlace) {
        static_cast<b2CircleShape*>(s)->m_p = ToB2(p.center);
        s->m_radius = p.radius;
      }
    } else if (p.kind == ShapePiece::Segment && s->GetType() == b2Shape::e_edge) {
      b2EdgeShape e;
      inPlace = MakeSegment(p, e);
      if (inPlace) *static_cast<b2EdgeShape*>(s) = e;
    } else {
      inPlace = false;
    }
  }
  // Some shapes may already have been overwritten when a later piece fails; the rebuild discards
  // them all.
  if (!inPlace) {
    DestroyFixtures(c);
    BuildFixtures(c);
    return;
  }
  c->builtRel_ = rel;
  b2Body* b = c->bodyHandle_;
  if (c->rigidbody_) c->rigidbody_->ApplyMass();
  b->SetTransform(b->GetPosition(), b->GetAngle());  // refresh the broad-phase boxes
  WakeAround(b);
}

void PhysicsWorld::SyncTransforms() {
  // Bodies go first so that a collider reattached below gets its fixtures on a body already in
  // place.
  for (Rigidbody2D* rb : bodies_)
    if (rb->body_) SyncBody(rb);
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i]);
  // Exits wait until both loops are done, because handlers may add or remove bodies and colliders.
  FlushEnded();
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->body_;
    // Static and disabled bodies are driven by their transforms alone.
    if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
    Vec2 p = FromB2(b->GetPosition());
    float deg = b->GetAngle() * kRad2Deg;
    if (p == rb->syncedPos_ && deg == rb->syncedAngle_) continue;
    Transform* t = rb->transform();
    // Depth and the x and y angles are kept, as the simulation knows nothing of them.
    t->SetPosition({p, t->position().z});
    Vec3 e = t->eulerAngles();
    t->SetEulerAngles({e.x, e.y, deg});
    // Read back what the transform holds, so rounding is not taken for a move next step.
    TransformPose(t, rb->syncedPos_, rb->syncedAngle_);
  }
}

void PhysicsWorld::Step(float dt) {
  // Rejects zero, negative and NaN steps, which also protects the divisions by dt below.
  if (!(dt > 0)) return;
  SyncTransforms();
  for (Rigidbody2D* rb : bodies_) {
    if (!rb->body_ || (!rb->movePos_ && !rb->moveAngle_)) continue;
    b2Body* b = rb->body_;
    rb->preMoveVelocity_ = FromB2(b->GetLinearVelocity());
    rb->preMoveAngular_ = b->GetAngularVelocity();
    // A requested move becomes the velocity that covers it in one step, so the body pushes what it
    // meets. From x = 1 to 1.5 in 0.02 s is 25 units per second.
    if (rb->movePos_) b->SetLinearVelocity(ToB2((*rb->movePos_ - FromB2(b->GetPosition())) / dt));
    if (rb->moveAngle_) b->SetAngularVelocity((*rb->moveAngle_ * kDeg2Rad - b->GetAngle()) / dt);
    b->SetAwake(true);
    rb->moving_ = true;
    // Each request lasts one step.
    rb->movePos_.reset();
    rb->moveAngle_.reset();
  }
  // Tells EndContact to leave ended pairs in the map, where BeginContact can revive them and
  // Dispatch can report them.
  stepping_ = true;
  world_.Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
  stepping_ = false;
  for (Rigidbody2D* rb : bodies_) {
    if (!rb->moving_ || !rb->body_) continue;
    // Both velocities return to their values before the move, so neither the move's speed nor this
    // step's impacts carry over.
    rb->body_->SetLinearVelocity(ToB2(rb->preMoveVelocity_));
    rb->body_->SetAngularVelocity(rb->preMoveAngular_);
    rb->moving_ = false;
  }
  // Transforms are written before any handler runs, so handlers see the poses after the step.
  WriteBack();
  Dispatch();
  FlushEnded();
}

// ---- notifications ----

void PhysicsWorld::Dispatch() {
  // Handlers may create or destroy colliders and so change pairs_; the loops below run on this
  // snapshot, which keeps each Pair alive.
  std::vector<std::shared_ptr<Pair>> all;
  all.reserve(pairs_.size());
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    all.push_back(it->second);
    if (it->second->ended) it = pairs_.erase(it);
    else ++it;
  }
  std::sort(all.begin(), all.end(), [](auto& x, auto& y) { return x->seq < y->seq; });
  std::vector<char> old(all.size());
  // Remembers who had entered before this dispatch, so a new pair gets Enter now and its first
  // Stay next step.
  for (size_t i = 0; i < all.size(); ++i) old[i] = all[i]->entered;
  for (auto& p : all)
    if (!p->entered) {
      // Such a pair was ended by an earlier handler in this loop. One that met and parted inside
      // the step passes, and gets Enter and Exit in the same dispatch.
      if (p->ended && !p->endedInStep) continue;  // left the world before it was ever reported
      p->entered = true;
      Deliver(*p, Phase::Enter);
    }
  for (size_t i = 0; i < all.size(); ++i)
    if (old[i] && !all[i]->ended) Deliver(*all[i], Phase::Stay);
  for (auto& p : all)
    if (p->ended && p->entered && !p->exitSent) {
      p->exitSent = true;
      Deliver(*p, Phase::Exit);
    }
}

void PhysicsWorld::FlushEnded() {
  // Handlers may end further contacts while exits are delivered, so each batch is moved out and
  // the loop repeats until nothing is left.
  while (!endedOutside_.empty()) {
    auto list = std::move(endedOutside_);
    endedOutside_.clear();
    for (auto& p : list)
      if (p->entered && !p->exitSent) {
        // Set before the call, so a nested flush cannot deliver the same Exit again.
        p->exitSent = true;
        Deliver(*p, Phase::Exit);
      }
  }
}

ICollisionHandler2D* PhysicsWorld::HandlerOf(Component* c) {
  // Most components are not handlers; remember that per type and skip the cross-cast.
  const std::type_info* t = &typeid(*c);
  auto it = handlerTypes_.find(t);
  if (it != handlerTypes_.end() && !it->second) return nullptr;
  // Handler types are cast each time, because the interface pointer depends on the object; only
  // the negative answer saves the cast.
  auto* h = dynamic_cast<ICollisionHandler2D*>(c);
  if (it == handlerTypes_.end()) handlerTypes_[t] = h != nullptr;
  return h;
}

void PhysicsWorld::Deliver(const Pair& p, Phase ph) {
  struct Handler {
    ICollisionHandler2D* h;
    std::shared_ptr<LifeToken> life;
  };
  for (int side = 0; side < 2; ++side) {
    // Checked for each side, since a handler on the first side may have destroyed either collider.
    if (!p.lifeA->alive || !p.lifeB->alive) return;
    Collider2D* self = side == 0 ? p.a : p.b;
    Collider2D* other = side == 0 ? p.b : p.a;
    Rigidbody2D* selfRb = (side == 0 ? p.rbA : p.rbB).Get();
    Rigidbody2D* otherRb = (side == 0 ? p.rbB : p.rbA).Get();
    // The collider's object hears it, and the body's object when the collider sits below it.
    GameObject* receivers[2] = {self->gameObject(), nullptr};
    if (selfRb && selfRb->gameObject() != self->gameObject()) receivers[1] = selfRb->gameObject();
    // Collected before any call, because a handler may add or remove components while the list is
    // in use.
    std::vector<Handler> hs;
    for (GameObject* go : receivers) {
      if (!go) continue;
      for (auto& c : go->components())
        if (c->IsAlive() && c->enabled())
          if (auto* h = HandlerOf(c.get())) hs.push_back({h, c->Life()});
    }
    if (hs.empty()) continue;
    Collision2D col;
    if (!p.trigger) {
      col.collider = other;
      col.otherCollider = self;
      col.rigidbody = otherRb;
      col.otherRigidbody = selfRb;
      col.gameObject = other->gameObject();
      col.transform = other->transform();
      if (ph == Phase::Enter) {
        col.relativeVelocity = side == 0 ? p.meetVelocity : -p.meetVelocity;
      } else {
        // Stay and Exit use the velocities after the step; a missing body counts as standing
        // still.
        Vec2 vs = selfRb && selfRb->body_ ? FromB2(selfRb->body_->GetLinearVelocity()) : Vec2{};
        Vec2 vo = otherRb && otherRb->body_ ? FromB2(otherRb->body_->GetLinearVelocity()) : Vec2{};
        col.relativeVelocity = vo - vs;
      }
      // An Enter can also arrive without points, when the pair already parted within the step.
      if (ph != Phase::Exit)
        for (b2Contact* ct : p.contacts) {
          b2WorldManifold wm;
          ct->GetWorldManifold(&wm);
          bool selfIsA = ColliderOf(ct->GetFixtureA()) == self;
          // Box2D's normal points from A to B, so it is flipped when the receiver is A. For A
          // resting on floor B it is (0, -1), and A is given (0, 1).
          Vec2 n = FromB2(wm.normal) * (selfIsA ? -1.f : 1.f);
          for (int i = 0; i < ct->GetManifold()->pointCount; ++i)
            col.contacts.push_back({FromB2(wm.points[i]), n, wm.separations[i], self, other});
        }
    }
    for (auto& [h, life] : hs) {
      // A component destroyed by an earlier handler is skipped, while the loss of either collider
      // ends delivery for both sides.
      if (!life->alive) continue;
      if (!p.lifeA->alive || !p.lifeB->alive) return;
      if (p.trigger) {
        if (ph == Phase::Enter) h->OnTriggerEnter2D(other);
        else if (ph == Phase::Stay) h->OnTriggerStay2D(other);
        else h->OnTriggerExit2D(other);
      } else {
        if (ph == Phase::Enter) h->OnCollisionEnter2D(col);
        else if (ph == Phase::Stay) h->OnCollisionStay2D(col);
        else h->OnCollisionExit2D(col);
      }
    }
  }
}

}  // namespace yl
