#pragma once
// Shapes attached to the nearest Rigidbody2D up the hierarchy, or to a static body of their own.
// Geometry is in the object's local space and follows its transform, scale included.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"

class b2Body;
class b2Fixture;

namespace yl {

class Rigidbody2D;

// A shape piece in some space: a convex polygon, a circle or a segment.
struct ShapePiece {
  enum Kind { Polygon, Circle, Segment } kind = Polygon;
  std::vector<Vec2> points;  // polygon corners (counter-clockwise) or the segment's two ends
  Vec2 center{};
  float radius = 0;
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 o);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // World-space box around the shape as the transform has it now.
  Rect bounds() const;
  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  bool OverlapPoint(Vec2 worldPoint) const;
  bool IsTouching(const Collider2D* other) const;
  bool IsTouchingLayers(int layerMask = Physics2D::kAllLayers) const;
  // True while the collider is in the world (active, enabled and with a valid shape).
  bool InWorld() const { return !fixtures_.empty(); }

  // Pieces of the shape mapped through `m` (local -> target space).
  virtual void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const = 0;

  void ReadSettings(SettingsReader& r) override;
  void OnEnable() override;
  void OnDisable() override;

  uint64_t serial() const { return serial_; }
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }

 protected:
  // Subclasses call this after a geometry change.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;
  bool isTrigger_ = false;
  Vec2 offset_{};
  float friction_ = 0.4f;
  float bounciness_ = 0;

  std::vector<b2Fixture*> fixtures_;
  b2Body* bodyHandle_ = nullptr;     // the body the fixtures are on
  b2Body* ownStatic_ = nullptr;      // a static body of our own when no Rigidbody2D holds us
  Rigidbody2D* rigidbody_ = nullptr;
  Transform* parentSeen_ = nullptr;  // parent when attached; a new one may mean a new body
  bool registered_ = false;
  int layer_ = 0;                    // layer the filter last saw
  Affine builtRel_{};                // collider-to-body matrix the fixtures were built with
  Vec2 ownPos_{};                    // pose of the own static body when last synced
  float ownAngle_ = 0;
  uint64_t serial_ = 0;
};

// Makes the colliders of its object one-way: bodies pass up (and sideways) through them and only
// land on them from above, along the object's own up (a ramp's surface is its rotated top).
class PlatformEffector2D : public Component {
 public:
  bool useOneWay = true;
  void ReadSettings(SettingsReader& r) override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical = 0, Horizontal = 1 };

// A box with round ends: the ends are half circles across the short side.
class CapsuleCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  CapsuleDirection2D direction() const { return direction_; }
  void SetDirection(CapsuleDirection2D d);
  void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  Vec2 size_{0.5f, 1};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

// Any simple polygon, convex or not (split into triangles when needed).
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> p);
  void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// An open line through the points, solid from both sides.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> p);
  void BuildPieces(const Affine& m, std::vector<ShapePiece>& out) const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

}  // namespace yl
