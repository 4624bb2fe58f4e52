#pragma once
// The sea chapter's rules that are plain arithmetic: the great fish's swim along the coast, the
// bird's flight picked up at the fish's progress, the net's catch per cast and the cat's meals.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace kunpeng {

// A curve given by its keys (x, y), straight between them, flat beyond the ends.
struct Curve {
  std::vector<yl::Vec2> keys;
  float Evaluate(float x) const {
    if (keys.empty()) return 0;
    if (x <= keys.front().x) return keys.front().y;
    if (x >= keys.back().x) return keys.back().y;
    for (size_t i = 1; i < keys.size(); ++i) {
      const yl::Vec2 a = keys[i - 1], b = keys[i];
      if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return keys.back().y;
  }
};

constexpr float kMoveDeadZone = 0.34f;
constexpr float kIdleBelow = 0.2f;
constexpr float kEndMargin = 2;

struct SwimStep {
  float x = 0, y = 0, scaleX = 1;
  bool moved = false, forward = true, dismount = false, isTargetPos = false, isBasePos = false;
};

// One frame of riding: h is the stick's horizontal value. The height is read at the x before the
// move; the size at the new x, mirrored to face the way it swims.
inline SwimStep Swim(float x, float h, float dt, float speed, yl::Vec2 range, bool forward, const Curve& curveY,
                     const Curve& curveScale) {
  SwimStep s;
  s.x = x;
  s.forward = forward;
  s.y = curveY.Evaluate(x);
  s.scaleX = 0;
  if (std::fabs(h) >= kMoveDeadZone) {
    s.moved = true;
    s.forward = h > 0;
    s.x = std::clamp(x + h * speed * dt, range.x, range.y);
    float c = curveScale.Evaluate(s.x);
    s.scaleX = h < 0 ? c : -c;
    s.dismount = s.x <= range.x && !s.forward;
  }
  s.isTargetPos = s.x >= range.y - kEndMargin;
  s.isBasePos = s.x <= range.x + kEndMargin;
  return s;
}

// 0 at the start of the coast, 1 at its far end.
inline float Progress(float x, yl::Vec2 range) {
  return range.y > range.x ? (x - range.x) / (range.y - range.x) : 0;
}

// Swim animation speed for the stick's push: at least |h| + 0.2, at most 1.
inline float SwimSpeed(float h, float current) {
  float lo = std::fabs(h) + kIdleBelow;
  if (current < lo) return std::min(lo, 1.f);
  return std::min(current, 1.f);
}
inline bool Idles(float h, bool atFarEnd) { return std::fabs(h) <= kIdleBelow || atFarEnd; }

constexpr float kFlightSeconds = 35;
// Where the flight picks the hero up when the fish carried him to progress p.
inline float FlightStartAt(float p) { return kFlightSeconds * std::clamp(p, 0.f, 1.f); }

constexpr int kCatches = 5;
// The fish entries (2k, 2k + 1) a cast brings up; none once five casts have been made.
inline std::vector<int> CatchOf(int castsMade) {
  if (castsMade < 0 || castsMade >= kCatches) return {};
  return {2 * castsMade, 2 * castsMade + 1};
}

constexpr int kMeals = 5;
// The cat eats the first five fish it is given and turns the rest away.
enum class Meal { FirstMeal, Eats, Refuses };
inline Meal MealOf(int eatCount) {
  if (eatCount == 1) return Meal::FirstMeal;
  return eatCount <= kMeals ? Meal::Eats : Meal::Refuses;
}

}  // namespace kunpeng
