#pragma once
// A scene sound's driver beside its AudioSource: start delays, random pitch and randomly spaced
// repeats. Chapter music and ambient loops are placed in scenes with it.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Timer.h"

class MyAudioSource : public yl::Component {
 public:
  // Scene settings.
  yl::Ref<yl::AudioSource> audioSource;  // default: the AudioSource on the same object
  std::shared_ptr<yl::AudioClip> audioClip;
  bool playOnAwake = false;
  bool isDelayPlay = false;
  bool isLoop = false;
  bool isEnableAutoPlay = false;
  bool isDelayLoop = false;
  yl::Vec2 delayLoppV2{1, 1};
  bool isPlayPitch = false;
  yl::Vec2 randomPitchV2{1, 1};

  yl::TimerHandle timerPlay;  // the pending repeat

  void Play();
  void Pause();
  void Stop();
  void SetNewAudioClip(std::shared_ptr<yl::AudioClip> clip);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::AudioSource* Source();
};
