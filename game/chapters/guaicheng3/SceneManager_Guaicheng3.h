#pragma once
// The inn chapter: the guest wants flatbread, braised meat and chicken soup in turn, and the chef
// cooks each once its ingredients are dropped on him. The iron glows red on the stove for a short
// while, long enough for the blacksmith to forge it; the sauce vat gives sauce, the rotten meat
// loses its flies when taken, the well draws water and the dog drinks it. After the third dish
// the chef pays the hero, and the coin buys the soldier's leave to pass. A "水" glyph never turns
// back into a world object.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class AI_Guaicheng3_Fe;
class Interactable_DropObject;
class Interactable_Object;
class MiscTip;

class SceneManager_Guaicheng3 : public SceneManagerBase {
 public:
  static constexpr float kFliesFade = 0.5f;
  static constexpr float kSauceDelay = 0.3f, kSauceScale = 0.33f, kSauceGrow = 1;
  static inline const yl::Vec2 kSauceImpulse{1.6f, 2};
  static constexpr float kForgeTime = 7, kSparksFade = 0.3f;
  static constexpr float kBucketDown = 3, kWaterFade = 0.2f, kWellDone = 4.6f;

  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_furou;
  yl::Ref<Interactable_Object> inter_jiang;
  yl::Ref<AI_Guaicheng3_Fe> inter_fe;
  yl::Ref<Interactable_Object> inter_cha;
  yl::Ref<Interactable_Object> inter_water;
  yl::Ref<Interactable_Object> inter_ying;
  yl::Ref<Interactable_DropObject> inter_Drop_jianggang;
  yl::Ref<Interactable_DropObject> inter_Drop_Huolu;
  yl::Ref<Interactable_DropObject> inter_Drop_tiejiang;
  yl::Ref<Interactable_DropObject> inter_Drop_Shuijing;
  yl::Ref<Interactable_DropObject> inter_Drop_ying;
  yl::Ref<Interactable_DropObject> inter_Drop_Shibing;
  yl::Ref<yl::SpriteRenderer> cangyingSR;
  yl::Ref<yl::SkeletonAnimation> skel_Tiejiang;
  yl::Ref<MiscTip> tiejiangTip;
  yl::Ref<yl::SpriteRenderer> tiejiangSR;
  yl::Ref<yl::Animator> animator_Shuijing;
  yl::Ref<yl::SkeletonAnimation> skelShibingAnima;
  yl::Ref<yl::SkeletonAnimation> skelDog;
  yl::Ref<yl::AudioSource> audioTiejiang;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  // Scene fields; the driver also asks for forging, forged, wellDrawn, sauceOut, dogDrinking.
  void DeclareFields(yl::Fields& f) override;

 private:
  void FliesAway();
  void SauceOut();
  void Forge();
  void DrawWater();
  void DogDrinks(const std::string& ch);
  bool forging_ = false, forged_ = false, wellDrawn_ = false, sauceOut_ = false, dogDrinking_ = false;
};
