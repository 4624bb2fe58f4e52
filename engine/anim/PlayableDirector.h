#pragma once
// Timelines for cutscenes. A timeline file (content/timelines/<name>.json) holds tracks bound to
// scene objects by name; the director's "bindings" map those names to objects of its scene
// (a name without a binding is looked up in the loaded scenes):
//   {"duration": 6, "wrapMode": "none",
//    "tracks": [
//      {"type": "activation", "target": "butterfly", "clips": [{"start": 0, "end": 3}]},
//      {"type": "property", "target": "hero", "property": "position", "keys": [...]},
//      {"type": "animation", "target": "hero", "clips": [{"start": 0, "animation": "run", "loop": true,
//                                                          "track": 0, "mix": 0.2}]},
//      {"type": "audio", "target": "wind", "clips": [{"start": 1, "clip": "audio/wind.ogg", "volume": 1}]},
//      {"type": "signal", "signals": [{"time": 2, "name": "ShowTitle"}]}]}
// "transform", "alpha" and "color" are accepted as types of property tracks.
// Wrap modes: "none" stops at the end (raising `stopped`), "hold" keeps showing the last frame
// until Stop, "loop" starts over (signals and clips fire again each time round).
//
// Scene fields: "timeline" (name or path), "bindings" ({name: object ref}), "playOnAwake",
// "wrapMode" (overrides the file's), "unscaledTime".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/PropertyTrack.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace yl {

enum class WrapMode { None, Hold, Loop };

// Audio tracks play through this, so the timeline does not depend on the mixer's details.
// Without one, the bound object is asked for the action "PlayClip" with (clip, volume).
class TimelineAudio {
 public:
  virtual ~TimelineAudio() = default;
  virtual void PlayClip(GameObject* target, const std::string& clip, float volume) = 0;
};

struct TimelineClip {
  float start = 0, end = 0;  // activation: active in [start, end)
  std::string animation;     // animation clips
  bool loop = false;
  int track = 0;
  float mix = -1;            // < 0: the puppet's own mix
  std::string clip;          // audio
  float volume = 1;
};

struct TimelineSignal {
  float time = 0;
  std::string name;
};

struct TimelineTrack {
  enum class Type { Activation, Property, Animation, Audio, Signal } type = Type::Property;
  std::string target;
  PropertyTrack property;
  std::vector<TimelineClip> clips;     // sorted by start
  std::vector<TimelineSignal> signals; // sorted by time
};

struct TimelineAsset {
  std::string name;
  float duration = 0;
  WrapMode wrap = WrapMode::None;
  std::vector<TimelineTrack> tracks;
  bool Read(const nlohmann::json& j, const std::string& source, std::string* error);
  // "rumeng_opening" -> timelines/rumeng_opening.json; cached; null + log on failure.
  static std::shared_ptr<const TimelineAsset> Load(const std::string& nameOrPath);
};

class PlayableDirector : public Component {
 public:
  enum class State { Stopped, Playing, Paused };

  void SetAsset(std::shared_ptr<const TimelineAsset> a);
  const TimelineAsset* asset() const { return asset_.get(); }
  void SetBinding(const std::string& name, GameObject* go) { bindings_[name] = go; }
  GameObject* Binding(const std::string& name) const;

  // From the start (or from where it was paused).
  void Play();
  // Back to time 0, not playing; raises `stopped` when it was playing or paused.
  void Stop();
  void Pause();
  void Resume();
  State state() const { return state_; }
  bool IsPlaying() const { return state_ == State::Playing; }
  double time() const { return time_; }
  // Jumps to a time and shows it (clips and signals in between do not fire).
  void SetTime(double t);
  double duration() const { return asset_ ? asset_->duration : 0; }

  WrapMode wrapMode = WrapMode::None;
  bool playOnAwake = false;
  bool unscaledTime = false;

  Event<const std::string&> signal;
  Event<> stopped;

  static void SetAudio(TimelineAudio* a);

  void ReadSettings(SettingsReader& r) override;
  void Start() override;
  void Update() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Moves the playhead by dt and fires what lies in between (Update does this each frame).
  void Advance(double dt);

 private:
  void Evaluate(double t);
  // Fires clips and signals in (from, to] (or [from, to] on the first pass).
  void Fire(double from, double to, bool inclusive);
  void StartAnimation(GameObject* go, const TimelineClip& c, float into);
  std::shared_ptr<const TimelineAsset> asset_;
  std::map<std::string, Ref<GameObject>> bindings_;
  std::vector<std::string> boundNames_;
  State state_ = State::Stopped;
  double time_ = 0;
  bool fresh_ = true, wrapSet_ = false;
};

}  // namespace yl
