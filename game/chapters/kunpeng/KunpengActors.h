#pragma once
// The sea chapter's actors: the salt pan's sea water that dries in the sun, the great fish the
// hero rides along the coast, the great bird it turns into that flies him away, and the cat that
// is fed the catch.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "game/chapters/kunpeng/KunpengRules.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class Interactable_Object;
class JoyStickManager;
class PlayerCtrl;
class RideCarrier;
class TriggerEvent;

class AI_Kunpeng_Haishui : public yl::Component {
 public:
  static constexpr float kDriedY = 1.674f;
  yl::Ref<Interactable_Object> inter_yan;
  float totalDuration = 5;
  yl::Ref<yl::AudioSource> audioEff;
  yl::TweenPtr tween;

  // The sun is out: start drying, or go on from where it stopped.
  void StartDrying();
  // The sun is gone: the drying waits.
  void StopDrying();
  bool Drying() const { return tween && tween->IsPlaying(); }
  bool Dried() const { return dried_; }

  void DeclareFields(yl::Fields& f) override;

 private:
  bool dried_ = false;
};

class AI_Kunpeng_kun : public yl::Component, public IGameUpdateHandler {
 public:
  yl::Ref<yl::Transform> kunBone;  // carries the rider (a RideCarrier on it)
  yl::Ref<yl::SkeletonAnimation> skelKun;
  float moveSpeed = 2;
  yl::Ref<TriggerEvent> triggerMove;
  yl::Ref<Interactable_DropObject> inter_kun;
  kunpeng::Curve curveY, curveScale;
  bool isForward = true;
  yl::Ref<yl::AudioSource> audioSourceVox, audioSourceSwim, audioSourceEnvirLoop, audioSourceBgm;
  yl::Ref<yl::GameObject> skelFadeKun;
  yl::Ref<TriggerEvent> exitKun, enterKun;
  bool isPlayerOnKunCenter = false;
  bool isPlayerOnKun = false;
  bool isBasePos = false, isTargetPos = false;
  float Fullpostion = 0;
  bool isAddTip = false;
  yl::Vec2 clampV2X{25.33f, 78.07f};
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Ref<JoyStickManager> joyStick;
  yl::TweenPtr twStop, twPlay;

  static constexpr int kFarEndTip = 116003;

  void Show();
  void Hide();
  void Mount();
  void Dismount();
  // Lets the rider go without giving him the stick back (the bird takes him over).
  void HandOver();
  // One frame with the stick at h.
  void Steer(float h, float dt);

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
  void OnDestroy() override;
  void OnUpdate(float dt) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  RideCarrier* Carrier() const;
  void SwimSoundIn();
  void SwimSoundOut();
  void Idle();
  std::vector<yl::Subscription> subs_;
  bool shown_ = false;
};

class AI_Kunpeng_Peng : public yl::Component, public IGameUpdateHandler {
 public:
  static constexpr float kScaleTo = 0.4476f;
  static constexpr yl::Vec2 kSeat{0.5486302f, -2.202986f};
  yl::Ref<TriggerEvent> trigger_Move;
  yl::Ref<yl::Transform> bone;  // carries the hero (a RideCarrier on it)
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;
  yl::Ref<yl::Animator> animator;
  yl::Ref<AI_Kunpeng_kun> ai_Kunpeng_Kun;
  yl::Ref<yl::AudioSource> audioSourceLoopEnvir, audioSourceFly, audioSourceKunLoopEnvir;
  std::vector<yl::Ref<yl::Transform>> paths;
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Vec3 offset;
  bool isInit = false;
  yl::TweenPtr twPath, twScale;
  float postion = 0;

  void Show(bool isFade);
  void SetPlayerToPeng(float p);
  void SetFlipForward(bool forward);
  void SetPengDirection();
  void FlyEnd();
  bool Carrying() const { return carrying_; }
  bool Flying() const { return twPath && twPath->IsPlaying(); }

  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override;
  void OnUpdate(float dt) override;
  // "Show" [fade], "SetFlipForward" bool, "SetPengDirection", "FlyEnd".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Prepare();
  void FinalStage();
  void PlayFrameAnimation();
  RideCarrier* Carrier() const;
  std::vector<yl::Subscription> subs_;
  bool carrying_ = false, ended_ = false;
};

class NPC_Kunpeng_Cat : public RoleTalkBase {
 public:
  static constexpr int kAchievement = 104;
  static constexpr int kFaceLeftLine = 11601002;
  static constexpr int kFirstMealLine = 11602001;
  yl::Ref<TriggerEvent> triggerMove;
  yl::Ref<yl::Transform> targetTrans;
  yl::Ref<Interactable_DropObject> inter_dropYu;
  yl::Ref<Interactable_Object> intet_bizao;
  std::shared_ptr<yl::AudioClip> eatClip;
  bool isEatFish = false;
  int eatCount = 0;
  std::vector<std::string> AnimaState{"sit_idle", "idle", "jump", "talk", "walk"};

  // A fish was dropped on it; `fish` is the glyph's world object.
  void Fed(Interactable_Object* fish);

  void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) override;
  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 protected:
  void OnStart() override;

 private:
  void Called();
  std::vector<yl::Subscription> subs_;
  bool called_ = false;
};
