/*
 * Implements the static Physics2D calls on the one PhysicsWorld behind W(). Ray and overlap
 * queries first run SyncTransforms, then let Box2D find candidates, filter them through Accepts
 * and reduce them to one entry per collider. Overlaps come back in serial order and ray hits by
 * distance, so the single-result forms just take the front. Layer rules are a symmetric matrix of
 * masks, and a change to it must be followed by RefilterLayers to reach existing fixtures.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <box2d/b2_distance.h>
#include <functional>

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace yl {

YL_REGISTER_SYSTEM(PhysicsSystem, 40);

void PhysicsSystem::FixedStep(float dt) {
  // With autoSimulation off, this system does not advance the world; the game has to call Simulate
  // itself.
  if (Physics2D::autoSimulation) Physics2D::Simulate(dt);
}

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? collider->transform() : nullptr; }

namespace {

PhysicsWorld& W() { return PhysicsWorld::Get(); }

bool Accepts(const b2Fixture* f, uint32_t mask) {
  const Collider2D* c = ColliderOf(f);
  if (!c) return false;
  if (f->IsSensor() && !Physics2D::queriesHitTriggers) return false;
  // The & 31 keeps the shift inside the 32-bit mask. For layer 3 and mask 8, 8 >> 3 leaves 1 and
  // the fixture passes.
  return (mask >> (c->gameObject()->layer() & 31)) & 1u;
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }

// Fixtures whose boxes touch `box`, then an exact test.
template <class Test>
std::vector<Collider2D*> Collect(const b2AABB& box, uint32_t mask, Test test) {
  struct Q : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      // True keeps the query going; false would end it at the first fixture.
      return true;
    }
  } q;
  W().world().QueryAABB(&q, box);
  std::vector<Collider2D*> out;
  for (b2Fixture* f : q.found) {
    if (!Accepts(f, mask) || !test(f)) continue;
    Collider2D* c = ColliderOf(f);
    // A collider can own several fixtures, such as a capsule's two circles and its middle polygon,
    // but is listed once.
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  // The broad phase reports in an order that depends on its tree, so sorting by serial makes the
  // result repeatable.
  std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return a->serial() < b->serial(); });
  return out;
}

std::vector<Collider2D*> PointQuery(Vec2 p, uint32_t mask) {
  // The tiny box only gathers candidates; TestPoint decides. Box2D's edge shapes contain no
  // points, so edge colliders are not found this way.
  b2AABB box;
  box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
  box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
  return Collect(box, mask, [&](b2Fixture* f) { return f->TestPoint(ToB2(p)); });
}

// Overlap without Box2D's polygon skin: only circles count their radius.
std::vector<Collider2D*> ShapeQuery(const b2Shape& shape, uint32_t mask) {
  b2Transform id;
  id.SetIdentity();
  b2AABB box;
  shape.ComputeAABB(&box, id, 0);
  return Collect(box, mask, [&](b2Fixture* f) {
    const b2Shape* other = f->GetShape();
    for (int32 child = 0; child < other->GetChildCount(); ++child) {
      b2DistanceInput in;
      // The query shape is already in world coordinates, so it gets the identity transform while
      // the other shape uses its body's.
      in.proxyA.Set(&shape, 0);
      in.proxyB.Set(other, child);
      in.transformA = id;
      in.transformB = f->GetBody()->GetTransform();
      in.useRadii = false;
      b2SimplexCache cache;
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &in);
      float ra = shape.GetType() == b2Shape::e_circle ? shape.m_radius : 0.f;
      float rb = other->GetType() == b2Shape::e_circle ? other->m_radius : 0.f;
      // The distance was measured without radii, so circle radii are added back here. Two circles
      // of radius 0.5 and 0.25 with centres 0.75 apart just touch and count as overlapping.
      if (out.distance <= ra + rb + 1e-6f) return true;
    }
    return false;
  });
}

}  // namespace

Vec2 Physics2D::gravity() { return FromB2(W().world().GetGravity()); }
void Physics2D::SetGravity(Vec2 g) {
  W().world().SetGravity(ToB2(g));
  // Sleeping bodies are not integrated, so without waking them a resting body would ignore the new
  // gravity.
  for (b2Body* b = W().world().GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  auto& m = W().masks;
  // Both halves of the pair are written below, so comparing row a alone shows whether anything
  // changed, and an unchanged pair skips the refilter. Ignoring layers 2 and 5 clears bit 5 in row
  // 2 and bit 2 in row 5.
  uint32_t before = m[size_t(a)];
  if (ignore) {
    m[size_t(a)] &= ~(1u << b);
    m[size_t(b)] &= ~(1u << a);
  } else {
    m[size_t(a)] |= 1u << b;
    m[size_t(b)] |= 1u << a;
  }
  if (m[size_t(a)] != before) W().RefilterLayers((1u << a) | (1u << b));
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) { W().IgnorePair(a, b, ignore); }

bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) { return W().Ignored(a, b); }

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !((W().masks[size_t(a)] >> b) & 1u);
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) { return ValidLayer(layer) ? W().masks[size_t(layer)] : 0; }

void Physics2D::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (!ValidLayer(layer)) return;
  for (int o = 0; o < 32; ++o) {
    bool on = (mask >> o) & 1u;
    // Writes the bit in the row and its mirror in the column, so both layers of a pair give the
    // same answer.
    auto& m = W().masks;
    m[size_t(layer)] = on ? m[size_t(layer)] | (1u << o) : m[size_t(layer)] & ~(1u << o);
    m[size_t(o)] = on ? m[size_t(o)] | (1u << layer) : m[size_t(o)] & ~(1u << layer);
  }
  W().RefilterLayers(0xFFFFFFFFu);
}

int Physics2D::DefaultRaycastLayers() {
  int l = Layers::NameToLayer("Ignore Raycast");
  // Without a layer of that name nothing is left out. If it were layer 2, every bit but the one
  // worth 4 would be set.
  return l < 0 ? kAllLayers : int(~(1u << l));
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  W().SyncTransforms();
  uint32_t mask = uint32_t(layerMask);
  std::vector<RaycastHit2D> hits;
  Vec2 d = direction.Normalized();
  // Without a direction or a positive length the ray is a point test, with zero normal and
  // distance. Writing !(distance > 0) also catches NaN, so only positive infinity reaches the
  // endless case below.
  if (d.SqrLength() == 0 || !(distance > 0)) {
    for (Collider2D* c : PointQuery(origin, mask)) hits.push_back({c, origin, {}, 0, 0});
    return hits;
  }
  // An endless ray stops past the last thing in the world.
  if (!std::isfinite(distance)) {
    // The reach is the distance to the farthest box corner; one unit more lets the ray pass it.
    // The value must be finite, because the end point and the hit distances are computed from it.
    float reach = 0;
    for (Collider2D* c : W().colliders())
      for (b2Fixture* f : c->fixtures()) {
        // A body out of the world (simulated off) has no broad-phase boxes to read.
        if (!f->GetBody()->IsEnabled()) continue;
        for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
          const b2AABB& box = f->GetAABB(i);
          for (Vec2 corner : {Vec2{box.lowerBound.x, box.lowerBound.y}, Vec2{box.upperBound.x, box.upperBound.y},
                              Vec2{box.lowerBound.x, box.upperBound.y}, Vec2{box.upperBound.x, box.lowerBound.y}})
            reach = std::max(reach, (corner - origin).Length());
        }
      }
    if (reach == 0) return hits;
    distance = reach + 1;
  }
  // Nearest hit per collider (split shapes report several).
  std::map<Collider2D*, RaycastHit2D> best;
  // Captures best and distance by reference, so the endless case must have settled distance before
  // this runs. As d has unit length, a fraction of 0.25 on a ray of 10 gives a distance of 2.5.
  auto keep = [&](Collider2D* c, Vec2 point, Vec2 normal, float fraction) {
    auto it = best.find(c);
    if (it == best.end() || fraction < it->second.fraction)
      best[c] = {c, point, normal, fraction * distance, fraction};
  };
  struct R : b2RayCastCallback {
    uint32_t mask;
    std::function<void(Collider2D*, Vec2, Vec2, float)> keep;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      if (Accepts(f, mask)) keep(ColliderOf(f), FromB2(p), FromB2(n), fraction);
      return 1;  // keep going: every hit is wanted
    }
  } r;
  r.mask = mask;
  r.keep = keep;
  W().world().RayCast(&r, ToB2(origin), ToB2(origin + d * distance));
  // Box2D does not see a shape from inside.
  if (queriesStartInColliders)
    for (Collider2D* c : PointQuery(origin, mask)) keep(c, origin, -d, 0);
  // The map is ordered by pointer value, which can differ between runs; sorting by distance and
  // then serial gives a stable order even for ties.
  for (auto& [c, h] : best) hits.push_back(h);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->serial() < b.collider->serial();
  });
  return hits;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  auto all = RaycastAll(origin, direction, distance, layerMask);
  return all.empty() ? RaycastHit2D{} : all.front();
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
  auto all = OverlapPointAll(point, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int layerMask) {
  W().SyncTransforms();
  return PointQuery(point, uint32_t(layerMask));
}

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDeg, int layerMask) {
  auto all = OverlapBoxAll(center, size, angleDeg, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg, int layerMask) {
  W().SyncTransforms();
  // A box without area is no valid Box2D polygon, so it is treated as a point at its centre and
  // the angle is ignored.
  if (size.x <= 0 || size.y <= 0) return PointQuery(center, uint32_t(layerMask));
  b2PolygonShape box;
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f, ToB2(center), angleDeg * kDeg2Rad);
  return ShapeQuery(box, uint32_t(layerMask));
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask) {
  auto all = OverlapCircleAll(center, radius, layerMask);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, int layerMask) {
  W().SyncTransforms();
  if (radius <= 0) return PointQuery(center, uint32_t(layerMask));
  b2CircleShape c;
  c.m_p = ToB2(center);
  c.m_radius = radius;
  return ShapeQuery(c, uint32_t(layerMask));
}

void Physics2D::Simulate(float dt) { W().Step(dt); }
void Physics2D::SyncTransforms() { W().SyncTransforms(); }

void Physics2D::ResetSettings() {
  SetGravity({0, -9.81f});
  W().ResetMatrix();
  // Comes after ResetMatrix so that fixtures are filtered again with the restored masks.
  W().RefilterLayers(0xFFFFFFFFu);
  queriesHitTriggers = true;
  queriesStartInColliders = true;
  autoSimulation = true;
  velocityIterations = 8;
  positionIterations = 3;
}

}  // namespace yl
