#pragma once
// The little boy of the mother's chapter: he plays in the yard, his snow bubble comes up, and when
// the snow falls he runs off and is gone, grown up.
#include <functional>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"

class MiscTip;
namespace yl {
class PlayableDirector;
}

class AI_Muqin_Xiaoliaomu : public yl::Component {
 public:
  static constexpr float kRunToX = -1.98f, kRunTime = 3, kFadeAt = 2.5f, kFadeTime = 0.5f;

  // Scene settings, in order.
  yl::Ref<yl::SkeletonAnimation> skel_xiaoliaomu;
  yl::Ref<MiscTip> tipXue;
  // His frame animation; its events call the operations below.
  yl::Ref<yl::PlayableDirector> frameAnimation;

  // Runs off to the left and fades; `done` once he has faded, and then he is switched off.
  void BackToGrowUp(std::function<void()> done);
  void LiaoMuToIdle();
  void ShowTipXue();
  void CloseTipXue();
  bool RanOff() const { return ranOff_; }

  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  bool ranOff_ = false;
};
