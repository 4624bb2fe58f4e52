/*
 * Adds the step kind "tween" to scene-wired lists. A step's JSON goes through CheckSceneTween,
 * which reports the first fault it finds, and is run later by RunStep. RunStep handles destruction
 * with a timer and leaves the other verbs to StartSceneTween, which builds the tweens and gives
 * them their shared delay, easing and relative mode. StartSceneTween reads values without testing
 * their shape, so a step must have passed the check first. A step that awaits holds the running
 * list and lets it go on from a callback.
 */
#include "game/chapters/kit/SceneTweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/BindableEvent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/fx/RendererGroups.h"

namespace kit {

// An absent key is no error and leaves the caller's default easing in place.
void ReadEase(const yl::SettingsReader& r, const char* key, yl::Ease& e, const std::string& owner) {
  if (!r.Has(key)) return;
  const auto& v = r.Raw(key);
  if (!v.is_string() || !yl::EaseByName(v.get<std::string>(), e))
    r.Error(key, "not an easing name (" + owner + ")");
}

// The offset follows sin(u * vibrato * pi) * (1 - u), so `vibrato` counts half swings. With 10, u
// = 0.05 gives 0.95 of the punch, and u = 0.15 gives -0.85, times `elasticity`. At u = 1 the
// second factor is zero, which puts the object back on its start exactly. The start is read when
// the tween is made, not when a delay has passed.
yl::TweenPtr PunchPosition(yl::Transform* t, yl::Vec3 punch, float duration, int vibrato, float elasticity) {
  yl::Ref<yl::Transform> ref(t);
  yl::Vec3 base = t->position();
  auto tw = yl::Tweens::Float(0, 1, duration, [ref, base, punch, vibrato, elasticity](float u) {
    if (!ref) return;
    float swing = std::sin(u * float(vibrato) * std::numbers::pi_v<float>);
    if (swing < 0) swing *= elasticity;
    float k = swing * (1 - u);
    ref->SetPosition({base.x + punch.x * k, base.y + punch.y * k, base.z + punch.z * k});
  });
  // The swing and its decay are already in the callback, which expects u to run evenly.
  tw->SetEase(yl::Ease::Linear)->SetTarget(t);
  return tw;
}

namespace {

enum class Verb { Move, LocalMove, MoveX, MoveY, Rotate, Scale, Fade, Punch, Destroy };
// Serves both the lookup and the list of names in the error text. A new verb needs a row here, a
// case in StartSceneTween, and one in ValueOf unless it takes either shape.
constexpr std::pair<const char*, Verb> kVerbs[] = {
    {"move", Verb::Move},     {"localMove", Verb::LocalMove}, {"moveX", Verb::MoveX},
    {"moveY", Verb::MoveY},   {"rotate", Verb::Rotate},       {"scale", Verb::Scale},
    {"fade", Verb::Fade},     {"punch", Verb::Punch},         {"destroy", Verb::Destroy},
};

// Leaves `out` unset when it returns false, so callers must return before they use it.
bool FindVerb(const nlohmann::json& step, Verb& out) {
  if (!step.contains("tween") || !step["tween"].is_string()) return false;
  auto name = step["tween"].get<std::string>();
  for (auto& [n, v] : kVerbs)
    if (name == n) {
      out = v;
      return true;
    }
  return false;
}

bool IsVector(const nlohmann::json& v) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
  for (auto& x : v)
    if (!x.is_number()) return false;
  return true;
}

// What the verb takes as its end ("to") or change ("by"): a number, a vector, or either.
enum class Value { Number, Vector, Either };
// Rotate and scale fall to the default. Destroy would too, but the check returns before it asks
// for a destroy step's value.
Value ValueOf(Verb v) {
  switch (v) {
    case Verb::MoveX:
    case Verb::MoveY:
    case Verb::Fade: return Value::Number;
    case Verb::Move:
    case Verb::LocalMove:
    case Verb::Punch: return Value::Vector;
    default: return Value::Either;
  }
}

bool Fits(const nlohmann::json& v, Value kind) {
  if (kind == Value::Number) return v.is_number();
  if (kind == Value::Vector) return IsVector(v);
  return v.is_number() || IsVector(v);
}

// A two-number array takes its z from `keep`: [3, 4] with keep.z = 7 gives (3, 4, 7). Callers pass
// the present position for "to" and zero for "by", so an unnamed depth stays as it is either way.
yl::Vec3 VectorOf(const nlohmann::json& v, yl::Vec3 keep) {
  if (v.is_number()) return {v.get<float>(), v.get<float>(), keep.z};
  return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : keep.z};
}

// Each call draws anew from a [min, max] range, so call it once per tween and keep the result.
float Duration(const nlohmann::json& step) {
  if (!step.contains("duration")) return 0;
  const auto& d = step["duration"];
  if (d.is_array()) return yl::Random::Range(d[0].get<float>(), d[1].get<float>());
  return d.get<float>();
}

}  // namespace

std::string CheckSceneTween(const nlohmann::json& step) {
  Verb verb;
  // An unlisted key is reported, so a misspelt "durration" does not pass unnoticed. A new option
  // has to be added to this list as well.
  for (auto& [k, _] : step.items()) {
    static const char* kKnown[] = {"tween", "target", "to", "by", "duration", "delay", "ease", "vibrato",
                                   "elasticity", "destroyAfter", "await", "when"};
    if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* n) { return k == n; }) == std::end(kKnown))
      return "unknown key \"" + k + "\"";
  }
  if (!FindVerb(step, verb)) {
    std::string names;
    for (auto& [n, _] : kVerbs) names += (names.empty() ? "" : ", ") + std::string(n);
    return "unknown tween (one of: " + names + ")";
  }
  for (const char* k : {"delay"})
    if (step.contains(k) && (!step[k].is_number() || step[k].get<float>() < 0)) return std::string(k) + " takes seconds";
  if (step.contains("duration")) {
    const auto& d = step["duration"];
    bool range = d.is_array() && d.size() == 2 && d[0].is_number() && d[1].is_number();
    if (!(d.is_number() && d.get<float>() >= 0) && !range) return "duration takes seconds or [min, max]";
  } else if (verb != Verb::Destroy) {
    return "needs a duration";
  }
  if (step.contains("ease")) {
    yl::Ease e;
    if (!step["ease"].is_string() || !yl::EaseByName(step["ease"].get<std::string>(), e)) return "unknown ease";
  }
  // A destroy step has no end value, so the tests below would wrongly refuse it.
  if (verb == Verb::Destroy) return {};
  bool to = step.contains("to"), by = step.contains("by");
  if (verb == Verb::Punch && !by) return "punch needs \"by\"";
  if (verb == Verb::Fade && !to) return "fade needs \"to\"";
  // Equal flags mean both keys or neither. Punch and fade are tested first to give a more exact
  // message, and this line still refuses them when they carry both.
  if (to == by) return "needs one of \"to\" or \"by\"";
  if (!Fits(step[to ? "to" : "by"], ValueOf(verb))) return std::string("\"") + (to ? "to" : "by") + "\" has the wrong shape";
  for (const char* k : {"vibrato", "elasticity"})
    if (step.contains(k) && !step[k].is_number()) return std::string(k) + " takes a number";
  return {};
}

// Expects a step that passed CheckSceneTween. The result is empty for a null target, an unknown
// verb, a destroy step, or a fade that finds nothing to fade, so callers must allow for no tweens.
std::vector<yl::TweenPtr> StartSceneTween(yl::GameObject* target, const nlohmann::json& step) {
  std::vector<yl::TweenPtr> out;
  Verb verb;
  if (!target || !FindVerb(step, verb)) return out;
  yl::Transform* t = target->transform();
  float delay = step.value("delay", 0.f);
  if (verb == Verb::Destroy) return out;  // a timer, started by the step
  bool rel = step.contains("by");
  const nlohmann::json& v = step[rel ? "by" : "to"];
  float dur = Duration(step);
  switch (verb) {
    case Verb::Move: out.push_back(yl::Tweens::Move(t, VectorOf(v, rel ? yl::Vec3{} : t->position()), dur)); break;
    case Verb::LocalMove:
      out.push_back(yl::Tweens::LocalMove(t, VectorOf(v, rel ? yl::Vec3{} : t->localPosition()), dur));
      break;
    case Verb::MoveX: out.push_back(yl::Tweens::MoveX(t, v.get<float>(), dur)); break;
    case Verb::MoveY: out.push_back(yl::Tweens::MoveY(t, v.get<float>(), dur)); break;
    case Verb::Rotate: {
      yl::Vec3 now = t->eulerAngles();
      // A bare number turns about z. For "to" the present x and y angles are passed along to keep
      // them; for "by" they are zero, because the value is added to the present angles.
      yl::Vec3 e = v.is_number() ? yl::Vec3{rel ? 0 : now.x, rel ? 0 : now.y, v.get<float>()} : VectorOf(v, {});
      out.push_back(yl::Tweens::Rotate(t, e, dur));
      break;
    }
    case Verb::Scale: {
      // A bare number sizes x and y alike. The depth scale is passed unchanged for "to" and as a
      // zero change for "by".
      yl::Vec3 s = v.is_number() ? yl::Vec3{v.get<float>(), v.get<float>(), rel ? 0 : t->localScale().z} : VectorOf(v, {});
      out.push_back(yl::Tweens::Scale(t, s, dur));
      break;
    }
    case Verb::Punch:
      out.push_back(PunchPosition(t, VectorOf(v, {}), dur, step.value("vibrato", 10), step.value("elasticity", 1.f)));
      break;
    case Verb::Fade: {
      float a = v.get<float>();
      // The first match wins, so the sprites below a target with a sprite group or a canvas group
      // are not faded one by one as well.
      if (auto* g = target->GetComponent<SpriteRendererGroup>()) {
        out.push_back(g->DoFade(a, dur));
      } else if (auto* cg = target->GetComponent<yl::CanvasGroup>()) {
        yl::Ref<yl::CanvasGroup> ref(cg);
        out.push_back(yl::Tweens::To([ref] { return ref ? ref->alpha : 0.f; },
                                     [ref](float x) {
                                       if (ref) ref->alpha = x;
                                     },
                                     a, dur)
                          ->SetTarget(cg));
      } else {
        // The first sprite uses the duration already drawn above; the later ones draw their own.
        bool first = true;
        for (auto* sr : target->GetComponentsInChildren<yl::SpriteRenderer>(true)) {
          // Each sprite draws its own time from a range.
          out.push_back(yl::RenderTweens::Fade(sr, a, first ? dur : Duration(step)));
          first = false;
        }
      }
      break;
    }
    case Verb::Destroy: break;
  }
  // Without a named easing, Unset is handed on to every tween of the step.
  yl::Ease ease = yl::Ease::Unset;
  if (step.contains("ease")) yl::EaseByName(step["ease"].get<std::string>(), ease);
  for (auto& tw : out) {
    tw->SetDelay(delay)->SetEase(ease);
    // Turns the end value into a change from the start, which is why the cases above put zero on
    // axes that "by" leaves out.
    if (rel) tw->SetRelative(true);
  }
  if (step.value("destroyAfter", false) && !out.empty()) {
    // Once the last of them has finished.
    auto left = std::make_shared<size_t>(out.size());
    yl::Ref<yl::GameObject> ref(target);
    for (auto& tw : out)
      tw->OnComplete([left, ref] {
        // The count is shared by the callbacks and outlives this call. With three sprites it goes
        // 3, 2, 1, 0, and the target is destroyed at 0, unless something else has destroyed it
        // before.
        if (--*left == 0 && ref) yl::Destroy(ref.Get());
      });
  }
  return out;
}

namespace {

// "await" has effect only inside a running flow. Without one the step starts its work and returns
// at once.
void RunStep(yl::GameObject* target, const yl::BoundAction& step, const std::vector<std::string>&) {
  const nlohmann::json& j = step.params;
  yl::ActionFlow* flow = yl::ActionFlow::Current();
  bool await = j.value("await", false) && flow;
  Verb verb;
  if (!FindVerb(j, verb)) return;
  if (verb == Verb::Destroy) {
    yl::Ref<yl::GameObject> ref(target);
    // The hold is taken before the timer starts. When the step does not await, `resume` stays an
    // empty function and is skipped below.
    auto resume = await ? flow->Hold() : std::function<void()>();
    yl::Timer::Register(j.value("delay", 0.f), [ref, resume] {
      // The target may be gone by now; the list is resumed all the same.
      if (ref) yl::Destroy(ref.Get());
      if (resume) resume();
    });
    return;
  }
  auto tweens = StartSceneTween(target, j);
  // With no tweens nothing would ever call `resume`, so the list must not be held in that case.
  if (!await || tweens.empty()) return;
  // The list goes on when the last of them has ended, finished or killed.
  auto resume = flow->Hold();
  auto left = std::make_shared<size_t>(tweens.size());
  for (auto& tw : tweens)
    tw->OnKill([left, resume] {
      if (--*left == 0) resume();
    });
}

// The initializer runs at program start and does the registering; the constant exists just to
// trigger it.
const bool kRegistered = [] {
  yl::BindableEvent::RegisterKind("tween", {true, CheckSceneTween, RunStep});
  return true;
}();

}  // namespace

}  // namespace kit
