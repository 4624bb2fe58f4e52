/*
 * Plane geometry built on the sign of cross products: positive means a left turn, so
 * counter-clockwise outlines have positive area. Triangulate turns its input counter-clockwise
 * itself, while IsConvex and PointInConvex rely on the caller for that.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace yl::geom {

float SignedArea(const std::vector<Vec2>& p) {
  float a = 0;
  // The modulo closes the outline from the last corner to the first. The square (0,0), (1,0),
  // (1,1), (0,1) sums to 2 and gives area 1.
  for (size_t i = 0, n = p.size(); i < n; ++i) a += Vec2::Cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}

bool IsConvex(const std::vector<Vec2>& p) {
  size_t n = p.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    if (Vec2::Cross(b - a, c - b) < -1e-7f) return false;
  }
  return true;
}

std::vector<Vec2> Hull(const std::vector<Vec2>& in, float weld) {
  std::vector<Vec2> p;
  for (Vec2 v : in) {
    bool dup = false;
    for (Vec2 q : p)
      if ((v - q).SqrLength() < weld * weld) { dup = true; break; }
    if (!dup) p.push_back(v);
  }
  if (p.size() < 3) return {};
  // Sorting by x, then y, lets one pass forward build the lower chain and one pass back the upper.
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return Vec2::Cross(a - o, b - o); };
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The limit t keeps the second pass from popping the finished lower chain.
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && turn(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back ends on the starting point again, so that repeat is cut off. Collinear input
  // leaves two points here and returns an empty hull.
  h.resize(k - 1);
  return h.size() >= 3 ? h : std::vector<Vec2>{};
}

std::vector<std::array<Vec2, 3>> Triangulate(std::vector<Vec2> p) {
  std::vector<std::array<Vec2, 3>> out;
  if (p.size() < 3) return out;
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  auto inside = [](Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
    return Vec2::Cross(b - a, q - a) >= 0 && Vec2::Cross(c - b, q - b) >= 0 && Vec2::Cross(a - c, q - c) >= 0;
  };
  std::vector<Vec2> v = p;
  size_t guard = v.size() * v.size() + 8;
  while (v.size() > 3 && guard-- > 0) {
    size_t n = v.size();
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
      float cr = Vec2::Cross(b - a, c - b);
      if (cr <= 0) {
        if (std::fabs(cr) < 1e-9f) {  // collinear corner: drop it
          v.erase(v.begin() + long(i));
          clipped = true;
          break;
        }
        continue;
      }
      bool ear = true;
      for (size_t j = 0; j < n && ear; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        // A corner at the same position as a, b or c would count as inside, since borders do, and
        // would block a valid ear.
        if (v[j] == a || v[j] == b || v[j] == c) continue;
        if (inside(a, b, c, v[j])) ear = false;
      }
      if (!ear) continue;
      out.push_back({a, b, c});
      v.erase(v.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon; keep what was found
  }
  if (v.size() == 3 && Vec2::Cross(v[1] - v[0], v[2] - v[1]) > 0) out.push_back({v[0], v[1], v[2]});
  return out;
}

bool PointInConvex(const std::vector<Vec2>& ccw, Vec2 q) {
  size_t n = ccw.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i)
    if (Vec2::Cross(ccw[(i + 1) % n] - ccw[i], q - ccw[i]) < 0) return false;
  return true;
}

}  // namespace yl::geom
