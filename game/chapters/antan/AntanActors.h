#pragma once
// The actors of the cave chapter: the moth that leaves when the lift goes up, and the lever that
// swings the stone bridge over the pool.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "game/chapters/kit/Flier.h"

// The moth: a flier that wanders from the start and flies off in two seconds.
class AI_Antan_Butter : public Flier {
 public:
  AI_Antan_Butter() { flyTime = 2; }
  void FlyToEndPos() { FlyOff(); }
  void DeclareFields(yl::Fields& f) override { DeclareFlier(f, "ai"); }
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

// The lever. A click on its handle swings the bridge in or out, unless it comes too soon after
// the last one the lever took: the bridge's swing and the handle's turn must finish first.
class AI_Antan_Switch : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr float kDebounce = 2.4f;
  static constexpr float kHandleAngle = 45;
  static constexpr float kHandleTime = 1;

  // Scene settings.
  yl::Ref<yl::Transform> switch_trans;
  yl::Ref<yl::GameObject> tipQiao;
  yl::Ref<yl::Animator> bridgeAnimator;
  std::shared_ptr<yl::AudioClip> audioSwitch, storebridgeIn, storebridgeOut;
  bool isOpen = true;
  // Game time of the last accepted click; none yet at the start, so the very first click counts
  // however early it comes.
  float clickTimer = -std::numeric_limits<float>::infinity();
  int acceptedClicks = 0;  // for the driver

  // Whether a click at `now` is taken after one taken at `last`.
  static bool Accepts(float now, float last) { return now - last > kDebounce; }
  // A click on the handle; false when it came too soon.
  bool Click();

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  // "Click".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // isOpen, clicks, handleAngle.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Play(const std::shared_ptr<yl::AudioClip>& clip);
  yl::TweenPtr turn_;
};
