/*
 * Connects film playback to the scene: Awake() opens the film named in the settings unless one is
 * open already, OnEnable() may start it, and Update() advances it and copies a new picture into
 * the texture. Open() hands the group, loop flag and volume kept here to the playback object, so
 * values set earlier take effect then. The texture is made by the first texture() call, which
 * Open() makes itself when a texture name is set.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <cstring>

#include <filesystem>

namespace yl {
namespace {
// A static inside the function exists before its first use, even if start-up code elsewhere sets
// the resolver. All players share it.
VideoPlayer::Resolver& FilmResolver() {
  static VideoPlayer::Resolver r;
  return r;
}
}  // namespace

void VideoPlayer::SetFilmResolver(Resolver r) { FilmResolver() = std::move(r); }

bool VideoPlayer::Open(const std::string& name) {
  name_ = name;
  // Must come before the film is opened, since opening creates the sound source and gives it this
  // group.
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
  // The lambda holds a bare this pointer, so OnDestroy() drops it before closing the film.
  film_.onEnd = [this] { onEnd.Invoke(this); };
  opened_ = true;
  if (!textureName.empty()) texture();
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
void VideoPlayer::Update() {
  film_.Update(Time::unscaledDeltaTime);
  UploadFrame();
}

std::shared_ptr<Texture> VideoPlayer::texture() {
  if (!film_.IsOpen() || Width() <= 0 || Height() <= 0) return nullptr;
  if (!tex_ || tex_->width() != Width() || tex_->height() != Height()) {
    tex_ = Texture::Blank(Width(), Height(), textureName.empty() ? name_ : textureName);
    if (!tex_) {
      LogError("video: no texture of {}x{} for \"{}\"", Width(), Height(), name_);
      return nullptr;
    }
    // Playback serials are at least 1 once a film is open, so 0 forces a copy into the new
    // texture.
    texSerial_ = 0;
    if (!textureName.empty()) Textures::Put(textureName, tex_);
  }
  UploadFrame();
  return tex_;
}

// Copies the newest picture into the texture's pixels; the renderer re-uploads it before the
// next draw. Nothing is copied while the frame stays the same.
void VideoPlayer::UploadFrame() {
  if (!tex_ || film_.FrameSerial() == texSerial_) return;
  const auto& rgba = film_.Frame();
  SDL_Surface* s = tex_->surface();
  size_t row = size_t(tex_->width()) * 4;
  if (!s || rgba.size() < row * size_t(tex_->height())) return;
  auto* dst = static_cast<uint8_t*>(s->pixels);
  // Rows are copied one by one because the surface pitch may exceed width x 4 bytes.
  for (int y = 0; y < tex_->height(); ++y) std::memcpy(dst + size_t(y) * s->pitch, rgba.data() + y * row, row);
  texSerial_ = film_.FrameSerial();
  tex_->MarkDirty();
}
// Stop() goes back to the first frame, so enabling the component again starts the film over if
// playOnAwake is set.
void VideoPlayer::OnDisable() { film_.Stop(); }
void VideoPlayer::OnDestroy() {
  film_.onEnd = nullptr;
  film_.Close();
}

void VideoPlayer::DeclareFields(yl::Fields& f) {
  f.Value("film", name_);
  f.Value("playOnAwake", playOnAwake);
  f.Value("loop", loop_);
  f.Value("group", group_);
  f.Value("volume", volume_);
  f.Value("texture", textureName);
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
