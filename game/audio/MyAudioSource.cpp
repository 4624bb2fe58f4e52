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
  if (isLoop) src->SetLoop(true);
  if (playOnAwake && !isEnableAutoPlay) Play();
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

void MyAudioSource::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("audioSource", audioSource);
  std::string clip;
  if (r.Read("audioClip", clip) && !clip.empty()) audioClip = yl::Audio::LoadClip(clip);
  r.Read("playOnAwake", playOnAwake);
  r.Read("isDelayPlay", isDelayPlay);
  r.Read("isLoop", isLoop);
  r.Read("isEnableAutoPlay", isEnableAutoPlay);
  r.Read("isDelayLoop", isDelayLoop);
  r.Read("delayLoppV2", delayLoppV2);
  r.Read("isPlayPitch", isPlayPitch);
  r.Read("randomPitchV2", randomPitchV2);
}

bool MyAudioSource::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") Play();
  else if (action == "Pause") Pause();
  else if (action == "Stop") Stop();
  else return false;
  return true;
}
