/*
 * Forwards a timeline's named signals to actions wired in the scene. ReadSettings fills the
 * signals map, Start subscribes to the director, and Relay looks each incoming name up and runs
 * its event.
 */
#include "game/chapters/TimelineSignalRelay.h"

#include "engine/core/Registry.h"
#include "game/core/LLog.h"

bool TimelineSignalRelay::Relay(const std::string& name) {
  auto it = signals.find(name);
  if (it == signals.end()) return false;
  it->second.InvokeWith({});
  return true;
}

void TimelineSignalRelay::Start() {
  yl::PlayableDirector* d = director.Get();
  // A director named in the settings wins over one on the same object.
  if (!d) d = GetComponent<yl::PlayableDirector>();
  if (!d) {
    LLog::LogWarning("TimelineSignalRelay: 没有时间轴");
    return;
  }
  // The listener holds a checked reference, so a signal that outlives this component does nothing.
  yl::Ref<TimelineSignalRelay> self(this);
  sub_ = d->signal.Listen([self](const std::string& name) {
    if (self) self->Relay(name);
  });
}

void TimelineSignalRelay::OnDestroy() { sub_.Reset(); }

void TimelineSignalRelay::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("director", director);
  if (!r.Has("signals") || !r.Json()["signals"].is_object()) return;
  yl::SettingsReader s = r.Sub("signals");
  for (auto& [name, _] : r.Json()["signals"].items()) signals[name].Read(s, name.c_str());
}

YL_REGISTER_COMPONENT(TimelineSignalRelay);
