#pragma once
// The mountain chapter's rules without a scene: which way the stick must point to raise or drop a
// ramp, and how far the camera leans while the hero climbs towards the balance.
#include <algorithm>
#include <optional>

#include "engine/core/Math.h"

namespace renyan {

// The ramps the hero raises by pushing the stick up (and along) and drops by pushing it down.
enum class Ramp { LeftUp, Balance, Right1, Right2 };

// On, off or unchanged for the stick (h, v) while the hero stands on the ramp's platform.
inline std::optional<bool> RampSwitch(Ramp r, float h, float v) {
  switch (r) {
    case Ramp::LeftUp:
      if (v >= 0 && h < 0) return true;
      if (v < -0.2f) return false;
      break;
    case Ramp::Balance:
      if (v >= 0 && h > 0) return true;
      if (v < -0.2f) return false;
      break;
    case Ramp::Right1:
      if (v >= 0 && h <= 0) return true;
      if (v <= -0.2f && h <= 0) return false;
      break;
    case Ramp::Right2:
      if (v >= 0 && h > 0) return true;
      if (v < -0.2f && h > 0) return false;
      break;
  }
  return std::nullopt;
}

// The camera's lean for the hero's local x: up from 0 to `most` over the first range, back down
// over the second, none elsewhere.
inline float CameraLean(float x, yl::Vec2 area, yl::Vec2 area2, float most) {
  if (x >= area.x && x <= area.y) return most * (x - area.x) / (area.y - area.x);
  if (x > area2.x && x <= area2.y) return most * (area2.y - x) / (area2.y - area2.x);
  return 0;
}

// The child's walk through the door: where she is at t (held to [0, 1]) and her alpha.
struct BabyWalk {
  static constexpr float kSpeed = 0.42f, kInside = 0.8f;
  static float Alpha(float t) { return t < kInside ? 1.f : std::max(0.f, (1 - t) / (1 - kInside)); }
};

}  // namespace renyan
