#pragma once
// World tweens as steps of scene-wired lists:
//   {"tween": "moveY", "target": "bridge", "to": -15, "duration": 4.5, "ease": "OutCubic"}
//   {"tween": "punch", "target": "bridge", "by": [0.05, 0.2, 0], "duration": 1, "vibrato": 15,
//    "elasticity": 1, "await": true}
// Verbs: move, localMove (to/by [x, y(, z)]), moveX, moveY (to/by a number), rotate (degrees about
// z, or [x, y, z]), scale (a number or a vector), fade (to an alpha: a sprite group, else a canvas
// group, else every sprite below the target; a duration [min, max] gives each sprite its own),
// punch (a shake by a vector that settles back), destroy (after its delay).
// Every verb takes "duration", "delay" and "ease" (a name: OutCubic, Linear...; the library's
// default when absent); "destroyAfter": true destroys the target when the tween ends; "await": true
// holds the rest of the list until it ends.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"

namespace kit {

// An easing setting given by name; an unknown name is a load error and leaves `e` as it is.
void ReadEase(const yl::SettingsReader& r, const char* key, yl::Ease& e, const std::string& owner);

// A shake of the world position by `punch` that swings `vibrato` times around the start, the swings
// on the far side scaled by `elasticity`, and settles back on the start.
yl::TweenPtr PunchPosition(yl::Transform* t, yl::Vec3 punch, float duration, int vibrato, float elasticity);

// What is wrong with a tween step; empty when it reads.
std::string CheckSceneTween(const nlohmann::json& step);
// Starts the step on `target` and returns its tweens (several for a fade of loose sprites; none
// for destroy, which uses a timer).
std::vector<yl::TweenPtr> StartSceneTween(yl::GameObject* target, const nlohmann::json& step);

}  // namespace kit
