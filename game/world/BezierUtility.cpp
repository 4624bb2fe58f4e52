/*
 * Finds curve points by repeated linear interpolation between control points, the cubic curve
 * being a blend of two quadratic ones over neighbouring points.
 */
#include "game/world/BezierUtility.h"

yl::Vec3 BezierUtility::Bezier2(yl::Vec3 startPos, yl::Vec3 p_center, yl::Vec3 endPos, float t) {
  t = yl::Clamp01(t);
  yl::Vec3 a = yl::Vec3::Lerp(startPos, p_center, t);
  yl::Vec3 b = yl::Vec3::Lerp(p_center, endPos, t);
  return yl::Vec3::Lerp(a, b, t);
}

yl::Vec3 BezierUtility::Bezier3(yl::Vec3 startPos, yl::Vec3 p1, yl::Vec3 p2, yl::Vec3 endPos, float t) {
  t = yl::Clamp01(t);
  return yl::Vec3::Lerp(Bezier2(startPos, p1, p2, t), Bezier2(p1, p2, endPos, t), t);
}
