#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

#include <filesystem>

namespace yl {
namespace {
VideoPlayer::Resolver& FilmResolver() {
  static VideoPlayer::Resolver r;
  return r;
}
}  // namespace

void VideoPlayer::SetFilmResolver(Resolver r) { FilmResolver() = std::move(r); }

bool VideoPlayer::Open(const std::string& name) {
  name_ = name;
  film_.SetAudio(&Audio::Mixer(), group_);
  film_.SetLooping(loop_);
  std::string err;
  bool ok = false;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  if (FilmResolver()) bytes = FilmResolver()(name);
  if (bytes) {
    ok = film_.OpenBytes(bytes, &err);
  } else {
    std::filesystem::path p(name);
    if (p.is_relative()) p = std::filesystem::path(Paths::streamingAssets) / p;
    ok = film_.OpenFile(p.string(), &err);
  }
  if (!ok) {
    LogError("video: cannot open film \"{}\": {}", name, err);
    opened_ = false;
    return false;
  }
  film_.SetVolume(volume_);
  film_.onEnd = [this] { onEnd.Invoke(this); };
  opened_ = true;
  return true;
}

void VideoPlayer::Play() { film_.Play(); }
void VideoPlayer::Pause() { film_.Pause(); }
void VideoPlayer::Stop() { film_.Stop(); }
void VideoPlayer::Skip() { film_.Skip(); }
void VideoPlayer::SetLooping(bool on) {
  loop_ = on;
  film_.SetLooping(on);
}
void VideoPlayer::SetVolume(float v) {
  volume_ = v;
  film_.SetVolume(v);
}

void VideoPlayer::Awake() {
  if (!opened_ && !name_.empty()) Open(name_);
}
void VideoPlayer::OnEnable() {
  if (playOnAwake && opened_) Play();
}
// Films run on unscaled game time, like sound.
void VideoPlayer::Update() { film_.Update(Time::unscaledDeltaTime); }
void VideoPlayer::OnDisable() { film_.Stop(); }
void VideoPlayer::OnDestroy() {
  film_.onEnd = nullptr;
  film_.Close();
}

void VideoPlayer::ReadSettings(SettingsReader& r) {
  r.Read("film", name_);
  r.Read("playOnAwake", playOnAwake);
  r.Read("loop", loop_);
  r.Read("group", group_);
  r.Read("volume", volume_);
}

bool VideoPlayer::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") Play();
  else if (action == "Pause") Pause();
  else if (action == "Stop") Stop();
  else if (action == "Skip") Skip();
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(VideoPlayer);

}  // namespace yl
