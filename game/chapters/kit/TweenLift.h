#pragma once
// A lift (or anything that travels a fixed way): it moves between named stops by tweens. A ride
// visits the stops of `route` in order; each leg waits its stop's delay, moves there over its
// duration with its easing, and reports the stop when it gets there. A lift may also ride by
// itself every `repeatInterval` seconds, only while something rides its carrier when
// `whenRidden` names one. Starting a ride while one runs drops the old one and moves on from
// wherever the lift is.
//
//   {"type": "TweenLift", "stops": [
//      {"name": "bottom"},
//      {"name": "top", "y": 9, "delay": 0.5, "duration": 3, "ease": "InSine"}],
//    "route": ["top"], "onRideEnd": [{"target": "chapter", "action": "LoadNextScene"}]}
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"

class RideCarrier;

class TweenLift : public yl::Component {
 public:
  struct Stop {
    std::string name;
    // Where it is: the given axes (the others stay as they are when the lift leaves), in the
    // lift's parent space unless `world`; or the world position of `target`.
    std::optional<float> x, y;
    bool world = false;
    yl::Ref<yl::Transform> target;
    float duration = 1;
    yl::Ref<yl::AudioSource> durationOf;  // when set, the leg lasts as long as its clip
    float delay = 0;
    yl::Ease ease = yl::Ease::Unset;
    yl::BindableEvent onDepart, onArrive;
  };

  // Scene settings.
  std::vector<Stop> stops;
  std::string startStop;  // placed there at start; empty: stays where the scene put it
  std::vector<std::string> route;
  bool autoRide = false;
  float repeatInterval = 0;
  yl::Ref<RideCarrier> whenRidden;

  // Code events: a leg's move begins (the stop it heads for), a stop reached, a ride over.
  yl::Event<const std::string&> OnDepartEvent, OnStopReachedEvent;
  yl::Event<> OnRideEndEvent;
  yl::MyBindableEvent<std::string> onStopReached;
  yl::MyBindableEvent<> onRideEnd;

  // Rides `route` (or the given stops); false when a stop is unknown (nothing moves then).
  bool Ride();
  bool Ride(const std::vector<std::string>& stopNames);
  bool GoTo(const std::string& stopName) { return Ride({stopName}); }
  // Stops where it is; no events.
  void Halt();
  // Puts the lift at a stop at once.
  bool PlaceAt(const std::string& stopName);

  bool IsMoving() const { return moving_; }
  const std::string& CurrentStop() const { return current_; }
  const std::string& Heading() const { return heading_; }
  int RidesDone() const { return ridesDone_; }
  const Stop* FindStop(const std::string& stopName) const;
  // Where a stop lies in the lift's own coordinates (parent space), seen from `from`.
  yl::Vec3 StopPosition(const Stop& s, yl::Vec3 from) const;

  // Scene fields; the driver also asks for stop, heading, moving, rides.
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override;
  // "Ride" [stops...], "GoTo" stop, "Halt", "PlaceAt" stop.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::Routine RideRoutine(std::vector<const Stop*> legs, int gen);
  bool ReadStop(const yl::SettingsReader& r, Stop& s);
  int gen_ = 0;  // bumped whenever the running ride is dropped
  yl::TweenPtr leg_;
  yl::TimerHandle repeat_;
  std::string current_, heading_;
  bool moving_ = false;
  int ridesDone_ = 0;
};
