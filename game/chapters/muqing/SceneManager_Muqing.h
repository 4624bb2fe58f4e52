#pragma once
// The mother's chapter: the hero does not walk; tableaux change as characters are dropped. The
// pregnant woman becomes a mother with her child, the nursing mother a woman with a little boy,
// snow makes the boy a grown man while the woman ages; he falls ill, a cure heals him, "她" is
// left, and given to him it sends him away down the road, into the ending.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "game/flow/SceneManagerBase.h"

class AI_Muqin_Xiaoliaomu;
class Interactable_DropObject;
class Interactable_Object;
class MiscTip;
class RainEffect;
namespace yl {
class ParticleSystem;
}

class SceneManager_Muqing : public SceneManagerBase {
 public:
  static constexpr int kTipChild = 120001, kTipMilk = 120002, kTipSnow = 120003, kTipCure = 120004,
                       kTipHer = 120005;
  // Added last to first, so the first step's tip is the one the help button shows first.
  static inline const std::vector<int> kTipsAdded{kTipHer, kTipCure, kTipSnow, kTipMilk, kTipChild};
  // Glyphs that stay glyphs: dropped in the world they go back to their slot.
  static inline const std::vector<std::string> kKeptAsGlyphs{"孕", "子", "她", "妇", "雨", "奶", "妈", "妪"};
  static constexpr float kRainIntensity = 0.305f;
  static inline const yl::Vec3 kRainDropPos{6.88f, 0, 0};
  static constexpr float kWalkAwayX = 15.98f, kWalkSpeed = 2;
  static constexpr float kEndingDelay = 2.5f;

  // Scene settings, in order.
  yl::Ref<Interactable_Object> inter_yun, inter_mama, inter_fu, inter_yu, inter_rain, inter_Ta_nv;
  yl::Ref<Interactable_DropObject> inter_dropMuqin, inter_dropShui, inter_dropYi, inter_dropTa;
  yl::Ref<MiscTip> tipNai;
  yl::Ref<yl::SkeletonAnimation> yunfu, mama, funv, laofu;
  yl::Ref<yl::SkeletonAnimation> liaomu_zhong, liaomu_Shengbing;
  yl::Ref<RainEffect> goRain;
  yl::Ref<yl::ParticleSystem> goSnow;
  yl::Ref<AI_Muqin_Xiaoliaomu> AI_xiaoliaomu;
  std::shared_ptr<yl::AudioClip> audioBaby;
  std::string endPVScene;
  bool isplay = false;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override;

  void DropOnMother(const std::string& c);
  void DropOnSky(const std::string& c);
  void Cure();
  void FinalDrop();
  // Leaves for the ending the way every exit leaves, without recording the chapter.
  void Ending();

  // Scene fields; the driver also asks for "step" (tableaux passed: 0 pregnant, 1 mother, 2 woman
  // and boy, 3 grown, 4 ill, 5 healed, 6 walking away), "snowing", "raining", "manX".
  void DeclareFields(yl::Fields& f) override;

  int step = 0;

 private:
  void Grown();
  void FallIll();
  bool ending_ = false;
};
