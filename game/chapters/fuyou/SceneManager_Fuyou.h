#pragma once
// The mayfly chapter: the sun crosses the sky as the hero walks and the day goes from morning to
// evening. "孵" hatches the egg into a small bird, a worm makes it a big bird that brings "蜉";
// given to an adult mayfly while it is still day, the two adults become a young one, and the
// young one given to the great tree wakes it: it shows itself, speaks, hides and opens the way.
// A "孵" glyph never turns back into a world object.
#include <memory>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;

class SceneManager_Fuyou : public SceneManagerBase {
 public:
  static constexpr const char* kHatch = "孵";
  static constexpr int kFuHelpTip = 112001;
  static constexpr float kEggFade = 0.3f, kSmallBirdFadeIn = 0.4f;
  static constexpr float kEatPause = 0.2f, kSmallBirdFadeOut = 0.4f, kBigBirdFadeIn = 0.3f;
  static constexpr float kYoungFadeIn = 0.3f, kAdultFadeOut = 0.4f;
  static inline const yl::Vec3 kBigBirdAt{0, -0.25f, 0};

  yl::Event<int> OnCustomHelptipEvent;
  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_fu;
  yl::Ref<Interactable_Object> inter_fuyouSmall;
  yl::Ref<Interactable_DropObject> inter_smallBrid;
  yl::Ref<Interactable_DropObject> inter_dropEgg;
  yl::Ref<Interactable_DropObject> inter_dropFuyou_Male, inter_dropFuyou_FeMale;
  yl::Ref<yl::SkeletonAnimation> skelSmallBrid;
  yl::Ref<yl::SkeletonAnimation> skelBigBrid;
  yl::Ref<yl::SpriteRenderer> brokeEgg;
  std::shared_ptr<yl::AudioClip> audioHeti;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void EggHatched();
  void SmallBirdFed();
  void AdultsMerged(Interactable_DropObject* onto);

  // Scene fields; the driver also asks for "hatched", "grown", "merged", "helptipRaised".
  void DeclareFields(yl::Fields& f) override;

 private:
  bool hatched_ = false, grown_ = false, merged_ = false;
  int helptipRaised_ = 0;
};
