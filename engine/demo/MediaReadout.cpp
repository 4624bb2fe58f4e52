/*
 * Publishes the state of a film and a sound in two ways: as state fields read through getters, and
 * as one text line that LateUpdate writes to a label. Both paths look up the references at the
 * time of reading, so a missing film, sound or label is simply skipped.
 */
#include "engine/demo/MediaReadout.h"

#include <fmt/format.h>

#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace yl {

YL_REGISTER_COMPONENT(MediaReadout);

void MediaReadout::DeclareFields(yl::Fields& f) {
  f.Ref("film", film);
  f.Ref("sound", sound);
  f.Ref("label", label);
  // Wraps a getter so that the film is looked up when the field is read, not when it is declared.
  // Without a film the field has no value, rather than a zero that would look like a real reading.
  auto film_ = [this](auto get) {
    return [this, get]() -> std::optional<decltype(get(film.Get()))> {
      if (VideoPlayer* v = film.Get()) return get(v);
      return std::nullopt;
    };
  };
  auto sound_ = [this](auto get) {
    return [this, get]() -> std::optional<decltype(get(sound.Get()))> {
      if (AudioSource* a = sound.Get()) return get(a);
      return std::nullopt;
    };
  };
  f.State("framesShown", film_([](VideoPlayer* v) { return v->FramesShown(); }))
      .State("frameSerial", film_([](VideoPlayer* v) { return v->FrameSerial(); }))
      .State("filmTime", film_([](VideoPlayer* v) { return v->time(); }))
      .State("filmPlaying", film_([](VideoPlayer* v) { return v->isPlaying(); }))
      .State("pitch", sound_([](AudioSource* a) { return a->pitch(); }))
      .State("soundTime", sound_([](AudioSource* a) { return a->time(); }))
      .State("soundPlaying", sound_([](AudioSource* a) { return a->isPlaying(); }));
}

std::string MediaReadout::Line() const {
  std::string s;
  if (VideoPlayer* v = film.Get()) s += fmt::format("film #{} · {:.2f} s", v->FrameSerial(), v->time());
  if (AudioSource* a = sound.Get()) s += fmt::format("{}pitch {:.2f}", s.empty() ? "" : "   ", a->pitch());
  return s;
}

void MediaReadout::LateUpdate() {
  if (Text* t = label.Get()) {
    std::string s = Line();
    // The text is set only when it differs, so an unchanged line causes no SetText call.
    if (s != t->text()) t->SetText(std::move(s));
  }
}

}  // namespace yl
