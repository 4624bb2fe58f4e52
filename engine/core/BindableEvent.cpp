#include "engine/core/BindableEvent.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace yl {

bool BindableEvent::Read(const SettingsReader& r, const char* key) {
  if (!r.Has(key) || !r.Raw(key).is_array()) return false;
  actions_.clear();
  for (auto& a : r.Raw(key)) {
    if (!a.is_object() || !a.contains("action") || !a["action"].is_string()) {
      r.Error(key, "every entry needs an \"action\"");
      continue;
    }
    BoundAction b;
    if (a.contains("target")) b.target = r.Resolve<GameObject>(a["target"]);
    if (!b.target) {
      r.Error(key, "target of action \"" + a["action"].get<std::string>() + "\" does not resolve");
      continue;
    }
    b.action = a["action"].get<std::string>();
    if (a.contains("component") && a["component"].is_string()) b.component = a["component"].get<std::string>();
    if (a.contains("args") && a["args"].is_array())
      for (auto& x : a["args"]) b.args.push_back(x.is_string() ? x.get<std::string>() : x.dump());
    actions_.push_back(std::move(b));
  }
  return true;
}

int BindableEvent::AddListener(std::function<void(const std::vector<std::string>&)> fn) {
  listeners_.emplace_back(++nextId_, std::move(fn));
  return nextId_;
}

void BindableEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void BindableEvent::RemoveAllListeners() { listeners_.clear(); }

void BindableEvent::InvokeWith(const std::vector<std::string>& args) const {
  auto actions = actions_;  // an action may rewire the event
  for (auto& a : actions) {
    GameObject* go = a.target.Get();
    if (!go) continue;  // destroyed since it was wired
    const auto& use = a.args.empty() ? args : a.args;
    if (a.component.empty()) {
      go->InvokeAction(a.action, use);
      continue;
    }
    bool done = false;
    for (auto& c : go->components())
      if (c->IsAlive() && c->TypeName() == a.component && c->InvokeAction(a.action, use)) { done = true; break; }
    if (!done) LogWarn("{}: {} has no action \"{}\"", go->name(), a.component, a.action);
  }
  auto ls = listeners_;
  for (auto& [id, fn] : ls) fn(args);
}

}  // namespace yl
