/*
 * Answers taps with an animation, a random sound and events. Tap filters and counts, then starts
 * the animation; Update watches its track entry and calls Rest once it is over. The `playing_`
 * flag links the two, and Tap reads it to ignore taps meanwhile.
 */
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

void TapReaction::DeclareFields(yl::Fields& f) {
  f.Value("animation", animation)
      .Value("restAnimation", restAnimation)
      .Value("restMix", restMix)
      .Value("track", track)
      .Value("ignoreWhilePlaying", ignoreWhilePlaying)
      .Custom("clips",
              [this](const yl::SettingsReader& r, const char* key) {
                std::vector<std::string> names;
                if (!r.Read(key, names)) return;
                // Replaces the list; names that fail to load are left out.
                clips.clear();
                for (auto& n : names)
                  if (auto c = yl::Audio::LoadClip(n)) clips.push_back(c);
              })
      .Value("pitch", pitch)
      .Value("volume", volume)
      .Value("doubleTapWindow", doubleTapWindow)
      .Value("tapFrom", tapFrom)
      .Custom("onTap", [this](const yl::SettingsReader& r, const char* key) { onTap.Read(r, key); })
      .Custom("onTapFrom", [this](const yl::SettingsReader& r, const char* key) { onTapFrom.Read(r, key); })
      .State("taps", count_)
      .State("playing", playing_);
}

void TapReaction::Start() { skel_ = GetComponent<yl::SkeletonAnimation>(); }

bool TapReaction::Tap() {
  // Returns before `lastTap_` is set, so an ignored tap opens no double-tap window.
  if (playing_ && ignoreWhilePlaying) return false;
  float now = yl::Time::time;
  bool counts = Counts(now, lastTap_, doubleTapWindow);
  // Stored even when the tap does not count, or a double tap could never begin.
  lastTap_ = now;
  if (!counts) return false;
  ++count_;
  if (auto* s = skel_.Get(); s && !animation.empty() && s->HasAnimation(animation)) {
    entry_ = s->SetAnimation(track, animation, false);
    // Without an animation the flag stays false, so a sound-only object answers every counted tap.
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
  // An entry that is no longer active ends the reaction too, so `playing_` cannot stay set after
  // another animation takes the track.
  if (playing_ && entry_ && (entry_->IsComplete() || !entry_->IsActive())) Rest();
}

bool TapReaction::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Tap") return false;
  Tap();
  return true;
}

