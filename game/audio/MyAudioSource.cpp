/*
 * Drives an AudioSource from scene settings: Awake and OnEnable decide when the first Play comes,
 * and Play sets a random pitch and, for delayed loops, books its own next call through timerPlay.
 * Stop, which also runs on disable and destroy, cancels that booking, so the chain of repeats ends
 * there.
 */
#include "game/audio/MyAudioSource.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(MyAudioSource);

yl::AudioSource* MyAudioSource::Source() {
  if (!audioSource) audioSource = GetComponent<yl::AudioSource>();
  return audioSource.Get();
}

void MyAudioSource::Awake() {
  auto* src = Source();
  if (!src) {
    LLog::LogError("MyAudioSource: 没有 AudioSource " + gameObject()->name());
    return;
  }
  // A false isLoop leaves the source's own loop setting as it is.
  if (isLoop) src->SetLoop(true);
  // With isEnableAutoPlay set, OnEnable does the playing, so Awake holds back rather than start
  // the sound twice.
  if (playOnAwake && !isEnableAutoPlay) Play();
  // Delayed repeats come from the timer in Play, so the source must not loop by itself.
  if (isDelayLoop && src->loop()) src->SetLoop(false);
  if (isDelayPlay) yl::AttachTimer(this, yl::Random::Range(delayLoppV2.x, delayLoppV2.y), [this] { Play(); });
}

void MyAudioSource::OnEnable() {
  if (isEnableAutoPlay) Play();
}

void MyAudioSource::Play() {
  auto* src = Source();
  if (!src) return;
  if (isDelayLoop) {
    // One pending repeat at a time: a second Play must not start a second chain.
    if (timerPlay) timerPlay->Cancel();
    // The delay counts from the start of this play, not from the clip's end: a range of (5, 8)
    // starts the next one 5 to 8 seconds after this one.
    timerPlay = yl::AttachTimer(this, yl::Random::Range(delayLoppV2.x, delayLoppV2.y), [this] { Play(); });
  }
  if (isPlayPitch) src->SetPitch(yl::Random::Range(randomPitchV2.x, randomPitchV2.y));
  src->Play();
}

void MyAudioSource::Pause() {
  if (auto* src = Source()) src->Pause();
}

void MyAudioSource::Stop() {
  if (timerPlay) {
    timerPlay->Cancel();
    timerPlay.reset();
  }
  if (auto* src = audioSource.Get()) src->Stop();
}

void MyAudioSource::SetNewAudioClip(std::shared_ptr<yl::AudioClip> clip) {
  audioClip = std::move(clip);
  if (auto* src = Source()) src->SetClip(audioClip);
}

void MyAudioSource::OnDisable() { Stop(); }
void MyAudioSource::OnDestroy() { Stop(); }

void MyAudioSource::DeclareFields(yl::Fields& f) {
  f.Ref("audioSource", audioSource)
      .Asset("audioClip", audioClip, yl::Audio::Clip)
      .Value("playOnAwake", playOnAwake)
      .Value("isDelayPlay", isDelayPlay)
      .Value("isLoop", isLoop)
      .Value("isEnableAutoPlay", isEnableAutoPlay)
      .Value("isDelayLoop", isDelayLoop)
      .Value("delayLoppV2", delayLoppV2)
      .Value("isPlayPitch", isPlayPitch)
      .Value("randomPitchV2", randomPitchV2);
}

bool MyAudioSource::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") Play();
  else if (action == "Pause") Pause();
  else if (action == "Stop") Stop();
  else return false;
  return true;
}
