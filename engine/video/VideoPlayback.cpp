/*
 * Plays a film against a clock moved by the dt given to Update(). Opening closes the old film,
 * allocates a zeroed picture and prepares the sound source; Play() rewinds if needed and shows the
 * first picture. Update() and Skip() reach the end through Finish(), which stops, starts again
 * when looping and then calls onEnd. serial_ keeps growing across films, so a reader that compares
 * serials notices a new film too.
 */
#include "engine/video/VideoPlayback.h"

#include "engine/audio/AudioSystem.h"

namespace yl {

VideoPlayback::VideoPlayback() = default;
VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::SetAudio(AudioSystem* audio, std::string group) {
  audio_ = audio;
  group_ = std::move(group);
}

bool VideoPlayback::OpenFile(const std::string& path, std::string* error) {
  Close();
  dec_ = TheoraDecoder::OpenFile(path, error);
  return Opened(error);
}

bool VideoPlayback::OpenBytes(std::shared_ptr<const std::vector<uint8_t>> bytes,
                              std::string* error) {
  Close();
  dec_ = TheoraDecoder::OpenBytes(std::move(bytes), error);
  return Opened(error);
}

bool VideoPlayback::Opened(std::string* error) {
  if (!dec_) return false;
  rgba_.assign(size_t(Width()) * Height() * 4, 0);
  ++serial_;
  if (audio_ && dec_->Info().hasAudio) {
    // A film whose sound cannot be decoded still opens, just without a source.
    auto clip = dec_->DecodeAudio(error);
    if (clip) {
      sound_ = audio_->CreateSource();
      sound_->SetClip(std::move(clip));
      sound_->SetGroup(group_);
      sound_->SetVolume(volume_);
    }
  }
  return true;
}

void VideoPlayback::Close() {
  if (sound_) sound_->Stop();
  sound_.reset();
  dec_.reset();
  state_ = State::Stopped;
  time_ = 0;
  shown_ = 0;
  nextFrame_ = 0;
  eof_ = false;
}

void VideoPlayback::SetVolume(float v) {
  volume_ = v;
  if (sound_) sound_->SetVolume(v);
}

void VideoPlayback::Restart() {
  // A decoder that has not left its first frame needs no rewind.
  if (state_ != State::Stopped || time_ > 0 || nextFrame_ > 0) dec_->Rewind();
  time_ = 0;
  nextFrame_ = 0;
  eof_ = false;
  shown_ = 0;
}

void VideoPlayback::Play() {
  if (!dec_) return;
  if (state_ == State::Paused) {
    state_ = State::Playing;
    if (sound_) sound_->UnPause();
    return;
  }
  if (state_ == State::Playing) return;
  Restart();
  state_ = State::Playing;
  if (sound_) sound_->Play();
  Update(0);  // the first picture at once
}

void VideoPlayback::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (sound_) sound_->Pause();
}

void VideoPlayback::Stop() {
  if (!dec_) return;
  if (sound_) sound_->Stop();
  state_ = State::Stopped;
  Restart();
}

void VideoPlayback::Skip() {
  if (!dec_ || state_ == State::Stopped) return;
  time_ = Length();
  Finish();
}

void VideoPlayback::Finish() {
  if (sound_) sound_->Stop();
  state_ = State::Stopped;
  if (loop_) {
    Play();
  }
  if (onEnd) {
    auto cb = onEnd;  // the handler may replace onEnd or close the film
    cb();
  }
}

void VideoPlayback::Update(double dt) {
  if (!dec_ || state_ != State::Playing) return;
  if (dt > 0) time_ += dt;
  const double fps = dec_->Info().fps;
  bool fresh = false;
  // From the start at 25 fps with time_ at 0.1, frames 0, 1 and 2 (due at 0, 0.04 and 0.08) are
  // decoded in turn, but only frame 2 is converted.
  while (!eof_ && nextFrame_ / fps <= time_) {
    int index = 0;
    if (!dec_->DecodeNext(&index)) {
      eof_ = true;
      break;
    }
    nextFrame_ = index + 1;
    ++shown_;
    fresh = true;
  }
  if (fresh) {
    dec_->ConvertRgba(rgba_.data());
    ++serial_;
  }
  // Length() covers the longer of picture and sound, so the last picture stays until the sound is
  // over.
  if (eof_ && time_ >= Length()) Finish();
}

}  // namespace yl
