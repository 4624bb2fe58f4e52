/*
 * Fades a sound in for night and out for day. InvokeAction turns the event's text argument into a
 * bool for OnChangeSceneTheme, which keeps the running fade in fade_ so the next change can end
 * it.
 */
#include "game/audio/Misc_Audio.h"

#include "engine/core/Registry.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(Misc_Audio);

void Misc_Audio::Start() {
  audioSource = GetComponent<yl::AudioSource>();
  if (!audioSource) LLog::LogError("Misc_Audio: 没有 AudioSource " + gameObject()->name());
}

void Misc_Audio::OnChangeSceneTheme(bool isNight) {
  // The event may arrive before Start has filled the reference, so it is looked up again here.
  if (!audioSource) audioSource = GetComponent<yl::AudioSource>();
  auto* src = audioSource.Get();
  if (!src) return;
  // A quick change of theme takes over from the fade still running.
  if (fade_) fade_->Kill();
  yl::Ref<yl::AudioSource> ref(src);
  auto set = [ref](float v) {
    if (auto* s = ref.Get()) s->SetVolume(v);
  };
  if (isNight) {
    src->Play();
    src->SetVolume(0.f);
    fade_ = yl::Tweens::Float(0.f, kNightVolume, kFadeTime, set);
  } else {
    // Starting from the current volume avoids a jump: a fade-in cut off at 0.2 goes down from 0.2.
    fade_ = yl::Tweens::Float(src->volume(), 0.f, kFadeTime, set);
    fade_->OnComplete([ref] {
      if (auto* s = ref.Get()) s->Stop();
    });
  }
  fade_->SetEase(yl::Ease::Linear)->SetTarget(src);
}

bool Misc_Audio::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "OnChangeSceneTheme") return false;
  // Only "true" and "1" mean night; other text or no argument means day.
  OnChangeSceneTheme(!args.empty() && (args[0] == "true" || args[0] == "1"));
  return true;
}
