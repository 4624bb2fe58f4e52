#pragma once
// Ogg Theora films: demuxing, frame decoding and YCbCr -> RGBA, plus the Vorbis track decoded
// to PCM so the audio layer can play it. The whole file sits in memory (films come from files
// or from asset-package bytes alike).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yl {

class AudioClip;

struct FilmInfo {
  int width = 0;   // visible picture size
  int height = 0;
  double fps = 0;
  int frames = 0;         // frames in the video track
  double duration = 0;    // seconds: the longer of picture and sound
  bool hasAudio = false;
};

class TheoraDecoder {
 public:
  static std::unique_ptr<TheoraDecoder> OpenFile(const std::string& path, std::string* error);
  static std::unique_ptr<TheoraDecoder> OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                  std::string* error);
  ~TheoraDecoder();

  const FilmInfo& Info() const { return info_; }
  // Decodes the next frame; false at the end. *index is its frame number (time = index / fps).
  bool DecodeNext(int* index);
  // Writes the last decoded frame as width x height RGBA (tightly packed).
  void ConvertRgba(uint8_t* out) const;
  // Back to the first frame.
  bool Rewind();
  // The sound track decoded whole; nullptr when the film has none.
  std::shared_ptr<AudioClip> DecodeAudio(std::string* error = nullptr) const;

  struct Impl;

 private:
  TheoraDecoder();
  std::unique_ptr<Impl> impl_;
  FilmInfo info_;
};

}  // namespace yl
