#pragma once
// Something the hero rides: a bridge, a lift, a boat, a great fish. Once a frame, after
// everything has moved, whatever rides it is moved by the carrier's own motion since the last
// frame, so the next physics step finds carrier and riders in place together. Riders stay where
// they are in the hierarchy: a carrier that is destroyed or switched off never takes the hero
// with it.
//
// Three ways to ride:
//  - standing (carryHero): the hero while his ground ray finds the carrier or one of its children;
//    he walks on it as on any ground and leaves it the step he stands elsewhere or falls;
//  - touching (carryContacts): any body in contact with the carrier's colliders;
//  - attached (Attach): held at one point of the carrier, its body out of the physics, turned
//    upright, optionally scaled with the carrier, until Detach.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Physics2D.h"

class PlayerCtrl;

class RideCarrier : public yl::Component, public yl::ICollisionHandler2D {
 public:
  enum class RideKind { Standing, Touching, Attached };

  // Scene settings.
  bool carryHero = true;
  bool carryContacts = false;
  // Attached riders: their bodies stop simulating while attached.
  bool stopSimulating = true;
  // Attached riders take the carrier's change of size (a fish swimming into the distance).
  bool carryScale = false;
  // Attaching the hero stops him (ForceStop); detaching gives him the stick back.
  bool freezeHero = true;
  bool releaseHeroOnDetach = true;
  // Code events and scene-wired ones, with the rider's object (name for the wired ones).
  yl::Event<yl::GameObject*> OnBoardEvent, OnLeaveEvent;
  yl::MyBindableEvent<std::string> onBoard, onLeave;

  // Holds `rider` at its present place on the carrier, or at `local` (carrier space) when given.
  void Attach(yl::GameObject* rider, std::optional<yl::Vec2> local = std::nullopt);
  void Detach(yl::GameObject* rider);
  void DetachAll();
  bool IsRiding(const yl::GameObject* rider) const;
  std::optional<RideKind> KindOf(const yl::GameObject* rider) const;
  int RiderCount() const;
  bool HeroRiding() const;

  // Scene fields; the driver also asks for heroRiding, riders, attached, riderNames.
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnEnable() override { havePose_ = false; }
  // Switched off, it lets everything go: nobody is left held by a carrier that no longer moves.
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const yl::Collision2D& c) override;
  void OnCollisionExit2D(const yl::Collision2D& c) override;
  void OnTriggerEnter2D(yl::Collider2D* other) override;
  void OnTriggerExit2D(yl::Collider2D* other) override;
  // "AttachHero" [x y], "DetachHero", "DetachAll".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  struct Rider {
    yl::Ref<yl::GameObject> go;
    RideKind kind = RideKind::Standing;
    int touches = 0;          // contacts still touching (Touching)
    yl::Vec2 local;           // place in carrier space (Attached)
    yl::Vec3 baseScale{1, 1, 1};
    yl::Vec2 carrierScale{1, 1};  // carrier's size when attached
    bool wasSimulated = true;
  };
  PlayerCtrl* Hero() const;
  void FindHero();
  bool HeroOnMe() const;
  Rider* Find(const yl::GameObject* go);
  const Rider* Find(const yl::GameObject* go) const;
  void Board(yl::GameObject* go, RideKind kind);
  void Leave(yl::GameObject* go);
  void Release(Rider& r);
  void Touch(yl::Rigidbody2D* body, int delta);
  yl::Vec2 CarrierScale() const;

  std::vector<Rider> riders_;
  yl::Ref<PlayerCtrl> hero_;
  yl::Ref<yl::GameObject> lastGround_;  // what the hero's ground ray last found
  yl::Subscription groundSub_;
  yl::Affine lastPose_;
  bool havePose_ = false;
};
