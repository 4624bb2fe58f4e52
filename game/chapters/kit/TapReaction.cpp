#include "game/chapters/kit/TapReaction.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"

YL_REGISTER_COMPONENT(TapReaction);

bool TapReaction::Counts(float now, float last, float window) {
  if (window <= 0) return true;
  return last >= 0 && now - last <= window;
}

void TapReaction::ReadSettings(yl::SettingsReader& r) {
  r.Read("animation", animation);
  r.Read("restAnimation", restAnimation);
  r.Read("restMix", restMix);
  r.Read("track", track);
  r.Read("ignoreWhilePlaying", ignoreWhilePlaying);
  std::vector<std::string> names;
  if (r.Read("clips", names)) {
    clips.clear();
    for (auto& n : names)
      if (auto c = yl::Audio::LoadClip(n)) clips.push_back(c);
  }
  r.Read("pitch", pitch);
  r.Read("volume", volume);
  r.Read("doubleTapWindow", doubleTapWindow);
  r.Read("tapFrom", tapFrom);
  onTap.Read(r, "onTap");
  onTapFrom.Read(r, "onTapFrom");
}

void TapReaction::Start() { skel_ = GetComponent<yl::SkeletonAnimation>(); }

bool TapReaction::Tap() {
  if (playing_ && ignoreWhilePlaying) return false;
  float now = yl::Time::time;
  bool counts = Counts(now, lastTap_, doubleTapWindow);
  lastTap_ = now;
  if (!counts) return false;
  ++count_;
  if (auto* s = skel_.Get(); s && !animation.empty() && s->HasAnimation(animation)) {
    entry_ = s->SetAnimation(track, animation, false);
    playing_ = bool(entry_);
  }
  if (!clips.empty())
    if (auto* am = AudioManager::Ins())
      am->Play2DAudio(clips[size_t(yl::Random::Range(0, int(clips.size())))], {}, false, pitch, volume);
  OnTapEvent.Invoke(count_);
  onTap.Invoke(count_);
  if (count_ >= tapFrom) onTapFrom.Invoke(count_);
  return true;
}

void TapReaction::Rest() {
  playing_ = false;
  entry_.reset();
  auto* s = skel_.Get();
  if (!s) return;
  if (restAnimation.empty()) s->SetEmptyAnimation(track, restMix);
  else s->SetAnimation(track, restAnimation, true);
}

void TapReaction::Update() {
  if (playing_ && entry_ && (entry_->IsComplete() || !entry_->IsActive())) Rest();
}

bool TapReaction::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Tap") return false;
  Tap();
  return true;
}

bool TapReaction::DriverGet(const std::string& name, std::string& out) const {
  if (name == "taps") out = std::to_string(count_);
  else if (name == "playing") out = playing_ ? "true" : "false";
  else return false;
  return true;
}
