#pragma once
// What a film and a sound are doing right now, for the screen and for scripted checks: the
// film's pictures (since its last start, and a serial that only grows, across loops too) and its
// time, the sound's pitch and time. With a "label" the
// values are written into that Text every frame.
//
// Scene settings of "MediaReadout": "film" (object with a VideoPlayer), "sound" (object with an
// AudioSource), "label" (object with a Text, optional).
// Driver fields: "framesShown", "frameSerial", "filmTime", "filmPlaying", "pitch", "soundTime", "soundPlaying".
#include <string>

#include "engine/core/Object.h"

namespace yl {

class AudioSource;
class Text;
class VideoPlayer;

class MediaReadout : public Component {
 public:
  Ref<VideoPlayer> film;
  Ref<AudioSource> sound;
  Ref<Text> label;

  // The label's line: "film #37 · 0.48 s   pitch 1.03" (#: the serial) (parts without a source are left out).
  std::string Line() const;

  void LateUpdate() override;
  void DeclareFields(yl::Fields& f) override;
};

}  // namespace yl
