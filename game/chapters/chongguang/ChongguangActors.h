#pragma once
// The cave chapter's own actors: the butterfly that flies its path when the hero passes, and the
// lift that takes whatever stands on it down and back, a shell over the shared lift and carrier.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"

class RideCarrier;
class TweenLift;

class AI_Chongguang_Butter : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Ref<yl::SkeletonAnimation> skelAnima;
  yl::Ref<yl::Animator> animator;  // its flight path, off until it flies
  std::string pathState = "fly";

  // Switches the flight path on and flaps "fly", looping (once).
  void FlyToEndPos();
  bool Flying() const { return flying_; }

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  bool flying_ = false;
};

// The repeating lift. Its TweenLift rides every interval while its RideCarrier (bodies touching the
// floor and the hero standing on it) carries something; each leg plays the lift sound, a little
// lower going down.
class AI_Chongguang_Dianti : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr float kDownPitch = 0.95f;
  static constexpr float kUpPitch = 1;

  yl::Ref<yl::AudioSource> audioSource;
  std::string downStop = "down";

  // Bodies on it now (the carrier's riders).
  int objCount() const;

  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  // objCount, listGos (the riders' names), pitch.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void OnDepart(const std::string& stop);
  yl::Subscription departSub_;
};
