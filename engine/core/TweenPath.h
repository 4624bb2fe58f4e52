#pragma once
// The length a path tween travels, for walks that go at a given speed (length / speed).
#include <vector>

#include "engine/core/Math.h"

namespace yl {
// From `from` through `points`, sampled as Tweens::Path samples them.
float PathLength(Vec3 from, const std::vector<Vec3>& points, bool catmullRom = true);
}  // namespace yl
