#pragma once
// The footless traveller by the broken road: two puppets (his face while he talks, his back
// otherwise) cross-faded into each other, the gifts shown on him as they come, and the walk off
// along the laid road into the distance.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/RoleTalkBase.h"

class NPC_Wuzu_Wuzuren : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  static constexpr float kSwapFade = 0.3f;
  static constexpr float kSanFade = 0.5f;
  static constexpr float kWalkSpeed = 0.8f;  // world units per second along the path
  static constexpr float kWalkAnimSpeed = 1.3f;
  static constexpr float kFarScale = 0.51f;
  static constexpr float kShrinkTime = 4;

  // At the end of the walk: the way on (the bridge) is the scene's to open.
  yl::Event<> OnWalkEndEvent;

  yl::Ref<yl::SkeletonAnimation> skelAnimaTalk, skelAnimaNoTalk;
  yl::Ref<yl::SpriteRenderer> san;  // the umbrella over him, transparent until given
  std::shared_ptr<yl::AudioClip> audioWalk, audioShoes, audioFoot, audioSan;
  std::vector<yl::Ref<yl::Transform>> waypoints;
  bool isok = false;
  std::vector<std::string> AnimaStates{"idle", "talk", "walk", "idle_shoes", "idle_flower", "idle_foot"};

  bool haveFoot() const { return haveFoot_; }
  bool haveShoe() const { return haveShoe_; }
  bool haveFlower() const { return haveFlower_; }
  bool haveSan() const { return haveSan_; }
  void SetHaveFoot(bool v);
  void SetHaveShoe(bool v);
  void SetHaveFlower(bool v);
  void SetHaveSan(bool v);
  bool HasAllGifts() const { return haveFoot_ && haveShoe_ && haveFlower_ && haveSan_; }

  // The chosen puppet becomes the talker's and fades in while the other fades out.
  yl::SkeletonAnimation* SwapWuzuren(bool isTalk);
  void Talk();
  void Walk();

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // haveFoot, haveShoe, haveFlower, haveSan, talking (the face is the talker), state, walking, walked.
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  bool haveFoot_ = false, haveShoe_ = false, haveFlower_ = false, haveSan_ = false;
  bool walking_ = false, walked_ = false;
  void Sound(const std::shared_ptr<yl::AudioClip>& clip);
};
