/*
 * Plays named clips of property keys on an object and the objects below it. Clips come from JSON,
 * either a cached file or the scene's own settings, and merge by name into one map of states. Play
 * picks a state, resets the clock and the per-track target caches and poses at once. From then on
 * Update hands the frame time to Advance, which moves the clock, applies the tracks through
 * Evaluate and only then tells listeners about a finished one-shot or loop.
 */
#include "engine/anim/Animator.h"

#include <fmt/format.h>

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace yl {

YL_REGISTER_COMPONENT(Animator);

using json = nlohmann::json;

// Stops at the first fault, with the states read before it already stored, so callers use the
// result only when this returns true.
bool AnimatorClips::Read(const json& j, const std::string& src, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = src + ": " + m;
    return false;
  };
  if (!j.is_object()) return fail("clips must be an object");
  const json* states = j.contains("states") ? &j["states"] : nullptr;
  if (states && !states->is_object()) return fail("\"states\" must map names to states");
  if (states)
    for (auto& [name, sj] : states->items()) {
      if (!sj.is_object()) return fail(fmt::format("state \"{}\" must be an object", name));
      AnimatorState st;
      st.name = name;
      st.loop = sj.value("loop", false);
      st.speed = sj.value("speed", 1.f);
      float end = 0;
      if (sj.contains("tracks")) {
        if (!sj["tracks"].is_array()) return fail(fmt::format("state \"{}\": \"tracks\" must be a list", name));
        for (size_t i = 0; i < sj["tracks"].size(); ++i) {
          PropertyTrack t;
          std::string e;
          if (!t.Read(sj["tracks"][i], fmt::format("state \"{}\" track {}", name, i + 1), &e)) return fail(e);
          end = std::max(end, t.EndTime());
          st.tracks.push_back(std::move(t));
        }
      }
      // A given duration can lengthen a state but not cut its keys off: with the last key at 1.2,
      // "duration" 1 gives 1.2 and 2 gives 2.
      st.duration = std::max(sj.value("duration", 0.f), end);
      this->states[name] = std::move(st);
    }
  if (j.contains("default")) {
    if (!j["default"].is_string()) return fail("\"default\" must be a state name");
    defaultState = j["default"].get<std::string>();
  }
  return true;
}

std::shared_ptr<const AnimatorClips> AnimatorClips::Load(const std::string& path) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<const AnimatorClips>> cache;
  std::string full = path.empty() || path[0] == '/' ? path : Files::Join(Paths::streamingAssets, path);
  // Held through reading and parsing, so two threads asking for one file do not both load it.
  // Failures are not cached, and a later call tries again.
  std::lock_guard lk(mu);
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  std::string why;
  auto text = Files::ReadText(full, &why);
  if (!text) {
    LogError("animator clips \"{}\" not found ({})", path, why);
    return nullptr;
  }
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    LogError("animator clips \"{}\": not valid JSON", path);
    return nullptr;
  }
  auto c = std::make_shared<AnimatorClips>();
  std::string err;
  if (!c->Read(j, path, &err)) {
    LogError("animator clips unreadable: {}", err);
    return nullptr;
  }
  cache[full] = c;
  return c;
}

void Animator::AddState(AnimatorState s) {
  std::string n = s.name;
  states_[n] = std::move(s);
}

void Animator::SetClips(const AnimatorClips& c) {
  // A state of the same name is replaced and the others stay, which is how inline states go over
  // the file's.
  for (auto& [n, s] : c.states) states_[n] = s;
  if (!c.defaultState.empty()) default_ = c.defaultState;
}

void Animator::ReadSettings(SettingsReader& r) {
  std::string file;
  if (r.Read("clips", file)) {
    if (auto c = AnimatorClips::Load(file)) SetClips(*c);
  }
  if (r.Has("states")) {
    AnimatorClips inline_;
    std::string err;
    r.Raw("states");  // checked below, with "default"
    r.Raw("default");
    if (inline_.Read(r.Json(), gameObject() ? gameObject()->name() : "Animator", &err))
      SetClips(inline_);
    else
      r.Error("states", err);
  }
  r.Read("defaultState", default_);
  r.Read("speed", speed);
  r.Read("unscaledTime", unscaledTime);
}

void Animator::Start() {
  if (!current_ && !default_.empty()) Play(default_);
}

bool Animator::HasState(const std::string& s) const { return states_.count(s) != 0; }

bool Animator::Play(const std::string& name, float normalizedTime) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    LogError("Animator on \"{}\" has no state \"{}\"", gameObject() ? gameObject()->name() : "?", name);
    return false;
  }
  // Points into states_; map nodes keep their address when more states are added.
  current_ = &it->second;
  // targets_ and missing_ run parallel to the state's tracks, so both are resized here before
  // Evaluate indexes them.
  targets_.assign(current_->tracks.size(), {});
  missing_.assign(current_->tracks.size(), false);
  time_ = normalizedTime * current_->duration;
  completed_ = false;
  Evaluate();
  return true;
}

float Animator::NormalizedTime() const {
  if (!current_) return 0;
  if (current_->duration <= 0) return 1;
  return time_ / current_->duration;
}

bool Animator::IsComplete() const {
  return current_ && !current_->loop && time_ >= current_->duration;
}

GameObject* Animator::Target(size_t i) {
  // Found targets are kept between frames; the path is searched again only when the reference
  // gives null.
  if (GameObject* g = targets_[i].Get()) return g;
  if (missing_[i] || !gameObject()) return nullptr;
  const std::string& path = current_->tracks[i].path;
  GameObject* g = nullptr;
  if (path.empty()) {
    g = gameObject();
  } else if (Transform* t = transform()->Find(path)) {
    g = t->gameObject();
  }
  if (!g) {
    missing_[i] = true;  // said once per Play
    LogError("Animator on \"{}\": no object \"{}\" below it", gameObject()->name(), path);
    return nullptr;
  }
  targets_[i] = g;
  return g;
}

void Animator::Evaluate() {
  if (!current_) return;
  float d = current_->duration;
  // With a duration of 1.2 and a clock at 1.5, a loop samples 0.3 and a one-shot holds 1.2. A
  // state without length samples 0, which also keeps fmod from a zero divisor.
  float t = d <= 0 ? 0 : current_->loop ? std::fmod(time_, d) : std::min(time_, d);
  for (size_t i = 0; i < current_->tracks.size(); ++i) current_->tracks[i].Apply(Target(i), t);
}

void Animator::Advance(float dt) {
  if (!current_) return;
  float before = time_;
  time_ += dt * speed * current_->speed;
  float d = current_->duration;
  Evaluate();
  if (!current_->loop) {
    if (!completed_ && time_ >= d) {
      // Set before the call, because a listener may call Play, which clears the flag for the new
      // state.
      completed_ = true;
      stateComplete(current_->name);
    }
  } else if (d > 0) {
    // Counts the loop ends crossed in this step: from 1.0 to 2.5 with a duration of 1.2 is 2 - 0,
    // so two calls. One step reports at most 8.
    long loops = long(std::floor(time_ / d)) - long(std::floor(std::max(before, 0.f) / d));
    // Copied because a listener may switch states, and the remaining calls must still name the
    // loop that finished.
    std::string n = current_->name;
    for (long i = 0; i < std::min(loops, 8L); ++i) stateComplete(n);
  }
}

void Animator::Update() { Advance(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

bool Animator::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Play" && !args.empty()) {
    Play(args[0]);
    return true;
  }
  return false;
}

}  // namespace yl
