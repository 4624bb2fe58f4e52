#include "game/chapters/kit/Flier.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/chapters/kit/SceneTweens.h"

YL_REGISTER_COMPONENT(Flier);

void Flier::Wander() {
  if (flown_) return;  // gone for good
  if (auto* ai = wanderer.Get()) ai->SetEnabled(true);
}

void Flier::FlyOff() {
  if (flown_) return;
  flown_ = true;
  if (auto* ai = wanderer.Get()) ai->Stop();
  if (!endPos) return;
  yl::Tweens::Kill(transform());
  yl::Tweens::Move(transform(), endPos->position(), flyTime)->SetEase(flyEase);
}

void Flier::Awake() {
  if (!wanderAtStart)
    if (auto* ai = wanderer.Get()) ai->SetEnabled(false);
}

void Flier::ReadFlier(yl::SettingsReader& r, const char* wandererKey) {
  r.ReadRef(wandererKey, wanderer);
  r.ReadRef("endPos", endPos);
  r.Read("flyTime", flyTime);
  kit::ReadEase(r, "flyEase", flyEase, name());
  r.Read("wanderAtStart", wanderAtStart);
}

void Flier::ReadSettings(yl::SettingsReader& r) { ReadFlier(r, "wanderer"); }

bool Flier::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Wander") Wander();
  else if (action == "FlyOff") FlyOff();
  else return false;
  return true;
}

bool Flier::DriverGet(const std::string& name, std::string& out) const {
  if (name != "flown") return false;
  out = flown_ ? "true" : "false";
  return true;
}
