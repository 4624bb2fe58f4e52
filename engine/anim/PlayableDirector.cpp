/*
 * Runs a timeline read from JSON against objects bound by name. Its work has two halves: Fire
 * handles what happens at a moment (signals, animation starts, sounds) for the span of time just
 * passed, and Evaluate sets what has a value at each time (properties and activation). Play begins
 * at 0 and Advance moves the clock, both calling Fire before Evaluate. Listeners run inside Fire
 * and may stop or pause the director, so state_ is checked again before evaluating. SetTime jumps
 * without firing signals or sounds.
 */
#include "engine/anim/PlayableDirector.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace yl {

YL_REGISTER_COMPONENT(PlayableDirector);

using json = nlohmann::json;

namespace {

// Gives a reference to the pointer so that SetAudio can assign through it. All directors share
// this one sink, and it is not owned here.
TimelineAudio*& AudioSink() {
  static TimelineAudio* a = nullptr;
  return a;
}

// An unknown word leaves w as it was, so a bad setting keeps the mode already in force.
bool ReadWrap(const std::string& s, WrapMode& w) {
  if (s == "none") w = WrapMode::None;
  else if (s == "hold") w = WrapMode::Hold;
  else if (s == "loop") w = WrapMode::Loop;
  else return false;
  return true;
}

// Gives the default for a value of the wrong type as well as a missing one, where json's own
// value() would throw on the wrong type.
float NumOr(const json& o, const char* k, float def) { return o.contains(k) && o[k].is_number() ? o[k].get<float>() : def; }

}  // namespace

// Fills the asset as it goes and stops at the first fault, so after false the asset is partly
// filled and must be dropped, as Load does.
bool TimelineAsset::Read(const json& j, const std::string& src, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = src + ": " + m;
    return false;
  };
  if (!j.is_object()) return fail("a timeline must be an object");
  name = src;
  float end = 0;
  if (j.contains("duration") && !j["duration"].is_number()) return fail("\"duration\" must be a number");
  duration = NumOr(j, "duration", 0);
  if (j.contains("wrapMode") && (!j["wrapMode"].is_string() || !ReadWrap(j["wrapMode"].get<std::string>(), wrap)))
    return fail("\"wrapMode\" must be \"none\", \"hold\" or \"loop\"");
  if (!j.contains("tracks") || !j["tracks"].is_array()) return fail("a timeline needs a list of \"tracks\"");
  for (size_t i = 0; i < j["tracks"].size(); ++i) {
    const json& tj = j["tracks"][i];
    std::string w = fmt::format("track {}", i + 1);
    if (!tj.is_object() || !tj.contains("type") || !tj["type"].is_string()) return fail(w + " needs a \"type\"");
    TimelineTrack t;
    std::string type = tj["type"].get<std::string>();
    if (tj.contains("target")) {
      if (!tj["target"].is_string()) return fail(w + ": \"target\" must be a binding name");
      t.target = tj["target"].get<std::string>();
    }
    if (type != "signal" && t.target.empty()) return fail(w + " needs a \"target\"");
    // Returns a pointer into the parsed JSON, or null when the key is missing or is not a list.
    auto clips = [&](const char* key) -> const json* {
      if (!tj.contains(key) || !tj[key].is_array()) return nullptr;
      return &tj[key];
    };
    if (type == "activation" || type == "animation" || type == "audio") {
      t.type = type == "activation" ? TimelineTrack::Type::Activation
               : type == "animation" ? TimelineTrack::Type::Animation
                                     : TimelineTrack::Type::Audio;
      const json* cs = clips("clips");
      if (!cs) return fail(w + " needs a list of \"clips\"");
      for (size_t k = 0; k < cs->size(); ++k) {
        const json& c = (*cs)[k];
        std::string cw = fmt::format("{} clip {}", w, k + 1);
        if (!c.is_object() || !c.contains("start") || !c["start"].is_number()) return fail(cw + " needs a \"start\"");
        TimelineClip clip;
        clip.start = c["start"].get<float>();
        if (clip.start < 0) return fail(cw + ": start is negative");
        if (t.type == TimelineTrack::Type::Activation) {
          if (!c.contains("end") || !c["end"].is_number()) return fail(cw + " needs an \"end\"");
          clip.end = c["end"].get<float>();
          if (clip.end < clip.start) return fail(cw + ": ends before it starts");
        } else if (t.type == TimelineTrack::Type::Animation) {
          if (!c.contains("animation") || !c["animation"].is_string()) return fail(cw + " needs an \"animation\"");
          clip.animation = c["animation"].get<std::string>();
          clip.loop = c.value("loop", false);
          clip.track = int(NumOr(c, "track", 0));
          clip.mix = NumOr(c, "mix", -1);
          // The file gives no length for animations or sounds, so they stretch the timeline only
          // to their start. With a last sound at 4 s and no "duration", the timeline ends at 4 s.
          clip.end = clip.start;
        } else {
          if (!c.contains("clip") || !c["clip"].is_string()) return fail(cw + " needs a \"clip\"");
          clip.clip = c["clip"].get<std::string>();
          clip.volume = NumOr(c, "volume", 1);
          clip.end = clip.start;
        }
        end = std::max(end, clip.end);
        t.clips.push_back(clip);
      }
      // SetTime relies on this order to find the clip running at a time. The sort is stable, so of
      // two clips with the same start the one listed later wins there.
      std::stable_sort(t.clips.begin(), t.clips.end(), [](auto& a, auto& b) { return a.start < b.start; });
    } else if (type == "signal") {
      t.type = TimelineTrack::Type::Signal;
      const json* ss = clips("signals");
      if (!ss) return fail(w + " needs a list of \"signals\"");
      for (size_t k = 0; k < ss->size(); ++k) {
        const json& s = (*ss)[k];
        if (!s.is_object() || !s.contains("time") || !s["time"].is_number() || !s.contains("name") ||
            !s["name"].is_string())
          return fail(fmt::format("{} signal {} needs a \"time\" and a \"name\"", w, k + 1));
        t.signals.push_back({s["time"].get<float>(), s["name"].get<std::string>()});
        end = std::max(end, t.signals.back().time);
      }
      std::stable_sort(t.signals.begin(), t.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
    } else if (type == "property" || type == "transform" || type == "alpha" || type == "color") {
      t.type = TimelineTrack::Type::Property;
      // "alpha" and "color" tracks are shorthand for a property track of that name, so the missing
      // "property" is filled in on a copy. "transform" covers several properties and has to name
      // one.
      json copy = tj;
      if (!copy.contains("property")) {
        if (type == "transform") return fail(w + ": a transform track needs a \"property\" (position, rotation, scale)");
        copy["property"] = type;
      }
      std::string e;
      if (!t.property.Read(copy, w, &e)) return fail(e);
      end = std::max(end, t.property.EndTime());
    } else {
      return fail(fmt::format("{}: unknown type \"{}\" (activation, property, animation, audio, signal)", w, type));
    }
    tracks.push_back(std::move(t));
  }
  // The timeline is never shorter than its content: "duration" 3 with an activation clip ending at
  // 5 gives 5.
  duration = std::max(duration, end);
  return true;
}

std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& p) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<const TimelineAsset>> cache;
  std::string rel = p;
  // A bare name such as intro becomes timelines/intro.json; anything with a slash or a dot is
  // taken as a path.
  if (rel.find('/') == std::string::npos && rel.find('.') == std::string::npos) rel = "timelines/" + rel + ".json";
  std::string full = !rel.empty() && rel[0] == '/' ? rel : Files::Join(Paths::streamingAssets, rel);
  // Held through the load so that a file is parsed once even when two threads ask for it. Only
  // successes are stored, so a failed load is tried again on the next call.
  std::lock_guard lk(mu);
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  std::string why;
  auto text = Files::ReadText(full, &why);
  if (!text) {
    LogError("timeline \"{}\" not found ({})", p, why);
    return nullptr;
  }
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    LogError("timeline \"{}\": not valid JSON", p);
    return nullptr;
  }
  auto a = std::make_shared<TimelineAsset>();
  std::string err;
  if (!a->Read(j, p, &err)) {
    LogError("timeline unreadable: {}", err);
    return nullptr;
  }
  cache[full] = a;
  return a;
}

void PlayableDirector::SetAudio(TimelineAudio* a) { AudioSink() = a; }

void PlayableDirector::SetAsset(std::shared_ptr<const TimelineAsset> a) {
  asset_ = std::move(a);
  // A wrap mode set in the scene outranks the timeline's own.
  if (asset_ && !wrapSet_) wrapMode = asset_->wrap;
}

GameObject* PlayableDirector::Binding(const std::string& name) const {
  // An explicit binding is final: if its object is gone the result is null, with no search by
  // name.
  if (auto it = bindings_.find(name); it != bindings_.end()) return it->second.Get();
  return World::Get().Find(name, true);
}

void PlayableDirector::ReadSettings(SettingsReader& r) {
  std::string wrap;
  // Read before the timeline, because SetAsset looks at wrapSet_ to decide whether the asset's
  // mode may apply.
  if (r.Read("wrapMode", wrap)) {
    if (ReadWrap(wrap, wrapMode)) wrapSet_ = true;
    else LogError("PlayableDirector: wrapMode \"{}\" is not none, hold or loop", wrap);
  }
  std::string tl;
  if (r.Read("timeline", tl)) SetAsset(TimelineAsset::Load(tl));
  r.Read("playOnAwake", playOnAwake);
  r.Read("unscaledTime", unscaledTime);
  if (r.Has("bindings") && r.Json()["bindings"].is_object()) {
    SettingsReader b = r.Sub("bindings");
    for (auto& [name, v] : r.Json()["bindings"].items()) {
      Ref<GameObject> go;
      // A reference that cannot be read is not stored, which leaves Binding to search the world
      // for the name.
      if (b.ReadRef(name.c_str(), go)) bindings_[name] = go;
    }
  }
}

void PlayableDirector::Start() {
  if (playOnAwake && state_ == State::Stopped) Play();
}

// Continues from the same time when paused, does nothing when already playing, and starts from 0
// when stopped.
void PlayableDirector::Play() {
  if (!asset_) {
    LogError("PlayableDirector on \"{}\" has no timeline to play", gameObject() ? gameObject()->name() : "?");
    return;
  }
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  time_ = 0;
  // Inclusive, so that items at exactly 0 fire. The spans in Advance leave out their start and do
  // not fire them a second time.
  Fire(0, 0, true);
  if (state_ == State::Playing) Evaluate(0);
  fresh_ = false;
}

// The state is reset before the event goes out, so a listener may call Play again at once. Objects
// keep the values the timeline last gave them.
void PlayableDirector::Stop() {
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  time_ = 0;
  fresh_ = true;
  stopped();
}

void PlayableDirector::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void PlayableDirector::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void PlayableDirector::SetTime(double t) {
  if (!asset_) return;
  // Read keeps the duration at 0 or above, as clamp needs its lower bound not to exceed the upper
  // one.
  time_ = std::clamp(t, 0.0, double(asset_->duration));
  Evaluate(time_);
  // Animation tracks show the clip that would be running by now, as far into it as it would be.
  for (auto& tr : asset_->tracks) {
    if (tr.type != TimelineTrack::Type::Animation) continue;
    const TimelineClip* last = nullptr;
    // Clips are sorted by start, so the last match is the latest one begun. With starts at 0, 2
    // and 5 and a time of 3.5, the clip at 2 is started 1.5 s in.
    for (auto& c : tr.clips)
      if (c.start <= time_) last = &c;
    if (last)
      if (GameObject* go = Binding(tr.target)) StartAnimation(go, *last, float(time_ - last->start));
  }
  fresh_ = false;
}

void PlayableDirector::Update() { Advance(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

void PlayableDirector::Advance(double dt) {
  if (state_ != State::Playing || !asset_) return;
  double d = asset_->duration;
  double prev = time_;
  time_ += dt;
  if (time_ < d) {
    Fire(prev, time_, false);
    if (state_ == State::Playing) Evaluate(time_);
    return;
  }
  switch (wrapMode) {
    case WrapMode::Loop:
      if (d > 0) {
        for (int guard = 0; time_ >= d && guard < 16 && state_ == State::Playing; ++guard) {
          // Finishes the round, then opens the next one from 0 inclusive. With a length of 2, a
          // step from 1.5 to 2.5 fires what lies after 1.5 up to 2, then 0 to 0.5.
          Fire(prev, d, false);
          time_ -= d;
          prev = 0;
          Fire(0, time_, true);
        }
        // Time still left after 16 rounds is folded into one round without firing anything for it.
        if (time_ >= d) time_ = std::fmod(time_, d);
        if (state_ == State::Playing) Evaluate(time_);
        return;
      }
      // A loop of zero length has no rounds to repeat and ends as None does.
      [[fallthrough]];
    case WrapMode::None:
      // The last items fire and the end pose is applied before Stop, which sets the clock back to
      // 0 and tells the listeners.
      Fire(prev, d, false);
      if (state_ != State::Playing) return;
      Evaluate(d);
      Stop();
      return;
    case WrapMode::Hold:
      // The state stays Playing while the end is held. On later frames the span runs from d to d
      // without its start, so nothing fires twice, and stopped is not raised from here.
      time_ = d;
      Fire(prev, d, false);
      if (state_ == State::Playing) Evaluate(d);
      return;
  }
}

void PlayableDirector::Evaluate(double t) {
  for (auto& tr : asset_->tracks) {
    if (tr.type == TimelineTrack::Type::Property) {
      tr.property.Apply(Binding(tr.target), float(t));
    } else if (tr.type == TimelineTrack::Type::Activation) {
      GameObject* go = Binding(tr.target);
      if (!go) continue;
      bool on = false;
      // The end is exclusive: a clip from 1 to 3 is on at 1 and off at 3, while clips 1 to 3 and 3
      // to 5 stay on across the seam. Outside every clip the object is off.
      for (auto& c : tr.clips) on = on || (t >= c.start && t < c.end);
      // Touches the object only on a change, not on each frame.
      if (go->activeSelf() != on) go->SetActive(on);
    }
  }
}

void PlayableDirector::StartAnimation(GameObject* go, const TimelineClip& c, float into) {
  auto sa = go->GetComponent<SkeletonAnimation>();
  if (!sa || !sa->state()) {
    LogError("timeline: \"{}\" has no puppet to play \"{}\" on", go->name(), c.animation);
    return;
  }
  auto e = sa->state()->SetAnimation(c.track, c.animation, c.loop, c.mix);
  // SetAnimation gives null for an unknown name. A new entry begins at 0, so only a jump into the
  // middle of a clip has to move its time.
  if (e && into > 0) e->SetTrackTime(into);
}

// Collects what falls in the span from all tracks before running any of it, so that items run in
// time order and not track by track.
void PlayableDirector::Fire(double from, double to, bool inclusive) {
  struct Item {
    double time;
    const TimelineTrack* track;
    size_t index;
  };
  std::vector<Item> due;
  // Leaving out the start keeps neighbouring frames from sharing an item: for frames ending at 1.0
  // and 1.1, a signal at 1.0 belongs to the first alone.
  auto in = [&](double t) { return (t > from || (inclusive && t >= from)) && t <= to; };
  for (auto& tr : asset_->tracks) {
    if (tr.type == TimelineTrack::Type::Signal) {
      for (size_t i = 0; i < tr.signals.size(); ++i)
        if (in(tr.signals[i].time)) due.push_back({tr.signals[i].time, &tr, i});
    } else if (tr.type == TimelineTrack::Type::Animation || tr.type == TimelineTrack::Type::Audio) {
      for (size_t i = 0; i < tr.clips.size(); ++i)
        if (in(tr.clips[i].start)) due.push_back({tr.clips[i].start, &tr, i});
    }
  }
  // Stable, so items due at the same time run in the order of their tracks.
  std::stable_sort(due.begin(), due.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
  // Held in a local so it can still be asked once a listener has destroyed the director. That is
  // why alive is tested before state_, a member.
  auto life = Life();
  for (auto& it : due) {
    if (!life->alive || state_ != State::Playing) return;  // a listener stopped or destroyed us
    const TimelineTrack& tr = *it.track;
    if (tr.type == TimelineTrack::Type::Signal) {
      signal(tr.signals[it.index].name);
      continue;
    }
    GameObject* go = Binding(tr.target);
    if (!go) {
      LogError("timeline \"{}\": nothing bound to \"{}\"", asset_->name, tr.target);
      continue;
    }
    const TimelineClip& c = tr.clips[it.index];
    if (tr.type == TimelineTrack::Type::Animation) {
      StartAnimation(go, c, 0);
    } else if (AudioSink()) {
      // The shared sink comes first; without one the target itself is asked to play the clip, with
      // the volume passed as text.
      AudioSink()->PlayClip(go, c.clip, c.volume);
    } else if (!go->InvokeAction("PlayClip", {c.clip, fmt::format("{}", c.volume)})) {
      LogWarn("timeline \"{}\": \"{}\" cannot play sound \"{}\"", asset_->name, go->name(), c.clip);
    }
  }
}

bool PlayableDirector::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Play") return Play(), true;
  if (action == "Stop") return Stop(), true;
  if (action == "Pause") return Pause(), true;
  if (action == "Resume") return Resume(), true;
  return false;
}

}  // namespace yl
