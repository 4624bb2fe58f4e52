/*
 * Moves an object between named stops with one coroutine per ride. Ride turns names into stops,
 * drops the running ride through Halt and starts RideRoutine with the new generation number. The
 * routine compares that number with `gen_` after its waits and after the arrival events, and ends
 * when they differ. It keeps pointers into `stops`, so that list must not change during a ride.
 */
#include "game/chapters/kit/TweenLift.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/ui/UITween.h"

YL_REGISTER_COMPONENT(TweenLift);

// False means the stop has no name and is left out. An axis that is not given stays unset, which
// StopPosition reads as "keep the present value".
bool TweenLift::ReadStop(const yl::SettingsReader& r, Stop& s) {
  if (!r.Read("name", s.name) || s.name.empty()) {
    r.Error("name", "every stop needs a \"name\"");
    return false;
  }
  float v = 0;
  if (r.Read("x", v)) s.x = v;
  if (r.Read("y", v)) s.y = v;
  r.Read("world", s.world);
  r.ReadRef("target", s.target);
  r.Read("duration", s.duration);
  r.ReadRef("durationOf", s.durationOf);
  r.Read("delay", s.delay);
  if (r.Has("ease") && !UITween::ParseEase(r.Raw("ease"), s.ease))
    r.Error("ease", "stop \"" + s.name + "\" has an unknown ease");
  s.onDepart.Read(r, "onDepart");
  s.onArrive.Read(r, "onArrive");
  return true;
}

void TweenLift::DeclareFields(yl::Fields& f) {
  f.Custom("stops",
           [this](const yl::SettingsReader& r, const char* key) {
             if (!r.Has(key) || !r.Json()[key].is_array()) return;
             stops.clear();
             for (auto& j : r.Json()[key]) {
               yl::SettingsReader sr(j, r.Context(), name());
               Stop s;
               if (ReadStop(sr, s)) stops.push_back(std::move(s));
             }
           })
      .Value("startStop", startStop)
      .Custom("route",
              [this](const yl::SettingsReader& r, const char* key) {
                // The names are looked up in `stops`, which must have been read by then.
                r.Read(key, route);
                for (auto& n : route)
                  if (!FindStop(n)) r.Error(key, "names the unknown stop \"" + n + "\"");
              })
      .Value("autoRide", autoRide)
      .Value("repeatInterval", repeatInterval)
      .Ref("whenRidden", whenRidden)
      .Custom("onStopReached", [this](const yl::SettingsReader& r, const char* key) { onStopReached.Read(r, key); })
      .Custom("onRideEnd", [this](const yl::SettingsReader& r, const char* key) { onRideEnd.Read(r, key); })
      .State("stop", current_)
      .State("heading", heading_)
      .State("moving", moving_)
      .State("rides", ridesDone_);
}

// With duplicate names the first stop wins. The pointer is good until `stops` changes.
const TweenLift::Stop* TweenLift::FindStop(const std::string& stopName) const {
  for (auto& s : stops)
    if (s.name == stopName) return &s;
  return nullptr;
}

// A target wins over x and y. A stop with just y = 9, seen from (2, 1, 5), gives (2, 9, 5). The
// depth is that of `from` in every case.
yl::Vec3 TweenLift::StopPosition(const Stop& s, yl::Vec3 from) const {
  yl::Transform* t = transform();
  if (auto* tg = s.target.Get()) {
    yl::Vec3 w = tg->position();
    yl::Transform* p = t->parent();
    yl::Vec2 l = p ? p->InverseTransformPoint(w.xy()) : w.xy();
    return {l.x, l.y, from.z};
  }
  if (!s.world) return {s.x.value_or(from.x), s.y.value_or(from.y), from.z};
  // World axes: work in world space and bring the result back to the parent's.
  yl::Vec3 w = t->position();
  w = {s.x.value_or(w.x), s.y.value_or(w.y), w.z};
  yl::Transform* p = t->parent();
  yl::Vec2 l = p ? p->InverseTransformPoint(w.xy()) : w.xy();
  return {l.x, l.y, from.z};
}

void TweenLift::Start() {
  if (!startStop.empty() && !PlaceAt(startStop))
    yl::LogError("TweenLift {}: startStop \"{}\" is not one of its stops", name(), startStop);
  if (autoRide) Ride();
  if (repeatInterval > 0) {
    // A tick during a ride drops it and starts the route again, so the interval should be longer
    // than the ride. With no carrier set, every tick rides.
    yl::Ref<TweenLift> self(this);
    repeat_ = yl::AttachTimer(
        this, repeatInterval,
        [self] {
          auto* s = self.Get();
          if (!s) return;
          // An empty lift waits for the next tick.
          if (s->whenRidden && s->whenRidden->RiderCount() == 0) return;
          s->Ride();
        },
        nullptr, true);
  }
}

bool TweenLift::PlaceAt(const std::string& stopName) {
  const Stop* s = FindStop(stopName);
  if (!s) return false;
  // The running leg has to end first, or its tween would pull the lift away again.
  Halt();
  transform()->SetLocalPosition(StopPosition(*s, transform()->localPosition()));
  current_ = stopName;
  return true;
}

bool TweenLift::Ride() { return Ride(route); }

// Every name is looked up before Halt, so an unknown one leaves a running ride untouched. An empty
// list just halts the lift and counts as success, with no ride-end event.
bool TweenLift::Ride(const std::vector<std::string>& stopNames) {
  std::vector<const Stop*> legs;
  for (auto& n : stopNames) {
    const Stop* s = FindStop(n);
    if (!s) {
      yl::LogError("TweenLift {}: no stop \"{}\"", name(), n);
      return false;
    }
    legs.push_back(s);
  }
  Halt();
  if (legs.empty()) return true;
  moving_ = true;
  yl::StartRoutine(this, RideRoutine(std::move(legs), gen_));
  return true;
}

// A ride that is dropped notices at its next wake-up and ends there, so a ride may be replaced
// from one of its own stop actions.
void TweenLift::Halt() {
  // Raised before the tween is killed, so the old routine finds itself outdated whenever it wakes.
  ++gen_;
  if (leg_) leg_->Kill();
  leg_.reset();
  moving_ = false;
  heading_.clear();
}

yl::Routine TweenLift::RideRoutine(std::vector<const Stop*> legs, int gen) {
  for (const Stop* s : legs) {
    // It stands at its last stop through the wait and leaves it when the move begins.
    heading_ = s->name;
    if (s->delay > 0) co_await yl::Seconds(s->delay);
    // After a drop, `leg_`, `heading_` and `moving_` may belong to a newer ride, so the old one
    // leaves without touching them.
    if (gen != gen_) co_return;
    current_.clear();
    float dur = s->duration;
    // A clip's length replaces the set duration. It is read at departure, so a clip changed
    // earlier in the ride is respected.
    if (auto* src = s->durationOf.Get(); src && src->clip()) dur = float(src->clip()->Length());
    yl::Vec3 to = StopPosition(*s, transform()->localPosition());
    OnDepartEvent.Invoke(s->name);
    s->onDepart.InvokeWith({s->name});
    leg_ = yl::Tweens::LocalMove(transform(), to, dur);
    if (s->ease != yl::Ease::Unset) leg_->SetEase(s->ease);
    // The wait keeps its own handle, because Halt clears `leg_` while the wait is still pending.
    auto leg = leg_;
    auto arrived = [leg] { return !leg->IsActive() || leg->IsComplete(); };
    co_await yl::Until(arrived);
    if (gen != gen_) co_return;
    leg_.reset();
    // Its tween killed by someone else: the lift stops where it is and reports nothing.
    if (!leg->IsComplete()) {
      moving_ = false;
      heading_.clear();
      co_return;
    }
    // The state is updated before the events, so listeners already see the lift at this stop.
    current_ = s->name;
    heading_.clear();
    OnStopReachedEvent.Invoke(s->name);
    onStopReached.Invoke(s->name);
    s->onArrive.InvokeWith({s->name});
    // A listener may have started or halted a ride just now; going on would drive the lift twice.
    if (gen != gen_) co_return;
  }
  // Reached by complete rides only. The flag is cleared before the events, so a listener can start
  // the next ride from here.
  moving_ = false;
  ++ridesDone_;
  OnRideEndEvent.Invoke();
  onRideEnd.Invoke();
}

void TweenLift::OnDestroy() {
  if (repeat_) repeat_->Cancel();
  if (leg_) leg_->Kill();
}

// True means the action was understood, not that the lift moved: "Ride" with an unknown stop still
// returns true.
bool TweenLift::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Ride") args.empty() ? Ride() : Ride(args);
  else if (action == "GoTo" && !args.empty()) GoTo(args[0]);
  else if (action == "Halt") Halt();
  else if (action == "PlaceAt" && !args.empty()) PlaceAt(args[0]);
  else return false;
  return true;
}

