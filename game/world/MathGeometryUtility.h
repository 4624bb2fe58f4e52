#pragma once
// Small plane-geometry tests shared by the character panel and a few chapters. Points are 3D
// with z normally 0; the tests work in the xy plane. No state.
#include "engine/core/Math.h"

struct MathGeometryUtility {
  // Cross values at or below this size count as zero (nearly parallel, or a point on the line).
  static constexpr float kZeroCross = 0.00001f;

  // Whether segment l1Pos1-l1Pos2 and segment l2Pos1-l2Pos2 have a point in common: they cross,
  // one ends on the other, or they overlap along one line.
  static bool LineInLine(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1, yl::Vec3 l2Pos2);
  // The two directions are parallel (or one segment has no length).
  static bool LineParallel(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1, yl::Vec3 l2Pos2);
  // l2Pos1 lies on the line through l1Pos1 and l1Pos2.
  static bool LineCollineation(yl::Vec3 l1Pos1, yl::Vec3 l1Pos2, yl::Vec3 l2Pos1);
  // Strictly inside the axis-aligned ellipse with half-axes x and y around centerPoint.
  static bool inOval(yl::Vec2 point, yl::Vec2 centerPoint, float x, float y);
  // Minimum edges inside, maximum edges outside.
  static bool RectContainsPoint(const yl::Rect& rect, yl::Vec2 point);

  // Sign of the normalised z of a x b: 1, -1, or 0 when the cross product is (nearly) zero.
  static int CrossSign(yl::Vec3 a, yl::Vec3 b);
};
