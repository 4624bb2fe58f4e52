#pragma once
// A creature that wanders about (its AIRandomPosition) until it flies off to a place and stays.
//   {"type": "Flier", "wanderer": "butter", "endPos": "butterEnd", "flyTime": 3, "wanderAtStart": false}
// Actions "Wander" and "FlyOff".
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "game/world/AI_Base.h"

class Flier : public yl::Component {
 public:
  yl::Ref<AIRandomPosition> wanderer;
  yl::Ref<yl::Transform> endPos;
  float flyTime = 3;
  yl::Ease flyEase = yl::Ease::OutSine;
  bool wanderAtStart = true;

  void Wander();
  void FlyOff();
  bool Flown() const { return flown_; }

  void Awake() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 protected:
  // The settings under the wanderer's key of the type that reads them.
  void DeclareFlier(yl::Fields& f, const char* wandererKey);

 private:
  bool flown_ = false;
};
