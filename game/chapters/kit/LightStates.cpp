/*
 * Looks up a named colour and intensity and brings a light to it, at once or by two parallel
 * tweens. Scene settings fill the table, Awake applies the initial entry, and later changes arrive
 * through the actions. Both ways of changing go through To, which a duration of 0 makes immediate.
 */
#include "game/chapters/kit/LightStates.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/chapters/kit/SceneTweens.h"
#include "engine/render/RenderTweens.h"

YL_REGISTER_COMPONENT(LightStates);

bool LightStates::To(const std::string& state, float seconds) {
  auto it = states.find(state);
  if (it == states.end()) {
    yl::LogWarn("LightStates {}: no state \"{}\"", name(), state);
    return false;
  }
  // Recorded before the light is checked, so the current state is right even with no light to
  // change.
  current_ = state;
  yl::Light2D* l = light.Get();
  if (!l) return true;
  // Any negative time means the default: with duration 2, -1 gives 2 seconds, while 0 skips the
  // tweens.
  float d = seconds < 0 ? duration : seconds;
  // A new change starts from where the last one has brought the light.
  yl::Tweens::Kill(l);
  if (d <= 0) {
    l->color = it->second.color;
    l->intensity = it->second.intensity;
    return true;
  }
  yl::RenderTweens::LightColor(l, it->second.color, d)->SetEase(ease);
  yl::RenderTweens::LightIntensity(l, it->second.intensity, d)->SetEase(ease);
  return true;
}

void LightStates::Awake() {
  if (!light) light = yl::Ref<yl::Light2D>(GetComponent<yl::Light2D>());
  if (!initial.empty()) Set(initial);
}

void LightStates::DeclareFields(yl::Fields& f) {
  f.Ref("light", light)
      .Value("duration", duration)
      .Custom("ease",
              [this](const yl::SettingsReader& r, const char* key) {
                kit::ReadEase(r, key, ease, "LightStates " + name());
              })
      .Value("initial", initial)
      .Custom("states",
              [this](const yl::SettingsReader& r, const char* key) {
                if (r.Has(key) && r.Json()[key].is_object()) {
                  yl::SettingsReader all = r.Sub(key);
                  for (auto& [n, _] : r.Json()[key].items()) {
                    yl::SettingsReader one = all.Sub(n.c_str());
                    State s;
                    one.Read("color", s.color);
                    one.Read("intensity", s.intensity);
                    states[n] = s;
                  }
                }
                // Checked after the loop, once the names are known, so a misspelt initial state is
                // reported at load.
                if (!initial.empty() && !states.contains(initial))
                  r.Error("initial", "state \"" + initial + "\" is not one of its states");
              })
      .State("state", current_)
      .State("intensity", [this] { return std::to_string(light ? light->intensity : 0.f); });
}

bool LightStates::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "To" && action != "Set") return false;
  // The action is known, so it counts as handled although there is no state to go to.
  if (args.empty()) return true;
  if (action == "Set") Set(args[0]);
  else To(args[0], yl::ActionNumber(args, 1, -1));
  return true;
}

