#pragma once
// Named states, each a clip of property keys over the object and its children (see
// PropertyTrack.h). Play(state) starts a state from its beginning; the state's loop flag decides
// whether it wraps or holds its last frame.
//
// Clip files (content/timelines/<name>.anim.json) or the scene's inline "states":
//   {"default": "null",
//    "states": {"null": {},
//               "tip_sun": {"loop": true, "duration": 1.2,
//                           "tracks": [{"path": "", "property": "position", "keys": [...]}]}}}
// Scene fields: "clips" (file path under the data folder), "states" (inline, added over the
// file's), "defaultState" (played at start), "speed", "unscaledTime".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/PropertyTrack.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace yl {

struct AnimatorState {
  std::string name;
  bool loop = false;
  float duration = 0;  // the last key's time unless given
  float speed = 1;
  std::vector<PropertyTrack> tracks;
};

struct AnimatorClips {
  std::map<std::string, AnimatorState> states;
  std::string defaultState;
  // {"states": {...}, "default": "..."}; false with `error` naming the fault.
  bool Read(const nlohmann::json& j, const std::string& source, std::string* error);
  static std::shared_ptr<const AnimatorClips> Load(const std::string& path);  // cached; null + log on failure
};

class Animator : public Component {
 public:
  // Starts a state; false (and a log line) for an unknown name, leaving the current state playing.
  bool Play(const std::string& state, float normalizedTime = 0);
  bool HasState(const std::string& state) const;
  const std::string& CurrentState() const { return current_ ? current_->name : empty_; }
  // Time over duration: 0.5 is halfway; loops keep counting (1.5 is halfway through the second).
  float NormalizedTime() const;
  float StateTime() const { return time_; }
  // The current one-shot state reached its end.
  bool IsComplete() const;
  bool IsPlaying(const std::string& state) const { return current_ && current_->name == state && !IsComplete(); }
  void AddState(AnimatorState s);
  void SetClips(const AnimatorClips& c);

  float speed = 1;
  bool unscaledTime = false;
  // A one-shot state ended (once), or a looping state finished a loop.
  Event<const std::string&> stateComplete;

  void ReadSettings(SettingsReader& r) override;
  void Start() override;
  void Update() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Advances by dt and applies (Update does this with the frame time).
  void Advance(float dt);
  // Applies the current state at its current time.
  void Evaluate();

 private:
  GameObject* Target(size_t i);
  std::map<std::string, AnimatorState> states_;
  std::string default_;
  const AnimatorState* current_ = nullptr;
  std::vector<Ref<GameObject>> targets_;
  std::vector<bool> missing_;
  float time_ = 0;
  bool completed_ = false;
  static inline const std::string empty_;
};

}  // namespace yl
