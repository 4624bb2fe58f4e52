#pragma once
// Events wired in scene files: a list of actions, each a target object and an action name
// (optionally a component type and fixed arguments). Raising calls them in the order bound.
//   "onOpened": [{"target": "door", "action": "SetActive", "args": ["false"]},
//                {"target": "bell", "component": "AudioSource", "action": "Play"}]
// An action without fixed arguments receives the raise's own arguments as text.
#include <fmt/format.h>

#include <functional>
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
};

class BindableEvent {
 public:
  // Reads the list under `key`; false when absent. Unresolved targets are logged by the reader.
  bool Read(const SettingsReader& r, const char* key);
  void Bind(BoundAction a) { actions_.push_back(std::move(a)); }
  // Code listeners run after the bound actions.
  int AddListener(std::function<void(const std::vector<std::string>&)> fn);
  void RemoveListener(int id);
  void RemoveAllListeners();
  size_t Count() const { return actions_.size() + listeners_.size(); }
  void InvokeWith(const std::vector<std::string>& args) const;

 private:
  std::vector<BoundAction> actions_;
  std::vector<std::pair<int, std::function<void(const std::vector<std::string>&)>>> listeners_;
  int nextId_ = 0;
};

// Zero to three typed arguments, turned into text for the bound actions.
template <typename... A>
class MyBindableEvent : public BindableEvent {
 public:
  void Invoke(const A&... a) const { InvokeWith({fmt::format("{}", a)...}); }
};

}  // namespace yl
