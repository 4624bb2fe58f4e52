/*
 * Turns JSON step lists into BoundActions and plays them when an event is raised. Read checks and
 * stores the steps, InvokeWith copies them into a Run, and Continue walks that Run until it ends,
 * waits or is held; a timer or the resume function then calls Continue again from the next step.
 * The registered kinds and the pointer to the running step's flow are shared by all events. A kind
 * has to be registered before Read meets its key, or the entry is rejected.
 */
#include "engine/core/BindableEvent.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"

namespace yl {

namespace {
// Built on first call, so a registration made during another file's static initialisation finds it
// ready.
std::map<std::string, BindableEvent::Kind>& Kinds() {
  static std::map<std::string, BindableEvent::Kind> k;
  return k;
}
ActionFlow* g_current = nullptr;

std::string KindNames() {
  std::string s;
  for (auto& [k, _] : Kinds()) s += (s.empty() ? "" : ", ") + k;
  return s;
}

// The first key of `step` that is not one of `known`, or "".
std::string StrayKey(const nlohmann::json& step, std::initializer_list<const char*> known) {
  for (auto& [k, _] : step.items()) {
    bool ok = k == "when";
    for (const char* n : known) ok = ok || k == n;
    if (!ok) return k;
  }
  return {};
}

std::string AsText(const nlohmann::json& x) { return x.is_string() ? x.get<std::string>() : x.dump(); }

// "$0".."$9" name the raise's arguments.
std::vector<std::string> Substitute(const std::vector<std::string>& fixed, const std::vector<std::string>& raised) {
  std::vector<std::string> out = fixed;
  for (auto& a : out)
    if (a.size() == 2 && a[0] == '$' && a[1] >= '0' && a[1] <= '9') {
      // With {"a", "b"} raised, "$1" becomes "b" and "$2" becomes empty text; "$10" has three
      // characters and stays as written.
      size_t i = size_t(a[1] - '0');
      a = i < raised.size() ? raised[i] : std::string();
    }
  return out;
}

// A raise without arguments fails a step that has a "when", since there is nothing to compare.
bool WhenHolds(const BoundAction& s, const std::vector<std::string>& args) {
  if (s.when.empty()) return true;
  if (args.empty()) return false;
  for (auto& w : s.when)
    if (w == args[0]) return true;
  return false;
}

void RunAction(const BoundAction& a, const std::vector<std::string>& raised) {
  GameObject* go = a.target.Get();
  if (!go) return;  // destroyed since it was wired
  const auto use = a.args.empty() ? raised : Substitute(a.args, raised);
  if (a.component.empty()) {
    go->InvokeAction(a.action, use);
    return;
  }
  // A component that returns false does not end the search: another of the same type is asked
  // before the warning.
  for (auto& c : go->components())
    if (c->IsAlive() && c->TypeName() == a.component && c->InvokeAction(a.action, use)) return;
  LogWarn("{}: {} has no action \"{}\"", go->name(), a.component, a.action);
}
}  // namespace

ActionFlow* ActionFlow::Current() { return g_current; }

// The caller gets a copy of resume_ because the flow is a local of Continue and is gone once the
// step returns.
std::function<void()> ActionFlow::Hold() {
  heldNow_ = true;
  return resume_;
}

void BindableEvent::RegisterKind(const std::string& key, Kind k) { Kinds()[key] = std::move(k); }

const BindableEvent::Kind* BindableEvent::FindKind(const std::string& key) {
  auto it = Kinds().find(key);
  return it == Kinds().end() ? nullptr : &it->second;
}

// A rejected entry is reported and left out while the others are kept, so true means the list was
// found, not that its steps were all accepted. When the value is not an array, the earlier steps
// stay.
bool BindableEvent::Read(const SettingsReader& r, const char* key) {
  if (!r.Has(key) || !r.Raw(key).is_array()) return false;
  actions_.clear();
  for (auto& a : r.Raw(key)) {
    if (!a.is_object()) {
      r.Error(key, "every entry is an object");
      continue;
    }
    BoundAction b;
    if (a.contains("when")) {
      const auto& w = a["when"];
      if (w.is_array())
        for (auto& x : w) b.when.push_back(AsText(x));
      else b.when.push_back(AsText(w));
    }
    std::string what;
    bool needsTarget = true;
    if (a.size() == 1 && !b.when.empty()) {
      b.guard = true;
      actions_.push_back(std::move(b));
      continue;
    }
    if (a.contains("action") && a["action"].is_string()) {
      what = b.action = a["action"].get<std::string>();
      if (std::string k = StrayKey(a, {"target", "component", "action", "args"}); !k.empty()) {
        r.Error(key, fmt::format("action \"{}\" has an unknown key \"{}\"", what, k));
        continue;
      }
    } else if (a.contains("wait")) {
      if (!a["wait"].is_number() || a["wait"].get<double>() < 0) {
        r.Error(key, "\"wait\" takes seconds (0 or more)");
        continue;
      }
      if (std::string k = StrayKey(a, {"wait"}); !k.empty()) {
        r.Error(key, fmt::format("a wait has an unknown key \"{}\"", k));
        continue;
      }
      b.wait = a["wait"].get<float>();
      actions_.push_back(std::move(b));
      continue;
    } else {
      // Kinds are tried in key order, so an entry holding two registered keys becomes the one that
      // sorts first.
      for (auto& [k, kind] : Kinds())
        if (a.contains(k)) {
          b.kind = k;
          needsTarget = kind.needsTarget;
          break;
        }
      if (b.kind.empty()) {
        r.Error(key, fmt::format("every entry needs an \"action\", a \"wait\" or one of: {}", KindNames()));
        continue;
      }
      what = b.kind + " " + AsText(a[b.kind]);
      if (const Kind* k = FindKind(b.kind); k && k->check)
        if (std::string why = k->check(a); !why.empty()) {
          r.Error(key, fmt::format("{}: {}", what, why));
          continue;
        }
      // A kind's run receives only the BoundAction, so the whole entry travels with it.
      b.params = a;
    }
    if (a.contains("target")) b.target = r.Resolve<GameObject>(a["target"]);
    if (needsTarget && !b.target) {
      r.Error(key, fmt::format("target of action \"{}\" does not resolve", what));
      continue;
    }
    if (a.contains("component") && a["component"].is_string()) b.component = a["component"].get<std::string>();
    if (a.contains("args") && a["args"].is_array())
      for (auto& x : a["args"]) b.args.push_back(AsText(x));
    actions_.push_back(std::move(b));
  }
  return true;
}

int BindableEvent::AddListener(std::function<void(const std::vector<std::string>&)> fn) {
  // Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer
  // listener.
  listeners_.emplace_back(++nextId_, std::move(fn));
  return nextId_;
}

void BindableEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void BindableEvent::RemoveAllListeners() { listeners_.clear(); }

// One raise working through its list; it outlives the raise while it waits.
struct BindableEvent::Run {
  std::vector<BoundAction> steps;  // a copy: an action may rewire the event
  std::vector<std::string> args;
  size_t next = 0;
  std::weak_ptr<LifeToken> life;
  // Shared with the event, so a timer that fires after the event is destroyed still has a counter
  // to lower.
  std::shared_ptr<int> pending;
  bool Alive() const {
    auto l = life.lock();
    return l && l->alive;
  }
};

void BindableEvent::Continue(const std::shared_ptr<Run>& run) {
  while (run->next < run->steps.size()) {
    // The index moves on before the step runs, so a later Continue starts at the following step.
    const BoundAction& s = run->steps[run->next++];
    if (!WhenHolds(s, run->args)) {
      // A failed guard ends the run; another step whose "when" fails is only skipped.
      if (s.guard) return;
      continue;
    }
    if (s.guard) continue;
    if (s.wait >= 0) {
      ++*run->pending;
      Timer::Register(s.wait, [run] {
        --*run->pending;
        if (run->Alive()) Continue(run);
      });
      return;
    }
    // The step may hold the list; its resume may come at once (during the step) or later.
    struct Hold {
      bool inStep = true, resumedInStep = false, done = false;
    };
    auto hold = std::make_shared<Hold>();
    ActionFlow flow;
    flow.resume_ = [run, hold] {
      if (hold->done) return;
      hold->done = true;
      // Resumed before the step returned: the loop below simply goes on, without a nested
      // Continue, and pending was not raised yet.
      if (hold->inStep) {
        hold->resumedInStep = true;
        return;
      }
      --*run->pending;
      if (run->Alive()) Continue(run);
    };
    // A step may raise another event, whose steps set g_current too; the outer flow has to come
    // back afterwards.
    ActionFlow* outer = g_current;
    g_current = &flow;
    if (!s.kind.empty()) {
      if (const Kind* k = FindKind(s.kind)) {
        GameObject* target = s.target.Get();
        if (target || !k->needsTarget) k->run(target, s, run->args);
      }
    } else {
      RunAction(s, run->args);
    }
    g_current = outer;
    hold->inStep = false;
    // Stop wins over Hold. Setting done makes a resume kept by the step do nothing, so pending is
    // not lowered without having been raised.
    if (flow.stopped_) {
      hold->done = true;
      return;
    }
    if (flow.heldNow_ && !hold->resumedInStep) {
      ++*run->pending;
      return;
    }
  }
}

void BindableEvent::InvokeWith(const std::vector<std::string>& args) const {
  if (!actions_.empty()) {
    auto run = std::make_shared<Run>();
    run->steps = actions_;
    run->args = args;
    run->life = life_;
    run->pending = pending_;
    Continue(run);
  }
  // Iterates a copy, so listeners may add or remove listeners; one removed during this raise is
  // still called in it.
  auto ls = listeners_;
  for (auto& [id, fn] : ls) fn(args);
}

}  // namespace yl
