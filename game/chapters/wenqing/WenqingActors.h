/*
 * Declares the night chapter's actors as scene components. Each is driven from outside through a
 * few public calls or overrides, while private members hold the subscriptions, timers and tweens
 * those calls leave running. The singer refers to the musician and to the objects of the song, and
 * the bat manager holds the bats and the two trigger zones, so control passes from holder to held.
 * The owl and the bat manager each take the change of day and night through OnTheme. DriverGet
 * exposes the state of each actor by name.
 */
#pragma once
// The actors of the night chapter: the musician and the singer who keep their music in time, the
// owl that sleeps by day, the bats that scold the hero and leave at the first sunrise, and the
// raft that drifts down the river.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Collider2D.h"
#include "game/world/AI_Base.h"
#include "game/world/RoleTalkBase.h"

// These types appear below only inside Ref or as pointers, so naming them is enough here. Code
// that calls into them has to include their own headers.
class Interactable_DropObject;
class Interactable_Object;
class TriggerEvent;

class NPC_Huqiu : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  enum class StateType { idle, tanqin, talk };
  static constexpr float kStartFade = 0.6f, kTanqinDelay = 3.5f, kStopFade = 0.8f;

  yl::Ref<yl::AudioSource> audioSource;
  StateType state = StateType::idle;

  void StartPlaying();
  void StopPlaying();
  void Hide();
  // Where the music is, in seconds.
  double GetAudioTimer() const;

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  // Kept as members so that a later call can still reach a pending timer or a running fade.
  yl::TimerHandle tanqinTimer_;
  yl::TweenPtr fade_;
};

class NPC_Liezi : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  enum class StateType { idle, singing, talk };
  // The two ids lie 13 apart, so the span covers fourteen ids with both ends counted. They are
  // compiled in, so renumbering those lines means changing both values here.
  static constexpr int kTalkStartLine = 10402001;
  static constexpr int kTalkEndLine = 10402014;
  static constexpr float kEndTalkDelay = 7.3f;

  // The link runs one way: the singer can reach the musician, who has no member pointing back.
  yl::Ref<NPC_Huqiu> npc_Huqiu;
  yl::Ref<Interactable_Object> inter_ge;
  yl::Ref<Interactable_DropObject> interDrop_ge;
  yl::Ref<yl::AudioSource> audioSource;
  bool isGeGet = false;
  StateType state = StateType::idle;

  void StartSingSong();
  void StopSingSong();
  void StartTalk();
  void EndTalk();
  void Hide();
  // Derived from the state instead of a flag of its own, so the two cannot disagree. It is false
  // while talking as well as while idle.
  bool Singing() const { return state == StateType::singing; }

  void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  void OnSongReturned();
  yl::Subscription geTakenSub_, geDropSub_;
  yl::TimerHandle endTalkTimer_;
  yl::TweenPtr fade_;
};

class Npc_Owl : public yl::Component, public yl::IDriverQueryable {
 public:
  std::string idle = "idle", sleep = "sleep";
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;
  yl::Ref<yl::AudioSource> audioSource;

  void OnTheme(bool night);
  // Starts out false, so an owl counts as awake until something puts it to sleep.
  bool Asleep() const { return asleep_; }

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  bool asleep_ = false;
  yl::Subscription themeSub_;
};

class AIRandomPosition;

class NPC_Wenqing_Bat : public yl::Component, public yl::IDriverQueryable {
 public:
  // The numbers are written out, so reordering the names leaves their values as they are.
  enum class StateType { Idle = 0, Fly = 1, Konghe = 2 };
  static constexpr float kFlySpeed = 2, kFadeTime = 3;

  std::string idle = "idle", fly = "fly", konghe = "konghe";
  StateType stateType = StateType::Idle;
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;
  yl::Ref<AIRandomPosition> AI;

  void Near();
  void Far();
  void FlyAway();
  bool Gone() const { return flownAway_; }

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Play(const std::string& anim, float timeScale);
  void SetWanderSpeed(float speed);
  bool flownAway_ = false;
  yl::TimerHandle nearTimer_;
};

class NPC_Wenqing_BatMgr : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr float kLeaveTime = 3;

  // Each zone has its own subscription below, and SetZone takes the zone as an argument, so one
  // routine can switch either of them.
  yl::Ref<TriggerEvent> triggerNear, triggerFaraway;
  std::shared_ptr<yl::AudioClip> clip_konghe, clip_fly;
  yl::Ref<yl::AudioSource> audioSource;
  std::vector<yl::Ref<NPC_Wenqing_Bat>> npc_Bats;
  bool isBatHide = false;
  int scolds = 0;  // for the driver

  void OnNear();
  void OnFar();
  void OnTheme(bool night);

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void SetZone(TriggerEvent* zone, bool on);
  yl::Subscription nearSub_, farSub_, themeSub_;
};

// The river's limits are in WenqingRules.h. WrapRiverX turns an x of 26.3 or more into 1.26, and
// InsideRiver is strict at the start, so 1.26 itself counts as outside until x has grown a little.
class AI_Wenqing_Fa : public AI_Base, public yl::IDriverQueryable {
 public:
  static constexpr float kSettleY = 0.49f, kSettleTime = 0.8f;

  float moveSpeed = 1;
  float offY = 1;
  float baseY = 0;
  yl::Ref<yl::BoxCollider2D> box;

  // One frame of drifting: moves on, wraps, bobs, and keeps the collider to the river.
  void Drift(float dt, float time);
  // This callback is given only the length of the step, while Drift also needs a running time,
  // which therefore has to come from elsewhere.
  void OnUpdate(float deltaTime) override;
  void Stop() override;
  // Disabling takes the same path as stopping, so Stop can run a second time on a raft that was
  // already stopped and must allow for that.
  void OnDisable() override { Stop(); }
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  void Settle();
  yl::Subscription backSub_;
  yl::TweenPtr settle_;
};
