#pragma once
// The mayfly chapter's actors: the sun that crosses the sky as the camera travels and carries the
// day from morning to evening, the mayflies that live through that day, and the great tree that
// shows itself, speaks and hides again.
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/render/Light2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/ui/HermiteCurve.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MiscTriggerOrCollision;

enum class LifeType { None = 0, Morning = 1, Noon = 2, Evening = 3 };

struct FuyouDay {
  // The stage of the day at progress t (0..1); None at 0 and outside the day.
  static LifeType StageAt(float t) {
    if (t <= 0 || t > 1) return LifeType::None;
    if (t <= 0.33f) return LifeType::Morning;
    if (t <= 0.66f) return LifeType::Noon;
    return LifeType::Evening;
  }
  // A larva's uniform scale at each stage (0 for None: leave it as it is).
  static float LarvaScale(LifeType s) {
    switch (s) {
      case LifeType::Morning: return 0.52f;
      case LifeType::Noon: return 0.68f;
      case LifeType::Evening: return 0.8f;
      default: return 0;
    }
  }
  // Camera travel that carries the sun from its start to its end.
  static constexpr float kCameraSpan = 62.58f;
};

class AI_Fuyou_Sun : public yl::Component, public IGameUpdateHandler {
 public:
  yl::Event<float> OnSunUpdateMoveEvent;
  // Scene settings, in this order.
  yl::Ref<yl::Transform> cameraTrans;
  yl::Ref<yl::SpriteRenderer> sr;
  yl::Ref<yl::SpriteRenderer> sr_Riyuan;
  HermiteCurve moveYCurve;
  yl::ColorGradient sr_sunColor;
  yl::Ref<yl::Light2D> sunLight;
  HermiteCurve sunIntensity;
  yl::ColorGradient sunColor;
  yl::Ref<yl::Transform> trans;
  float lastPosXCamera = 0;
  yl::Vec2 posXOffset{6.56f, 54.28f};
  float moveLength = 0;
  float cameraRate = 0;
  float colorRateTime = 0;

  // The day's progress at the sun's x, or a negative value outside [start, end].
  float ProgressAt(float x) const;
  float LastProgress() const { return lastT_; }

  void OnUpdate(float dt) override;
  // Scene fields; the driver also asks for "t" (the last progress raised) and "x".
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override { UnRegisterUpdate(); }

 private:
  void Apply(float t);
  float lastT_ = -1;
  bool started_ = false;
};

class AI_Fuyou_fuyou : public yl::Component {
 public:
  static constexpr float kFlickerAlpha = 0.3f, kFlickerHalf = 0.3f, kLarvaFade = 0.1f;
  // Scene settings, in this order.
  bool isGong = false;
  yl::Ref<MiscTriggerOrCollision> triggerEventNear;
  yl::Ref<MiscTriggerOrCollision> triggerLeave;
  bool isYouchong = false;
  yl::Ref<Interactable_DropObject> inter_drop;
  yl::Ref<AI_Fuyou_Sun> ai_fuyou_sun;
  LifeType liftType = LifeType::None;
  yl::Ref<yl::SkeletonAnimation> skelAnima;

  bool isChengChong() const { return !isYouchong; }
  LifeType LiftType() const { return liftType; }
  void SetLiftType(LifeType s);
  // The day moved on to progress t.
  void OnDay(float t) { if (LifeType s = FuyouDay::StageAt(t); s != LifeType::None && s != liftType) SetLiftType(s); }
  // Fades 1 -> 0.3 -> 1; mirrored (or not) after each half.
  void Flicker(bool mirrored);
  int Flickers() const { return flickers_; }

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override { subs_.clear(); }

 private:
  std::vector<yl::Subscription> subs_;
  int flickers_ = 0;
};

class AI_Fuyou_Dashu : public RoleTalkBase {
 public:
  static constexpr int kLarvaHelpTip = 112003;
  static constexpr int kTreeDialogue = 11203001;
  static constexpr float kBackDelay = 0.3f;
  // Scene settings.
  yl::Ref<Interactable_DropObject> inter_tree;
  // Switched off when the tree hides again: the thicket it kept across the way.
  yl::Ref<yl::GameObject> wayBlock;

  bool Woken() const { return woken_; }
  bool Hidden() const { return hidden_; }
  void OnDropOnTree(const std::string& ch);
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  // The talker's own fields are read by hand; the driver also asks for woken, hidden.
  void DeclareFields(yl::Fields& f) override;

 protected:
  void OnStart() override;

 private:
  yl::Subscription dropSub_;
  bool woken_ = false, hidden_ = false;
};
