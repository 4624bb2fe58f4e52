/*
 * Turns collider settings and transforms into convex pieces and tells the physics world when they
 * change. BuildPieces is the shared step: it maps local geometry plus offset through a matrix, and
 * bounds and OverlapPoint run it afresh with the world matrix instead of reading fixtures.
 * Geometry setters store the value and call ShapeChanged, which asks for a rebuild only while the
 * collider is registered. ReadSettings writes the fields directly and requests no rebuild itself.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"

namespace yl {

YL_REGISTER_COMPONENT(BoxCollider2D);
YL_REGISTER_COMPONENT(CircleCollider2D);
YL_REGISTER_COMPONENT(CapsuleCollider2D);
YL_REGISTER_COMPONENT(PolygonCollider2D);
YL_REGISTER_COMPONENT(EdgeCollider2D);
YL_REGISTER_COMPONENT(PlatformEffector2D);

namespace {

// Keeps the corner order counter-clockwise when the map mirrors.
void AddPolygon(const Affine& m, std::vector<Vec2> local, std::vector<ShapePiece>& out) {
  ShapePiece p;
  p.kind = ShapePiece::Polygon;
  for (Vec2 v : local) p.points.push_back(m.Apply(v));
  // A unit square mapped with x scaled by -1 has area -1; reversing its corners makes it 1 again.
  // OverlapPoint needs this order, because PointInConvex rejects a point to the right of an edge.
  if (geom::SignedArea(p.points) < 0) std::reverse(p.points.begin(), p.points.end());
  out.push_back(std::move(p));
}

bool ReadPoints(SettingsReader& r, const char* key, std::vector<Vec2>& pts) {
  // Reads into a temporary so that a failed read leaves the caller's points as they were.
  std::vector<Vec2> v;
  if (!r.Read(key, v)) return false;
  pts = std::move(v);
  return true;
}

}  // namespace

void PlatformEffector2D::ReadSettings(SettingsReader& r) { r.Read("useOneWay", useOneWay); }

Collider2D::~Collider2D() {
  // Torn down without OnDisable (the object itself is going): nobody is told.
  if (registered_) PhysicsWorld::Get().RemoveCollider(this, false);
}

void Collider2D::OnEnable() {
  // The serial is taken on the first enable and kept through later disables, so results sorted by
  // it keep this collider in the same place relative to the others.
  if (!serial_) serial_ = PhysicsWorld::Get().NextSerial();
  PhysicsWorld::Get().AddCollider(this);
}

void Collider2D::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

void Collider2D::ShapeChanged() {
  if (registered_) PhysicsWorld::Get().RebuildCollider(this);
}

void Collider2D::SetIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  ShapeChanged();  // contacts end and start again as the new kind
}

void Collider2D::SetOffset(Vec2 o) {
  if (o == offset_) return;
  offset_ = o;
  ShapeChanged();
}

void Collider2D::SetFriction(float f) {
  friction_ = f;
  // Friction does not alter the shape, so the fixtures are updated in place and no rebuild is
  // needed. Box2D mixes friction when a contact is created, so existing contacts keep the old
  // value.
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
}

void Collider2D::SetBounciness(float b) {
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
}

Rect Collider2D::bounds() const {
  Transform* t = transform();
  if (!t) return {};
  std::vector<ShapePiece> pieces;
  BuildPieces(t->WorldMatrix(), pieces);
  if (pieces.empty()) {
    Vec2 c = t->position().xy() + offset_;
    return {c.x, c.y, 0, 0};
  }
  // Starts inverted so that the first point sets both corners. A circle at (2, 0) with radius 0.5
  // gives lo (1.5, -0.5) and hi (2.5, 0.5), a 1 by 1 rect.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  auto grow = [&](Vec2 p, float r) {
    lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r)};
    hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r)};
  };
  for (auto& p : pieces) {
    if (p.kind == ShapePiece::Circle) grow(p.center, p.radius);
    else for (Vec2 v : p.points) grow(v, 0);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::OverlapPoint(Vec2 q) const {
  Transform* t = transform();
  if (!t) return false;
  std::vector<ShapePiece> pieces;
  BuildPieces(t->WorldMatrix(), pieces);
  for (auto& p : pieces) {
    // Segments match neither test, so an edge collider contains no point. Points exactly on a
    // border count as inside.
    if (p.kind == ShapePiece::Circle && (q - p.center).SqrLength() <= p.radius * p.radius) return true;
    if (p.kind == ShapePiece::Polygon && geom::PointInConvex(p.points, q)) return true;
  }
  return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return PhysicsWorld::Get().Touching(this, other); }

bool Collider2D::IsTouchingLayers(int layerMask) const {
  return PhysicsWorld::Get().TouchingLayers(this, uint32_t(layerMask));
}

void Collider2D::ReadSettings(SettingsReader& r) {
  bool b = enabled();
  if (r.Read("enabled", b)) SetEnabled(b);
  r.Read("isTrigger", isTrigger_);
  r.Read("offset", offset_);
  r.Read("friction", friction_);
  r.Read("bounciness", bounciness_);
}

// ---- Box ----

void BoxCollider2D::SetSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}

void BoxCollider2D::BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const {
  Vec2 h = size_ * 0.5f, o = offset();
  if (h.x <= 0 || h.y <= 0) return;
  AddPolygon(m, {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}}, out);
}

void BoxCollider2D::ReadSettings(SettingsReader& r) {
  Collider2D::ReadSettings(r);
  r.Read("size", size_);
  if (size_.x < 0 || size_.y < 0) {
    LogError("{}: BoxCollider2D size must not be negative", name());
    size_ = {std::fabs(size_.x), std::fabs(size_.y)};
  }
}

// ---- Circle ----

void CircleCollider2D::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  ShapeChanged();
}

void CircleCollider2D::BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const {
  // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under scale (2,
  // 3) becomes 1.5.
  float r = radius_ * std::max(geom::AxisScaleX(m), geom::AxisScaleY(m));
  if (r <= 0) return;
  ShapePiece p;
  p.kind = ShapePiece::Circle;
  p.center = m.Apply(offset());
  p.radius = r;
  out.push_back(p);
}

void CircleCollider2D::ReadSettings(SettingsReader& r) {
  Collider2D::ReadSettings(r);
  r.Read("radius", radius_);
}

// ---- Capsule ----

void CapsuleCollider2D::SetSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D d) {
  if (d == direction_) return;
  direction_ = d;
  ShapeChanged();
}

void CapsuleCollider2D::BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const {
  // Measured in the target space, so non-uniform scale stretches the length, not the ends.
  bool vertical = direction_ == CapsuleDirection2D::Vertical;
  Vec2 colX{m.a, m.b}, colY{m.c, m.d};
  float w = size_.x * colX.Length(), h = size_.y * colY.Length();
  Vec2 along = (vertical ? colY : colX).Normalized(), across = (vertical ? colX : colY).Normalized();
  float length = vertical ? h : w, thick = vertical ? w : h;
  if (length <= 0 || thick <= 0) return;
  // The default size of 0.5 by 1, vertical and unscaled, gives r = 0.25 and half = 0.25, so the
  // end circles reach 0.5 from the centre. When the length does not exceed the thickness, half is
  // 0 and the capsule becomes a single circle of radius length / 2.
  float r = std::min(length, thick) * 0.5f;
  float half = std::max(0.f, length * 0.5f - r);
  Vec2 c = m.Apply(offset());
  for (int s : {-1, 1}) {
    ShapePiece p;
    p.kind = ShapePiece::Circle;
    p.center = c + along * (half * float(s));
    p.radius = r;
    out.push_back(p);
    if (half <= 0) break;
  }
  if (half > 0) {
    ShapePiece p;
    p.kind = ShapePiece::Polygon;
    Vec2 a = along * half, b = across * r;
    p.points = {c - a - b, c + a - b, c + a + b, c - a + b};
    // For an upright capsule, along is y and across is x, so the corners come out clockwise even
    // without mirroring and must be reversed.
    if (geom::SignedArea(p.points) < 0) std::reverse(p.points.begin(), p.points.end());
    out.push_back(p);
  }
}

void CapsuleCollider2D::ReadSettings(SettingsReader& r) {
  Collider2D::ReadSettings(r);
  r.Read("size", size_);
  // A string is matched by name, and an unknown one is logged while the current direction stays.
  // Other values go through the plain enum read.
  if (r.Has("direction") && r.Raw("direction").is_string()) {
    std::string d = r.Raw("direction").get<std::string>();
    if (d == "Vertical") direction_ = CapsuleDirection2D::Vertical;
    else if (d == "Horizontal") direction_ = CapsuleDirection2D::Horizontal;
    else LogError("{}: unknown capsule direction \"{}\"", name(), d);
  } else {
    r.Read("direction", direction_);
  }
}

// ---- Polygon ----

void PolygonCollider2D::SetPoints(std::vector<Vec2> p) {
  points_ = std::move(p);
  ShapeChanged();
}

void PolygonCollider2D::BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const {
  if (points_.size() < 3) return;
  std::vector<Vec2> w;
  for (Vec2 v : points_) w.push_back(m.Apply(v + offset()));
  // IsConvex accepts only counter-clockwise outlines, so the winding is fixed before it is asked.
  if (geom::SignedArea(w) < 0) std::reverse(w.begin(), w.end());
  // Box2D polygons hold at most 8 corners by default, so a convex outline with 9 or more is cut
  // into triangles too.
  if (w.size() <= 8 && geom::IsConvex(w)) {
    ShapePiece p;
    p.points = std::move(w);
    out.push_back(std::move(p));
    return;
  }
  for (auto& t : geom::Triangulate(w)) {
    ShapePiece p;
    p.points = {t[0], t[1], t[2]};
    out.push_back(std::move(p));
  }
}

void PolygonCollider2D::ReadSettings(SettingsReader& r) {
  Collider2D::ReadSettings(r);
  ReadPoints(r, "points", points_);
  if (points_.size() < 3) LogError("{}: PolygonCollider2D needs at least three points", name());
}

// ---- Edge ----

void EdgeCollider2D::SetPoints(std::vector<Vec2> p) {
  points_ = std::move(p);
  ShapeChanged();
}

void EdgeCollider2D::BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const {
  // A list of n points gives n - 1 segments, and the last point is not joined to the first.
  // Comparing i + 1 with the size avoids the unsigned wrap-around that size() - 1 would have on an
  // empty list.
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    ShapePiece p;
    p.kind = ShapePiece::Segment;
    p.points = {m.Apply(points_[i] + offset()), m.Apply(points_[i + 1] + offset())};
    out.push_back(std::move(p));
  }
}

void EdgeCollider2D::ReadSettings(SettingsReader& r) {
  Collider2D::ReadSettings(r);
  ReadPoints(r, "points", points_);
  if (points_.size() < 2) LogError("{}: EdgeCollider2D needs at least two points", name());
}

}  // namespace yl
