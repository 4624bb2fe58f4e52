#include "engine/demo/MediaReadout.h"

#include <fmt/format.h>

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
    if (s != t->text()) t->SetText(std::move(s));
  }
}

bool MediaReadout::DriverGet(const std::string& name, std::string& out) const {
  VideoPlayer* v = film.Get();
  AudioSource* a = sound.Get();
  if (name == "framesShown" && v) out = std::to_string(v->FramesShown());
  else if (name == "frameSerial" && v) out = std::to_string(v->FrameSerial());
  else if (name == "filmTime" && v) out = fmt::format("{:g}", v->time());
  else if (name == "filmPlaying" && v) out = v->isPlaying() ? "true" : "false";
  else if (name == "pitch" && a) out = fmt::format("{:g}", a->pitch());
  else if (name == "soundTime" && a) out = fmt::format("{:g}", a->time());
  else if (name == "soundPlaying" && a) out = a->isPlaying() ? "true" : "false";
  else return false;
  return true;
}

}  // namespace yl
