#pragma once
// 2D physics on Box2D: world units are engine units, layers filter contacts through a 32x32
// matrix that can change while running, and contact/overlap notifications reach components
// after each step. Components: Rigidbody2D.h, Collider2D.h.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace yl {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point{};
  Vec2 normal{};
  float distance = 0;
  float fraction = 0;  // of the cast's length (0 for infinite casts that start inside)
  Rigidbody2D* rigidbody() const;
  Transform* transform() const;
  explicit operator bool() const { return collider != nullptr; }
};

struct ContactPoint2D {
  Vec2 point{};
  Vec2 normal{};  // points from the other collider towards the receiving one
  float separation = 0;
  Collider2D* collider = nullptr;       // the receiving side
  Collider2D* otherCollider = nullptr;  // the other side
};

// One side's view of a contact: `collider` and `gameObject` are the *other* party.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;  // the receiving collider
  Rigidbody2D* rigidbody = nullptr;     // the other party's body (null for a static collider)
  Rigidbody2D* otherRigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vec2 relativeVelocity{};  // other party's velocity minus the receiver's
  std::vector<ContactPoint2D> contacts;  // empty on exit
};

// Components of the collider's object (and of its body's object) that implement this get the
// notifications. Within one step every Enter comes before every Stay, and every Stay before every Exit.
class ICollisionHandler2D {
 public:
  virtual ~ICollisionHandler2D() = default;
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*c*/) {}
  virtual void OnCollisionStay2D(const Collision2D& /*c*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*c*/) {}
};

class Physics2D {
 public:
  static constexpr int kAllLayers = -1;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vec2 gravity();
  static void SetGravity(Vec2 g);
  // Ray and overlap queries report trigger colliders too unless this is off.
  static inline bool queriesHitTriggers = true;
  // A ray that starts inside a collider reports it at distance 0.
  static inline bool queriesStartInColliders = true;
  // The loop's fixed step simulates unless this is off (Simulate still works by hand).
  static inline bool autoSimulation = true;
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;

  // Layer collision matrix; changes apply to existing colliders from the next step.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // One pair of colliders that never touch each other, while both stay in the world (a collider
  // that is disabled or destroyed forgets its pairs).
  static void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b);
  static uint32_t GetLayerCollisionMask(int layer);
  static void SetLayerCollisionMask(int layer, uint32_t mask);
  // Every layer but one named "Ignore Raycast", if the project has such a layer.
  static int DefaultRaycastLayers();

  // Every collider along the ray, nearest first. A zero direction or distance reports the colliders
  // containing the origin.
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                              int layerMask = kAllLayers);
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                              int layerMask = kAllLayers);
  static Collider2D* OverlapPoint(Vec2 point, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = kAllLayers);
  static Collider2D* OverlapBox(Vec2 center, Vec2 size, float angleDeg, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg, int layerMask = kAllLayers);
  static Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, int layerMask = kAllLayers);

  // One step: moved transforms go to their bodies, the world steps, bodies write their transforms,
  // then notifications go out.
  static void Simulate(float dt);
  // Pushes moved transforms (and changed layers or scales) into the world without stepping.
  static void SyncTransforms();
  // Back to the defaults: gravity (0, -9.81), every layer colliding, queries hitting triggers.
  static void ResetSettings();
};

// Steps the world at the loop's fixed step.
class PhysicsSystem : public System {
 public:
  const char* Name() const override { return "Physics"; }
  void FixedStep(float dt) override;
};

}  // namespace yl
