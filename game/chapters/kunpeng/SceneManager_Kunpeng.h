#pragma once
// The sea chapter: the rope's thread mends the net, the net cast into the sea brings up fish, the
// cat fed a fish brings a bug, fish and bug make the great fish, the sun dries the salt pan, and
// the great fish the hero rides along the coast turns into the great bird that flies him away.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/render/Light2D.h"
#include "game/flow/SceneManagerBase.h"

class AI_Kunpeng_Haishui;
class AI_Kunpeng_Peng;
class AI_Kunpeng_kun;
class Interactable_DropObject;
class Interactable_Object;
class MiscTriggerOrCollision;
class NPC_Kunpeng_Cat;

class SceneManager_Kunpeng : public SceneManagerBase {
 public:
  static constexpr float kCastTime = 2.3f;
  static constexpr int kFaceKunLine = 11603001;
  yl::Vec3 netBack{5.41f, -0.97f, 0};

  yl::Ref<Interactable_Object> inter_piao, inter_Sun, inter_Wang;
  std::vector<yl::Ref<Interactable_Object>> inter_fishs;
  yl::Ref<Interactable_DropObject> interDrop_powang, interDrop_Kun, interDrop_KunShow, interDrop_wang, interDrop_Piao;
  yl::Ref<yl::Light2D> sun;
  yl::Ref<AI_Kunpeng_Haishui> ai_haishui;
  yl::Ref<AI_Kunpeng_Peng> ai_peng;
  yl::Ref<AI_Kunpeng_kun> ai_kun;
  yl::Ref<yl::GameObject> wangAnimator;
  yl::Ref<yl::SkeletonAnimation> skelPiao, skelKunFade;
  yl::Ref<MiscTriggerOrCollision> TriggerOrCollision;
  yl::Ref<NPC_Kunpeng_Cat> cat;
  yl::TweenPtr sunTw, tweener;
  yl::Ref<PlayerCtrl> playerCtrl;
  int buYuCount = 0;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void LightChange(bool haveSun);
  void FadeKun(bool isShow);
  void CastNet();
  void TurnToBird();

  void ReadSettings(yl::SettingsReader& r) override;
  // "FadeKun" [bool].
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Besides the base's: buYuCount, casting.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Ref<Interactable_Object> lastFish_;
  bool casting_ = false;
};
