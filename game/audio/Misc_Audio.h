#pragma once
// The night sound of the chapter with a day and night cycle: fades in at night, out by day.
// The chapter's theme change event calls OnChangeSceneTheme (true for night).
#include "engine/audio/AudioSource.h"
#include "engine/core/Tween.h"

class Misc_Audio : public yl::Component {
 public:
  static constexpr float kFadeTime = 2.0f;
  static constexpr float kNightVolume = 0.5f;

  yl::Ref<yl::AudioSource> audioSource;

  void OnChangeSceneTheme(bool isNight);

  void Start() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::TweenPtr fade_;
};
