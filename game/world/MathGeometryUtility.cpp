#include "game/world/MathGeometryUtility.h"

#include <algorithm>
#include <cmath>

#include "game/core/LLog.h"

namespace {
yl::Vec3 Cross3(yl::Vec3 a, yl::Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Side of p relative to the directed line a->b.
int Side(yl::Vec3 a, yl::Vec3 b, yl::Vec3 p) { return MathGeometryUtility::CrossSign(a - b, a - p); }

// p (known to lie on the line through a and b) lies between them, ends included.
bool WithinSpan(yl::Vec3 a, yl::Vec3 b, yl::Vec3 p) {
  constexpr float eps = MathGeometryUtility::kZeroCross;
  return p.x >= std::min(a.x, b.x) - eps && p.x <= std::max(a.x, b.x) + eps &&
         p.y >= std::min(a.y, b.y) - eps && p.y <= std::max(a.y, b.y) + eps;
}
}  // namespace

int MathGeometryUtility::CrossSign(yl::Vec3 a, yl::Vec3 b) {
  yl::Vec3 c = Cross3(a, b);
  float len = c.Length();
  if (!(len > kZeroCross)) return 0;
  float z = c.z / len;
  return z > 0 ? 1 : z < 0 ? -1 : 0;
}

bool MathGeometryUtility::LineParallel(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1, yl::Vec3 l2Pos2) {
  return CrossSign(l1Pos1 - l1Pos2, l2Pos1 - l2Pos2) == 0;
}

bool MathGeometryUtility::LineCollineation(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1) {
  return CrossSign(l1Pos1 - l1Pos2, l1Pos1 - l2Pos1) == 0;
}

bool MathGeometryUtility::LineInLine(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1, yl::Vec3 l2Pos2) {
  if (LineParallel(l1Pos1, l1Pos2, l2Pos1, l2Pos2) && !LineCollineation(l1Pos1, l1Pos2, l2Pos1)) {
    LLog::Log("false:线段2在线段1平行 且不共线");
    return false;
  }
  int d1 = Side(l1Pos1, l1Pos2, l2Pos1);
  int d2 = Side(l1Pos1, l1Pos2, l2Pos2);
  int d3 = Side(l2Pos1, l2Pos2, l1Pos1);
  int d4 = Side(l2Pos1, l2Pos2, l1Pos2);
  // Each segment has its ends on both sides of the other's line: a proper crossing.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  // Otherwise they meet only where an end lies on the other segment (touching or overlapping).
  // A segment of no length has no line of its own, so its end must sit on the other one.
  bool l1Point = (l1Pos1 - l1Pos2).Length() <= kZeroCross;
  bool l2Point = (l2Pos1 - l2Pos2).Length() <= kZeroCross;
  auto onL1 = [&](yl::Vec3 p, int side) {
    return l1Point ? (p - l1Pos1).Length() <= kZeroCross : side == 0 && WithinSpan(l1Pos1, l1Pos2, p);
  };
  auto onL2 = [&](yl::Vec3 p, int side) {
    return l2Point ? (p - l2Pos1).Length() <= kZeroCross : side == 0 && WithinSpan(l2Pos1, l2Pos2, p);
  };
  return onL1(l2Pos1, d1) || onL1(l2Pos2, d2) || onL2(l1Pos1, d3) || onL2(l1Pos2, d4);
}

bool MathGeometryUtility::inOval(yl::Vec2 point, yl::Vec2 centerPoint, float x, float y) {
  float dx = centerPoint.x - point.x, dy = centerPoint.y - point.y;
  return (dx * dx) / (x * x) + (dy * dy) / (y * y) < 1.f;
}

bool MathGeometryUtility::RectContainsPoint(const yl::Rect& rect, yl::Vec2 point) {
  return point.x >= rect.x && point.x < rect.x + rect.w && point.y >= rect.y && point.y < rect.y + rect.h;
}
