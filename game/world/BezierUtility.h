#pragma once
// Points on quadratic and cubic Bezier curves; t is clamped to 0..1.
#include "engine/core/Math.h"

struct BezierUtility {
  static yl::Vec3 Bezier2(yl::Vec3 startPos, yl::Vec3 p_center, yl::Vec3 endPos, float t);
  static yl::Vec3 Bezier3(yl::Vec3 startPos, yl::Vec3 p1, yl::Vec3 p2, yl::Vec3 endPos, float t);
};
