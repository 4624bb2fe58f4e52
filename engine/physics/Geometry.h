#pragma once
// Plane geometry the colliders need: hulls, convexity, splitting simple polygons into triangles.
#include <array>
#include <vector>

#include "engine/core/Math.h"

namespace yl::geom {

float SignedArea(const std::vector<Vec2>& p);
// True for a convex polygon given counter-clockwise (collinear corners allowed).
bool IsConvex(const std::vector<Vec2>& p);
// Convex hull, counter-clockwise, without repeated or collinear points; points closer than `weld`
// count as one.
std::vector<Vec2> Hull(const std::vector<Vec2>& p, float weld);
// Ear clipping of a simple polygon (either winding); triangles come out counter-clockwise.
std::vector<std::array<Vec2, 3>> Triangulate(std::vector<Vec2> p);
bool PointInConvex(const std::vector<Vec2>& ccw, Vec2 q);
// Length of the affine map's image of each axis.
inline float AxisScaleX(const Affine& m) { return std::sqrt(m.a * m.a + m.b * m.b); }
inline float AxisScaleY(const Affine& m) { return std::sqrt(m.c * m.c + m.d * m.d); }

}  // namespace yl::geom
