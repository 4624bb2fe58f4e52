#pragma once
// A film played by game time: frames are decoded when their presentation time comes, only the
// newest due frame is converted to RGBA, and the sound track plays on a source of the audio
// layer. Headless runs behave the same (the audio layer then runs on its virtual clock).
#include "engine/video/TheoraDecoder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yl {

class AudioSystem;
class SoundSource;

class VideoPlayback {
 public:
  VideoPlayback();
  ~VideoPlayback();

  // Sound goes to `group` of `audio`; without an audio system the film is silent.
  void SetAudio(AudioSystem* audio, std::string group = "Music");
  bool OpenFile(const std::string& path, std::string* error = nullptr);
  bool OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error = nullptr);
  bool IsOpen() const { return dec_ != nullptr; }
  void Close();

  void Play();     // from the start, or resumes when paused
  void Pause();
  void Stop();     // back to the start, no end event
  void Skip();     // jump to the end: raises the end event
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  void SetLooping(bool loop) { loop_ = loop; }
  void SetVolume(float v);

  // Advances by dt seconds of game time.
  void Update(double dt);

  double Time() const { return time_; }
  double Length() const { return dec_ ? dec_->Info().duration : 0.0; }
  const FilmInfo* Info() const { return dec_ ? &dec_->Info() : nullptr; }
  int Width() const { return dec_ ? dec_->Info().width : 0; }
  int Height() const { return dec_ ? dec_->Info().height : 0; }
  // The current picture, Width() x Height() RGBA; FrameSerial() changes whenever it does.
  const std::vector<uint8_t>& Frame() const { return rgba_; }
  uint64_t FrameSerial() const { return serial_; }
  // Frames that have come due since the last start.
  int FramesShown() const { return shown_; }
  const SoundSource* Sound() const { return sound_.get(); }

  // Called once each time the film reaches its end or is skipped (not on Stop).
  std::function<void()> onEnd;

 private:
  enum class State { Stopped, Playing, Paused };
  bool Opened(std::string* error);
  void Restart();
  void Finish();
  AudioSystem* audio_ = nullptr;
  std::string group_ = "Music";
  std::unique_ptr<TheoraDecoder> dec_;
  std::shared_ptr<SoundSource> sound_;
  State state_ = State::Stopped;
  bool loop_ = false;
  float volume_ = 1.0f;
  double time_ = 0;
  int nextFrame_ = 0;  // index of the next frame to decode
  bool eof_ = false;
  int shown_ = 0;
  uint64_t serial_ = 0;
  std::vector<uint8_t> rgba_;
};

}  // namespace yl
