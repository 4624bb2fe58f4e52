#pragma once
// The audio layer inside the engine loop: the run's one mixer, clips by name, and the
// AudioSource component that scene files place on objects.
//
// Scene settings of "AudioSource": "clip" (asset or file name), "stream" (decode while playing,
// for music), "loop", "volume", "pitch", "group" (mixer group name, default the master),
// "playOnAwake" (default true: plays whenever it becomes enabled). Sound is 2D only.
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace yl {

class Audio {
 public:
  // Created on first use: silent (game-time clock) when the engine runs headless.
  static AudioSystem& Mixer();
  static bool HasMixer();
  static void Shutdown();

  // Clips by name. The resolver (asset packages) is asked first; otherwise the name is a file,
  // relative to the streaming assets unless absolute. Loaded clips are shared while in use, and
  // the most recently used are kept within a budget after that, so a scene visited again finds
  // them. Effects (not streamed) from files decode on a worker thread.
  using Resolver = std::function<std::shared_ptr<AudioClip>(const std::string& name, bool streaming)>;
  static void SetClipResolver(Resolver r);
  // Null, with a log line, when nothing has that name. A file larger than kStreamAboveBytes is
  // streamed even when asked for decoded: a long piece of music, whole, would take ten times its
  // file in samples.
  static std::shared_ptr<AudioClip> LoadClip(const std::string& name, bool streaming = false);
  static constexpr uintmax_t kStreamAboveBytes = 512 * 1024;
  // LoadClip of a decoded clip, as a one-argument loader for field declarations.
  static std::shared_ptr<AudioClip> Clip(const std::string& name) { return LoadClip(name); }
  // Bytes of clips kept for later (in use or not); the kept ones go oldest first past it.
  static constexpr size_t kDefaultClipBudget = size_t(24) << 20;
  static void SetClipBudget(size_t bytes);
  static size_t KeptClipBytes();
  // Lets go of every kept clip (those in use stay loaded).
  static void DropKeptClips();
};

// Ticks the mixer once per frame with the frame's unscaled game time (sound does not slow down
// with the time scale; headless frames are exactly 1/60 s).
class AudioEngineSystem : public System {
 public:
  const char* Name() const override { return "Audio"; }
  void Init() override;
  void Update(float dt) override;
  void Shutdown() override;
};

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetLoop(bool on);
  bool loop() const { return loop_; }
  void SetVolume(float v);
  float volume() const { return volume_; }
  void SetPitch(float p);
  float pitch() const { return pitch_; }
  bool SetGroup(const std::string& name);
  const std::string& group() const { return group_; }
  bool playOnAwake = true;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
  double time() const;
  void SetTime(double seconds);
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

  SoundSource* Source();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ReadSettings(SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Apply();
  std::shared_ptr<SoundSource> src_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  std::string group_;
};

}  // namespace yl
