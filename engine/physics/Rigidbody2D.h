#pragma once
// A body in the physics world. Its settings live on the component, so they can be set before the
// body exists (in scene files, or while the object is inactive) and survive disabling.
#include <optional>

#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"

class b2Body;

namespace yl {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D t);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degPerSec);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float s);
  // Fixed mass (1 by default) unless useAutoMass, which takes it from the colliders' areas.
  float mass() const;
  void SetMass(float m);
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool on);
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  // A body that is not simulated takes no part in the world: no contacts, no queries, no motion.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool on);
  bool fixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool on);

  // Body pose in the world (equal to the transform's after each step).
  Vec2 position() const;
  float rotation() const;  // degrees

  void AddForce(Vec2 f, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 f, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float t, ForceMode2D mode = ForceMode2D::Force);
  // Moves the body to the point over the next step, pushing what is in the way (kinematic bodies).
  void MovePosition(Vec2 p);
  void MoveRotation(float deg);

  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void Sleep();
  void WakeUp();

  b2Body* body() const { return body_; }
  void ReadSettings(SettingsReader& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void ApplyMass();

  b2Body* body_ = nullptr;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  Vec2 velocity_{};
  float angularVelocity_ = 0;
  float gravityScale_ = 1;
  float mass_ = 1;
  bool useAutoMass_ = false;
  float drag_ = 0, angularDrag_ = 0.05f;
  bool simulated_ = true;
  bool fixedRotation_ = false;
  // Pose both sides agreed on last; a transform that differs was moved by someone else.
  Vec2 syncedPos_{};
  float syncedAngle_ = 0;
  std::optional<Vec2> movePos_;
  std::optional<float> moveAngle_;
  Vec2 preMoveVelocity_{};
  float preMoveAngular_ = 0;
  bool moving_ = false;
};

}  // namespace yl
