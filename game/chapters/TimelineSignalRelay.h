#pragma once
// Turns a cutscene's named signals into scene-wired actions, so a timeline can call into the
// objects it moves (a stone that starts falling at second 2) without the chapter script knowing.
//   {"type": "TimelineSignalRelay", "director": "opening",
//    "signals": {"StoneDown": [{"target": "stone", "action": "DoAnimaDown"}]}}
#include <map>
#include <string>

#include "engine/anim/PlayableDirector.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class TimelineSignalRelay : public yl::Component {
 public:
  yl::Ref<yl::PlayableDirector> director;
  std::map<std::string, yl::BindableEvent> signals;

  // Runs the actions wired to `name`; false when none are.
  bool Relay(const std::string& name);

  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  yl::Subscription sub_;
};
