#pragma once
// A light that moves between named states (a colour and an intensity), each change tweened from
// wherever the light is at that moment.
//   {"type": "LightStates", "light": "sunlight", "duration": 2,
//    "states": {"dim": {"color": "#f0f6f5", "intensity": 0.83}, "day": {"color": "#ffffff", "intensity": 1}}}
// Actions "To" [state, seconds?] (tweened) and "Set" [state] (at once).
#include <map>
#include <string>

#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/render/Light2D.h"

class LightStates : public yl::Component {
 public:
  struct State {
    yl::Color color = yl::Color::White();
    float intensity = 1;
  };
  yl::Ref<yl::Light2D> light;  // this object's light when not set
  std::map<std::string, State> states;
  float duration = 2;
  yl::Ease ease = yl::Ease::Unset;
  std::string initial;  // set at once when the scene starts, when given

  // False for a state it does not have.
  bool To(const std::string& state, float seconds = -1);
  bool Set(const std::string& state) { return To(state, 0); }
  const std::string& Current() const { return current_; }

  void Awake() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  std::string current_;
};
