#pragma once
// Events wired in scene files: a list of steps run in the order bound. A step is
//   an action:  {"target": "door", "action": "SetActive", "args": ["false"]}
//               {"target": "bell", "component": "AudioSource", "action": "Play"}
//   a wait:     {"wait": 0.8}  (the rest of the list follows 0.8 s of game time later)
//   a registered kind, named by its key: {"tween": "moveY", "target": "bridge", "to": -15, ...}
// Any step may carry "when": "破" (or ["破", "坠"]): it runs only when the raise's first argument is
// one of them. A step of only "when" guards the rest of the list the same way. An action without fixed arguments receives the raise's own arguments as text; a
// fixed argument "$0".."$9" stands for the raise's argument of that index.
// A step may stop the rest of its list or hold it until it is done (see ActionFlow).
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace yl {

class SettingsReader;

struct BoundAction {
  Ref<GameObject> target;
  std::string component;  // empty: the object's components are asked in order
  std::string action;
  std::vector<std::string> args;
  float wait = -1;                // a wait step when >= 0
  std::vector<std::string> when;  // empty: always
  bool guard = false;             // a step of only "when": the rest runs when it holds
  std::string kind;               // a registered kind ("tween"); empty for actions and waits
  nlohmann::json params;          // the step as written, for registered kinds
};

// The list being run, as one of its steps sees it. A step may stop the rest of the list, or hold it
// and call the returned resume when it is done (once; later calls, or calls after the event's owner
// has gone, do nothing).
class ActionFlow {
 public:
  // The flow of the step running now; null outside a bound list (a driver call, code).
  static ActionFlow* Current();
  void Stop() { stopped_ = true; }
  std::function<void()> Hold();
  bool Stopped() const { return stopped_; }
  bool Held() const { return bool(resume_); }

 private:
  friend class BindableEvent;
  bool stopped_ = false;
  std::function<void()> resume_;  // set by the runner before each step
  bool heldNow_ = false;
};

class BindableEvent {
 public:
  // A step kind other than actions and waits, run with the step's resolved target (null when the
  // kind needs none) and the raise's arguments.
  struct Kind {
    bool needsTarget = true;
    // What is wrong with a step as written, for the load error; empty when it is fine.
    std::function<std::string(const nlohmann::json& step)> check;
    std::function<void(GameObject* target, const BoundAction& step, const std::vector<std::string>& args)> run;
  };
  static void RegisterKind(const std::string& key, Kind k);
  static const Kind* FindKind(const std::string& key);

  BindableEvent() = default;
  // A copy holds the same steps; waits pending on the original stay the original's.
  BindableEvent(const BindableEvent& o) : actions_(o.actions_) {}
  BindableEvent& operator=(const BindableEvent& o) {
    actions_ = o.actions_;
    return *this;
  }
  ~BindableEvent() { life_->alive = false; }

  // Reads the list under `key`; false when absent. Unresolved targets are logged by the reader.
  bool Read(const SettingsReader& r, const char* key);
  void Bind(BoundAction a) { actions_.push_back(std::move(a)); }
  // Code listeners run after the steps that do not wait.
  int AddListener(std::function<void(const std::vector<std::string>&)> fn);
  void RemoveListener(int id);
  void RemoveAllListeners();
  size_t Count() const { return actions_.size() + listeners_.size(); }
  void InvokeWith(const std::vector<std::string>& args) const;
  // Waits and held steps of earlier raises that have not finished yet.
  int Pending() const { return *pending_; }

 private:
  struct Run;
  static void Continue(const std::shared_ptr<Run>& run);
  std::vector<BoundAction> actions_;
  std::vector<std::pair<int, std::function<void(const std::vector<std::string>&)>>> listeners_;
  int nextId_ = 0;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};

// Zero to three typed arguments, turned into text for the bound actions.
template <typename... A>
class MyBindableEvent : public BindableEvent {
 public:
  void Invoke(const A&... a) const { InvokeWith({fmt::format("{}", a)...}); }
};

}  // namespace yl
