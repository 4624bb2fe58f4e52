#pragma once
// Something that answers a tap (a cow that moos, a bell that swings, a soldier who gets angry, a
// plaque that wants a double tap): it plays a one-shot animation with one of its sounds, then
// goes back to its rest animation (or fades its track to empty); taps while it plays are ignored
// when `ignoreWhilePlaying`. With `doubleTapWindow` only a tap that follows the previous one
// within that many seconds counts. Counted taps raise `onTap` (with the count) and, from the
// `tapFrom`-th on, `onTapFrom`.
//
//   {"type": "TapReaction", "animation": "idle2", "restAnimation": "idle",
//    "clips": ["audio/sfx/moo1.ogg", "audio/sfx/moo2.ogg"], "pitch": [0.97, 1.02]}
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/EventData.h"

class TapReaction : public yl::Component, public yl::IPointerClickHandler {
 public:
  // Scene settings.
  std::string animation;
  std::string restAnimation;  // empty: the track fades to empty over `restMix`
  float restMix = 0.4f;
  int track = 0;
  bool ignoreWhilePlaying = true;
  std::vector<std::shared_ptr<yl::AudioClip>> clips;  // one, at random, per counted tap
  yl::Vec2 pitch{1, 1};
  float volume = 1;
  float doubleTapWindow = 0;
  int tapFrom = 1;
  yl::MyBindableEvent<int> onTap, onTapFrom;

  yl::Event<int> OnTapEvent;  // a counted tap, with the count so far

  // Whether a tap at `now` counts, the previous one having been at `last` (negative: none).
  static bool Counts(float now, float last, float window);

  // A tap; true when it counted.
  bool Tap();
  bool IsPlaying() const { return playing_; }
  int TapCount() const { return count_; }

  // Scene fields; the driver also asks for taps, playing.
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void Update() override;
  void OnPointerClick(yl::PointerEventData&) override { Tap(); }
  // "Tap".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Rest();
  yl::Ref<yl::SkeletonAnimation> skel_;
  yl::TrackEntryPtr entry_;
  bool playing_ = false;
  int count_ = 0;
  float lastTap_ = -1;
};
