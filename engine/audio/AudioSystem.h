#pragma once
// The mixer: groups, sources and the listener. One AudioSystem is ticked once per frame with the
// frame's game time. With an output device it drives OpenAL; without one (headless runs, the
// dummy SDL audio driver, or a device that failed to open) it runs a virtual clock instead, so
// every clip still starts, loops and ends at the same game times while nothing is sent out.
#include "engine/audio/AudioClip.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yl {

class AudioSystem;
class SoundSource;

// Mixer parameters are in decibels: gain = 10^(dB/20); -80 dB and below is silence.
float DbToGain(float dB);
float GainToDb(float gain);

class AudioGroup {
 public:
  const std::string& Name() const { return name_; }
  AudioGroup* Parent() const { return parent_; }
  // Linear fader of this group.
  void SetVolume(float v);
  float Volume() const { return volume_; }
  // Attenuation in decibels, multiplied with the fader (exposed parameters drive this).
  void SetAttenuationDb(float dB);
  float AttenuationDb() const { return attenuationDb_; }
  // Product of this group's and its parents' gains.
  float EffectiveGain() const;
  // Sources of this group are sent through the reverb (when the device offers one).
  bool Reverb() const { return reverb_; }

 private:
  friend class AudioSystem;
  AudioGroup(AudioSystem* sys, std::string name, AudioGroup* parent, bool reverb)
      : sys_(sys), name_(std::move(name)), parent_(parent), reverb_(reverb) {}
  AudioSystem* sys_;
  std::string name_;
  AudioGroup* parent_;
  bool reverb_;
  float volume_ = 1.0f;
  float attenuationDb_ = 0.0f;
};

struct AudioOptions {
  enum class Mode {
    Auto,     // a device unless headless is asked for (or SDL_AUDIODRIVER=dummy); virtual on failure
    Virtual,  // never open a device
    Device,   // open `deviceName` (or the default); virtual with a warning on failure
  };
  Mode mode = Mode::Auto;
  std::string deviceName;
  // Reverb of the cave voice group: decay time in seconds and wet level (0..1).
  float caveDecayTime = 2.9f;
  float caveWetGain = 0.6f;
};

class AudioSystem {
 public:
  explicit AudioSystem(AudioOptions options = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The standard groups: "Master" and under it "Music", "Effects", "UI", "Voice", "CaveVoice".
  static constexpr const char* kMaster = "Master";
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kEffects = "Effects";
  static constexpr const char* kUI = "UI";
  static constexpr const char* kVoice = "Voice";
  static constexpr const char* kCaveVoice = "CaveVoice";
  // Music attenuation in dB, exposed as a mixer parameter.
  static constexpr const char* kBgmVolume = "BGM_Volume";

  bool HasDevice() const;
  // Why a device was asked for but not opened (empty otherwise), for the log.
  const std::string& DeviceError() const { return deviceError_; }
  bool HasReverb() const;

  // Advances playback by dt seconds of game time: ends and loops clips on the virtual clock,
  // feeds streams, runs the listener fade, drops finished one-shots.
  void Tick(double dt);

  AudioGroup* Group(std::string_view name);
  AudioGroup& Master() { return *Group(kMaster); }
  // Adds a group (or returns the existing one of that name).
  AudioGroup& AddGroup(const std::string& name, const std::string& parent = kMaster,
                       bool reverb = false);

  // Exposed parameters: a name bound to a group's attenuation in dB.
  void ExposeParameter(const std::string& name, const std::string& group);
  bool SetParameter(std::string_view name, float dB);
  bool GetParameter(std::string_view name, float& dB) const;

  // Master listener volume (0..1), and a linear fade of it over game time.
  void SetListenerVolume(float v);
  float ListenerVolume() const { return listener_; }
  // from < 0 starts from the current volume.
  void FadeListenerVolume(float from, float to, float duration);
  bool ListenerFading() const { return fadeLeft_ > 0; }

  std::shared_ptr<SoundSource> CreateSource();

  // Told the name of every clip a source starts (a play or a one-shot), so a scripted run can
  // check which sounds it made. One watcher at a time; empty to stop.
  using StartWatcher = std::function<void(const std::string& clipName)>;
  static void SetStartWatcher(StartWatcher w);
  static void NoteStart(const AudioClip& clip);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class AudioGroup;
  friend class SoundSource;
  void GainsChanged();
  std::unique_ptr<Impl> impl_;
  std::string deviceError_;
  std::map<std::string, std::unique_ptr<AudioGroup>, std::less<>> groups_;
  std::map<std::string, std::string, std::less<>> params_;
  std::vector<std::weak_ptr<SoundSource>> sources_;
  float listener_ = 1.0f;
  float fadeFrom_ = 1.0f, fadeTo_ = 1.0f, fadeDuration_ = 0.0f, fadeLeft_ = 0.0f;
};

struct Voice;

// One playable source: a main clip with loop, volume and pitch, plus any one-shots fired on it.
// 2D only (no positional sound).
class SoundSource : public std::enable_shared_from_this<SoundSource> {
 public:
  ~SoundSource();

  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  void SetVolume(float v);
  float Volume() const { return volume_; }
  // Playback rate; changes speed and tone together. Negative values are taken as 0.
  void SetPitch(float p);
  float Pitch() const { return pitch_; }
  void SetGroup(AudioGroup* g);  // nullptr = Master
  bool SetGroup(std::string_view name);
  AudioGroup* Group() const { return group_; }

  // Starts the clip from the beginning, or resumes it when paused.
  void Play();
  void Pause();
  void UnPause();
  // Stops the clip and every one-shot.
  void Stop();
  bool IsPlaying() const;
  bool IsPaused() const;
  // Position of the main clip in seconds.
  double Time() const;
  void SetTime(double seconds);

  // Fires a clip on this source without touching the main clip; volume = Volume() * scale.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  int OneShotsPlaying() const;

  // The gain the mixer gives the main clip: volume x group chain (the listener comes on top).
  float EffectiveGain() const;
  // The native OpenAL source of the main clip (0 without a device), for diagnostics.
  unsigned NativeSource() const;

 private:
  friend class AudioSystem;
  explicit SoundSource(AudioSystem* sys);
  void Detach();
  void Tick(double dt);
  void Apply(Voice& v);
  AudioSystem* sys_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  AudioGroup* group_ = nullptr;
  std::unique_ptr<Voice> main_;
  std::vector<std::unique_ptr<Voice>> shots_;
};

}  // namespace yl
