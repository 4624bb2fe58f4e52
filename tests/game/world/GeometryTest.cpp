/*
 * Checks the segment, containment and Bezier helpers against inputs small enough to work out by
 * hand. The segment rows go through a helper that repeats each pair in different orders and
 * directions, while the other tests call the functions directly. No scene is loaded, and the tests
 * share no data of their own; one of them listens to the global logger for its duration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/world/BezierUtility.h"
#include "game/world/MathGeometryUtility.h"

namespace {

using yl::Vec2;
using yl::Vec3;

// One pair of segments, a1 to a2 and b1 to b2, with the expected answer. Meeting includes
// touching: a single common point is enough, as the T and L rows show.
struct Segments {
  const char* what;
  Vec3 a1, a2, b1, b2;
  bool meet;
};

// Whether the segments meet may not depend on which one comes first or which way each runs.
void ExpectSymmetric(const Segments& c) {
  const Vec3 s[2][2] = {{c.a1, c.a2}, {c.b1, c.b2}};
  for (int first = 0; first < 2; ++first)
    for (int r1 = 0; r1 < 2; ++r1)
      for (int r2 = 0; r2 < 2; ++r2) {
        // The first index chooses which segment is passed first, and r1 and r2 swap the ends, so
        // each row makes 2 x 2 x 2 = 8 calls. A row therefore needs listing in one arrangement
        // only.
        const Vec3* p = s[first];
        const Vec3* q = s[1 - first];
        EXPECT_EQ(MathGeometryUtility::LineInLine(p[r1], p[1 - r1], q[r2], q[1 - r2]), c.meet)
            << c.what << " (first " << first << ", reversed " << r1 << r2 << ")";
      }
}

TEST(LineInLine, CrossingTouchingAndMissing) {
  // The near misses matter most here. In "would cross if longer" the second segment runs along x +
  // y = 4 and would meet y = x at (2, 2), but stops at (1.9, 2.1). Rows with two equal ends give a
  // segment without length, which counts as a point and meets only what it lies on.
  const Segments cases[] = {
      {"an X", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true},
      {"side by side", {0, 0}, {4, 0}, {0, 1}, {4, 2}, false},
      {"a T: one end on the other's middle", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true},
      {"an L: a shared end", {0, 0}, {4, 0}, {4, 0}, {6, 5}, true},
      {"an end on the other's line, beyond its end", {0, 0}, {2, 0}, {3, 0}, {-1, 5}, false},
      {"an end on the other's line, short of it", {0, 0}, {2, 0}, {-1, 0}, {-3, 4}, false},
      {"would cross if longer", {0, 0}, {4, 4}, {0, 4}, {1.9f, 2.1f}, false},
      {"collinear, apart", {0, 0}, {1, 1}, {2, 2}, {3, 3}, false},
      {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
      {"collinear, one inside the other", {0, 0}, {5, 0}, {1, 0}, {2, 0}, true},
      {"collinear, ends touching", {0, 0}, {0, 2}, {0, 2}, {0, 5}, true},
      {"vertical collinear, apart", {1, 0}, {1, 1}, {1, 2}, {1, 3}, false},
      {"a point on the segment", {1, 0}, {1, 0}, {0, 0}, {2, 0}, true},
      {"a point off the segment, within its x range", {1, 5}, {1, 5}, {0, 0}, {2, 0}, false},
      {"a point on the segment's line, beyond it", {3, 0}, {3, 0}, {0, 0}, {2, 0}, false},
      {"two points at one place", {1, 1}, {1, 1}, {1, 1}, {1, 1}, true},
      {"a swipe over a grid diagonal", {-120, 40}, {130, -20}, {-100, -100}, {100, 100}, true},
  };
  for (const Segments& c : cases) ExpectSymmetric(c);
}

TEST(LineInLine, ParallelApartIsLoggedAndFalse) {
  std::vector<std::string> lines;
  yl::Logger::SetQuiet(true);
  int id = yl::Logger::AddListener([&](yl::LogType t, const std::string& m, const std::string&) {
    if (t == yl::LogType::Log) lines.push_back(m);
  });
  EXPECT_FALSE(MathGeometryUtility::LineInLine({0, 0}, {4, 0}, {0, 1}, {4, 1}));
  // The listener holds a reference to the local vector, so it has to go before the test returns,
  // and the ASSERT below can return early.
  yl::Logger::RemoveListener(id);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("false:线段2在线段1平行 且不共线"), std::string::npos);
}

TEST(LineInLine, SubTests) {
  // The directions are (2, 1) and (4, 2), whose cross product 2 * 2 - 1 * 4 is 0. With (9, 8) the
  // second becomes (4, 3), which gives 2 * 3 - 1 * 4 = 2.
  EXPECT_TRUE(MathGeometryUtility::LineParallel({0, 0}, {2, 1}, {5, 5}, {9, 7}));
  EXPECT_TRUE(MathGeometryUtility::LineParallel({0, 0}, {2, 1}, {5, 5}, {1, 3}));  // opposite way
  EXPECT_FALSE(MathGeometryUtility::LineParallel({0, 0}, {2, 1}, {5, 5}, {9, 8}));
  EXPECT_TRUE(MathGeometryUtility::LineParallel({0, 0}, {2, 1}, {5, 5}, {5, 5}));  // no length
  // The third point is tested against the endless line through the first two: (-4, -2) is -2 times
  // (2, 1) and passes although it lies outside the segment.
  EXPECT_TRUE(MathGeometryUtility::LineCollineation({0, 0}, {2, 1}, {-4, -2}));
  EXPECT_FALSE(MathGeometryUtility::LineCollineation({0, 0}, {2, 1}, {-4, -1}));
}

TEST(Containment, EllipseIsStrictlyInside) {
  // Half-axes 2 (x) and 1 (y) around (10, 10).
  const Vec2 c{10, 10};
  EXPECT_TRUE(MathGeometryUtility::inOval(c, c, 2, 1));
  // (1.9 / 2)² is 0.9025, just under the limit of 1; a sum of exactly 1 is already outside.
  EXPECT_TRUE(MathGeometryUtility::inOval({11.9f, 10}, c, 2, 1));
  EXPECT_FALSE(MathGeometryUtility::inOval({12, 10}, c, 2, 1));  // on the ellipse
  EXPECT_FALSE(MathGeometryUtility::inOval({10, 11}, c, 2, 1));
  EXPECT_FALSE(MathGeometryUtility::inOval({10, 8.5f}, c, 2, 1));  // within x's reach, not y's
  EXPECT_TRUE(MathGeometryUtility::inOval({11, 10.5f}, c, 2, 1));  // 0.25 + 0.25
  // 0.5625 + 0.64 = 1.2025: each offset is within its own half-axis, but the two together are not.
  EXPECT_FALSE(MathGeometryUtility::inOval({11.5f, 10.8f}, c, 2, 1));
}

TEST(Containment, RectangleTakesMinimumEdgesOnly) {
  const yl::Rect r{1, 2, 3, 4};  // x 1..4, y 2..6
  // Minimum edges count and maximum edges do not, so two rectangles that share an edge never both
  // claim a point on it.
  EXPECT_TRUE(MathGeometryUtility::RectContainsPoint(r, {1, 2}));
  EXPECT_TRUE(MathGeometryUtility::RectContainsPoint(r, {2.5f, 5.9f}));
  EXPECT_FALSE(MathGeometryUtility::RectContainsPoint(r, {4, 3}));
  EXPECT_FALSE(MathGeometryUtility::RectContainsPoint(r, {2, 6}));
  EXPECT_FALSE(MathGeometryUtility::RectContainsPoint(r, {0.99f, 3}));
  EXPECT_FALSE(MathGeometryUtility::RectContainsPoint(r, {2, 1.99f}));
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(BezierUtility, QuadraticPoints) {
  const Vec3 s{0, 0, 0}, c{2, 4, 1}, e{6, 0, 3};
  ExpectNear(BezierUtility::Bezier2(s, c, e, 0), s);
  ExpectNear(BezierUtility::Bezier2(s, c, e, 1), e);
  ExpectNear(BezierUtility::Bezier2(s, c, e, 0.5f), (s + c * 2 + e) / 4);
  // The weights are (1 - t)², 2t(1 - t) and t², which at t = 0.25 are 9/16, 6/16 and 1/16.
  ExpectNear(BezierUtility::Bezier2(s, c, e, 0.25f), s * (9.f / 16) + c * (6.f / 16) + e * (1.f / 16));
  // A t outside 0 to 1 is clamped to the nearer end, not extrapolated.
  ExpectNear(BezierUtility::Bezier2(s, c, e, -3), s);
  ExpectNear(BezierUtility::Bezier2(s, c, e, 7), e);
}

TEST(BezierUtility, CubicPoints) {
  const Vec3 s{0, 0}, p1{1, 3}, p2{4, 3}, e{5, 0};
  ExpectNear(BezierUtility::Bezier3(s, p1, p2, e, 0), s);
  ExpectNear(BezierUtility::Bezier3(s, p1, p2, e, 1), e);
  // At the middle the cubic weights are 1, 3, 3 and 1 over 8, which puts the point at (2.5, 2.25).
  ExpectNear(BezierUtility::Bezier3(s, p1, p2, e, 0.5f), (s + p1 * 3 + p2 * 3 + e) / 8);
  ExpectNear(BezierUtility::Bezier3(s, p1, p2, e, -1), s);
  ExpectNear(BezierUtility::Bezier3(s, p1, p2, e, 2), e);
}

}  // namespace
