/*
 * Declares two components that listen to 2D physics and pass on what they hear as events.
 * TriggerEvent reports the hero and adds sound, counters and optional self-destruction;
 * MiscTriggerOrCollision reports whatever matches its target filters. Settings come in through
 * DeclareFields, and listeners subscribe to the public event members.
 */
#pragma once
// Zones that report the hero coming in from an accepted side, filtered relays of overlap and
// contact notifications. The fall-out zone below a level is TriggerToReborn.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

class PlayerCtrl;

class TriggerEvent : public yl::Component, public yl::ICollisionHandler2D {
 public:
  // Forward and Back compare x, Up and Down compare y; Both and All filter nothing.
  enum class DirTrigger { Forward = 0, Back = 1, Both = 2, Up = 3, Down = 4, All = 5 };

  yl::Event<yl::Collider2D*> OnPlayerEnterEvent;
  // The zone's own collider comes first and is null when the object has none; the one that entered
  // comes second.
  yl::Event<yl::Collider2D*, yl::Collider2D*> OnAnyEnterEvent;
  yl::Event<const yl::Collision2D&> OnPlayerTouchEvent;
  yl::MyBindableEvent<> OnPlayerEnter, OnPlayerTouch;

  DirTrigger dirTrigger = DirTrigger::Both;
  std::shared_ptr<yl::AudioClip> audio_Trigger, audio_Collsion;
  bool triggerToAutoDestory = false;
  yl::Ref<PlayerCtrl> playerCtrl;
  // Touches leave both counters alone; they move in OnTriggerEnter2D.
  int playerEnterCount = 0, anyEnterCount = 0;  // for the driver

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool v);
  bool IsNoTrigger() const { return !isTrigger_; }
  yl::Collider2D* Collider2d();
  // The hero at `heroPos` comes from an accepted side of a zone centred at `center`.
  static bool SideAccepts(DirTrigger d, yl::Vec2 heroPos, yl::Vec2 center);

  void OnTriggerEnter2D(yl::Collider2D* other) override;
  void OnCollisionEnter2D(const yl::Collision2D& c) override;
  void DeclareFields(yl::Fields& f) override;
  void Start() override;

 private:
  bool IsHero(const yl::Transform* t) const;
  void React();
  bool isTrigger_ = true;
  yl::Ref<yl::Collider2D> collider2d_;
};

class MiscTriggerOrCollision : public yl::Component, public yl::ICollisionHandler2D {
 public:
  yl::Event<yl::Collider2D*> OnZoneEnterEvent, OnZoneStayEvent, OnZoneExitEvent;
  yl::Event<const yl::Collision2D&> OnTouchEnterEvent, OnTouchStayEvent, OnTouchExitEvent;
  // Everything starts switched off, so a component relays nothing until a switch is set.
  bool isTouchEnter = false, isTouchExit = false, isTouchStay = false;
  bool isZoneEnter = false, isZoneStay = false, isZoneExit = false;
  // An empty reference, an empty tag and a mask of 0 each leave that filter out.
  yl::Ref<yl::GameObject> targetGo;
  std::string targetTag;
  int targetLayer = 0;  // a mask
  // One relayed notification is enough to have the object destroyed.
  bool isAutoDestory = false;

  bool IsPass(const yl::GameObject* other) const;
  void EnableCollider(bool on);

  void OnTriggerEnter2D(yl::Collider2D* other) override;
  void OnTriggerStay2D(yl::Collider2D* other) override;
  void OnTriggerExit2D(yl::Collider2D* other) override;
  void OnCollisionEnter2D(const yl::Collision2D& c) override;
  void OnCollisionStay2D(const yl::Collision2D& c) override;
  void OnCollisionExit2D(const yl::Collision2D& c) override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void Relay(bool on, const yl::GameObject* other, const std::function<void()>& raise);
  yl::Ref<yl::Collider2D> collider2d_;
};
