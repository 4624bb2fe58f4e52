/*
 * Connects components to the mixer: Audio owns one lazily made AudioSystem and a clip cache,
 * AudioEngineSystem ticks the mixer on each update, and AudioSource keeps its own copy of clip,
 * loop, volume, pitch and group. Setters store the value and pass it on only if a SoundSource
 * exists; Source() makes one when first needed and Apply hands it everything stored so far. Clip,
 * loop, volume and pitch can therefore be set before the component has a source.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Log.h"
#include "engine/core/RecentCache.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

#include <filesystem>

namespace yl {
namespace {

struct AudioState {
  std::unique_ptr<AudioSystem> mixer;
  Audio::Resolver resolver;
  // A clip still decoding measures 0 here, since MemoryBytes does not wait for it.
  RecentCache<AudioClip> cache{Audio::kDefaultClipBudget, [](const AudioClip& c) { return c.MemoryBytes(); }};
};
AudioState& State() {
  static AudioState s;
  return s;
}

}  // namespace

AudioSystem& Audio::Mixer() {
  auto& s = State();
  if (!s.mixer) {
    AudioOptions o;
    if (Engine::Get().Headless()) o.mode = AudioOptions::Mode::Virtual;
    s.mixer = std::make_unique<AudioSystem>(o);
    // A device problem is only logged; the mixer is still returned.
    if (!s.mixer->DeviceError().empty()) LogWarn("audio: {}", s.mixer->DeviceError());
  }
  return *s.mixer;
}

bool Audio::HasMixer() { return State().mixer != nullptr; }

void Audio::Shutdown() {
  State().cache.Clear();
  State().mixer.reset();
}

void Audio::SetClipResolver(Resolver r) { State().resolver = std::move(r); }

std::shared_ptr<AudioClip> Audio::LoadClip(const std::string& name, bool streaming) {
  if (name.empty()) return nullptr;
  auto& s = State();
  // Relative names are files of the data folder in use.
  std::string key = (streaming ? "s:" : "d:") + name;
  // The folder is part of the key, so a relative name is looked up afresh when the folder changes:
  // "hit.ogg" under "data" becomes "d:hit.ogg@data".
  if (std::filesystem::path(name).is_relative()) key += "@" + Paths::streamingAssets;
  if (auto c = s.cache.Find(key)) return c;
  std::shared_ptr<AudioClip> clip;
  if (s.resolver) clip = s.resolver(name, streaming);
  if (!clip) {
    std::filesystem::path p(name);
    if (p.is_relative()) p = std::filesystem::path(Paths::streamingAssets) / p;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
      // A large effect becomes a stream and is cached under its "s:" key; the recursion ends there
      // because streaming is now true. On failure file_size returns the largest value, so without
      // the !ec test an unreadable size would count as large.
      if (!streaming && std::filesystem::file_size(p, ec) > kStreamAboveBytes && !ec) return LoadClip(name, true);
      std::string err;
      // Effects decode beside the scene load; only what plays on a device waits for them.
      clip = streaming ? AudioClip::LoadFile(p.string(), true, &err)
                       : AudioClip::LoadFileInBackground(p.string(), &err);
      if (!clip) LogError("audio: cannot decode {}", err);
    } else {
      LogError("audio: no clip named \"{}\"", name);
    }
  }
  // Failures are not cached, so the next request tries again.
  if (clip) s.cache.Put(key, clip, 0);
  return clip;
}

void Audio::SetClipBudget(size_t bytes) { State().cache.SetBudget(bytes); }
size_t Audio::KeptClipBytes() { return State().cache.KeptBytes(); }
void Audio::DropKeptClips() { State().cache.DropKept(); }

// ---------------------------------------------------------------- system

void AudioEngineSystem::Init() { Audio::Mixer(); }
void AudioEngineSystem::Update(float) { Audio::Mixer().Tick(Time::unscaledDeltaTime); }
void AudioEngineSystem::Shutdown() { Audio::Shutdown(); }
YL_REGISTER_SYSTEM(AudioEngineSystem, 50);

// ---------------------------------------------------------------- component

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

SoundSource* AudioSource::Source() {
  if (!src_) {
    // src_ has to be set first, as Apply does nothing without it.
    src_ = Audio::Mixer().CreateSource();
    Apply();
  }
  return src_.get();
}

void AudioSource::Apply() {
  if (!src_) return;
  src_->SetClip(clip_);
  src_->SetLoop(loop_);
  src_->SetVolume(volume_);
  src_->SetPitch(pitch_);
  // A group the mixer refuses falls back to none, so the source does not stay in the one it had
  // before.
  if (group_.empty() || !src_->SetGroup(group_)) src_->SetGroup(nullptr);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (src_) src_->SetClip(clip_);
}
void AudioSource::SetLoop(bool on) {
  loop_ = on;
  if (src_) src_->SetLoop(on);
}
void AudioSource::SetVolume(float v) {
  volume_ = std::max(0.0f, v);
  if (src_) src_->SetVolume(volume_);
}
void AudioSource::SetPitch(float p) {
  pitch_ = p;
  if (src_) src_->SetPitch(p);
}
bool AudioSource::SetGroup(const std::string& name) {
  // An unknown name changes nothing and keeps the old group; an empty one skips the lookup and
  // clears it.
  if (!name.empty() && !Audio::Mixer().Group(name)) {
    LogError("audio: {} has no mixer group \"{}\"", this->name(), name);
    return false;
  }
  group_ = name;
  Apply();
  return true;
}

void AudioSource::Play() { Source()->Play(); }
void AudioSource::Pause() { Source()->Pause(); }
void AudioSource::UnPause() { Source()->UnPause(); }
void AudioSource::Stop() {
  // Does not go through Source(), so stopping during teardown creates neither a source nor a
  // mixer.
  if (src_) src_->Stop();
}
bool AudioSource::isPlaying() const { return src_ && src_->IsPlaying(); }
double AudioSource::time() const { return src_ ? src_->Time() : 0.0; }
void AudioSource::SetTime(double seconds) { Source()->SetTime(seconds); }
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  Source()->PlayOneShot(std::move(clip), volumeScale);
}

void AudioSource::Awake() { Source(); }
void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() {
  Stop();
  src_.reset();
}

void AudioSource::ReadSettings(SettingsReader& r) {
  bool stream = false;
  // Read ahead of the clip because LoadClip needs it.
  r.Read("stream", stream);
  std::string clipName;
  if (r.Read("clip", clipName)) clip_ = Audio::LoadClip(clipName, stream);
  r.Read("loop", loop_);
  r.Read("volume", volume_);
  r.Read("pitch", pitch_);
  r.Read("playOnAwake", playOnAwake);
  std::string g;
  if (r.Read("group", g)) SetGroup(g);
  // Without a source this does nothing, and Source() applies the values later.
  Apply();
}

// Arguments are ignored; false tells the caller that the action name is unknown.
bool AudioSource::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") Play();
  else if (action == "Pause") Pause();
  else if (action == "UnPause") UnPause();
  else if (action == "Stop") Stop();
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(AudioSource);

}  // namespace yl
