#pragma once
// The medicine-shop chapter: an old man writes the hero a prescription, the shop assistant has
// none of what it asks for, and the hero makes up the three packages on three weighing stations
// from what lies around the shop: the yellow of the vat, the charm of a smile, the jump of a
// child given a rope. Glyphs of "黄", "媚" and "跳" never turn back into world objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class AI_Yaopu_Cheng;
class AI_Yaopu_Ma;
class Interactable_DropObject;
class Interactable_Object;
class NPC_Yaopu_Diaoxiao2;
class TriggerEvent;

class SceneManager_Yaopu : public SceneManagerBase {
 public:
  static inline const std::vector<std::string> kStayGlyphs{"黄", "媚", "跳"};
  static constexpr int kPackedDialogue = 11003001;
  static inline const yl::Vec3 kHatLocal{0.52595f, -0.03637f, 0};
  static constexpr float kHatRoll = -102.173f, kHatDelay = 0.1f, kHatGlide = 0.2f;
  static constexpr float kChaGlide = 0.3f, kUnyellowTime = 0.8f, kYellowTime = 2;
  static inline const yl::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr float kFlyTime = 0.5f, kFlyFade = 0.6f, kFlyShrinkTime = 0.5f, kFlyShrink = 0.6f;
  static constexpr float kAboveHero = 1;

  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_maozi;
  yl::Ref<Interactable_Object> inter_yellowColor;
  yl::Ref<Interactable_Object> inter_muzhuang;
  yl::Ref<Interactable_Object> inter_shengzi;
  yl::Ref<Interactable_Object> inter_cha;
  yl::Ref<Interactable_DropObject> inter_Drop_shuigang;
  yl::Ref<TriggerEvent> trigger_diaoxiaoer;
  yl::Ref<TriggerEvent> trigger_Success;
  yl::Ref<yl::Transform> trans_maoziParent;
  yl::Ref<yl::SkeletonAnimation> skelHuqiu;
  yl::Ref<NPC_Yaopu_Diaoxiao2> npc_diaoxiao2;
  yl::Ref<yl::GameObject> goDialog3;
  std::vector<yl::Ref<AI_Yaopu_Cheng>> ai_chengs;
  yl::Ref<AI_Yaopu_Ma> ai_ma;
  yl::Ref<yl::SpriteRenderer> srYaofang;
  yl::Ref<yl::Transform> trans_dianxiaoer;
  yl::Ref<yl::Transform> playerMovePos;
  int count = 0;

  static SceneManager_Yaopu* Current();
  // The prescription flies from one point to another; the hero waits until it has landed.
  void FlyPrescription(yl::Vec3 from, yl::Vec3 to);
  void OnPackageDone();

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  // Scene fields; the driver also asks for "yellow" (the vat's water), "flying" (the
  // prescription in the air), "walkedToCounter" (the hero sent on after the third package), "heroX".
  void DeclareFields(yl::Fields& f) override;

 private:
  void HangHat();
  void Yellow();
  bool yellow_ = false, flying_ = false, walked_ = false;
};
