/*
 * Lets a wandering AI run until a single flight carries this object to endPos. Wander only enables
 * the AI, so it can be repeated, while FlyOff sets a flag that turns both actions into no-ops from
 * then on. The AI is stopped before the flight tween starts.
 */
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
  // Without a destination the creature still counts as flown.
  if (!endPos) return;
  // An earlier tween on this transform would compete with the flight for its position.
  yl::Tweens::Kill(transform());
  yl::Tweens::Move(transform(), endPos->position(), flyTime)->SetEase(flyEase);
}

void Flier::Awake() {
  if (!wanderAtStart)
    if (auto* ai = wanderer.Get()) ai->SetEnabled(false);
}

void Flier::DeclareFlier(yl::Fields& f, const char* wandererKey) {
  f.Ref(wandererKey, wanderer)
      .Ref("endPos", endPos)
      .Value("flyTime", flyTime)
      .Custom("flyEase",
              [this](const yl::SettingsReader& r, const char* key) { kit::ReadEase(r, key, flyEase, name()); })
      .Value("wanderAtStart", wanderAtStart)
      .State("flown", flown_);
}

void Flier::DeclareFields(yl::Fields& f) { DeclareFlier(f, "wanderer"); }

bool Flier::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Wander") Wander();
  else if (action == "FlyOff") FlyOff();
  else return false;
  return true;
}
