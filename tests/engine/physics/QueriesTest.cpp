/*
 * Checks what rays, point, circle and box queries and collider bounds report for shapes at known
 * places. Each test builds colliders, mostly queries them at once without a simulation step, and
 * compares names or coordinates worked out by hand. Only the edge test steps the world, to let
 * bodies come to rest. RayTest adds a fixed row of boxes that its three tests share.
 */
#include "PhysicsFixture.h"

using namespace yl;

namespace {
// Keeps the order of the hits, so comparing the result checks sorting as well as content. Each hit
// must have a collider.
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> n;
  for (auto& h : hits) n.push_back(h.collider->name());
  return n;
}
std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
  std::vector<std::string> n;
  for (auto* c : cs) n.push_back(c->name());
  return n;
}
}  // namespace

class RayTest : public PhysicsTest {
 protected:
  // Unit boxes on the x axis, made out of order, on different layers; one is a trigger.
  void SetUp() override {
    // Has to run first: it resets the world, which would throw away boxes made earlier.
    PhysicsTest::SetUp();
    Make("far", 8, 0);
    Make("near", 2, 3);
    Make("mid", 5, 0)->SetIsTrigger(true);
    Make("other", 6.5f, 4);
  }
  BoxCollider2D* Make(const char* n, float x, int layer) {
    auto* go = GameObject::Create(n);
    go->SetLayer(layer);
    go->transform()->SetPosition({x, 0, 0});
    return go->AddComponent<BoxCollider2D>();
  }
};

TEST_F(RayTest, RaycastAllReturnsEveryHitNearestFirst) {
  auto hits = Physics2D::RaycastAll({0, 0}, {1, 0});
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"near", "mid", "other", "far"}));
  // Each box is 1 wide, so its near face is its centre minus 0.5: 2, 5, 6.5 and 8 give these
  // values.
  const float faces[] = {1.5f, 4.5f, 6.f, 7.5f};
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].distance, faces[i], 1e-4f);
    EXPECT_NEAR(hits[i].point.x, faces[i], 1e-4f);
    EXPECT_NEAR(hits[i].normal.x, -1, 1e-5f);
  }
  EXPECT_EQ(hits[0].transform(), hits[0].collider->transform());
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider->name(), "near");
  // From the other side the order turns round, and a ray that misses returns nothing.
  EXPECT_EQ(Names(Physics2D::RaycastAll({20, 0}, {-3, 0})),
            (std::vector<std::string>{"far", "other", "mid", "near"}));
  // The boxes end at y = 0.5, so a ray along y = 3 passes over them.
  EXPECT_TRUE(Physics2D::RaycastAll({0, 3}, {1, 0}).empty());
  EXPECT_FALSE(Physics2D::Raycast({0, 3}, {1, 0}));
}

TEST_F(RayTest, DistanceLayersAndTriggersLimitTheHits) {
  // Length 5 takes in the faces at 1.5 and 4.5 but stops before the one at 6.
  EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 5)), (std::vector<std::string>{"near", "mid"}));
  // Ends 0.1 short of the face of "mid" at 4.5.
  EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 4.4f)), (std::vector<std::string>{"near"}));
  // The mask holds layers 0 and 4; "near" is on layer 3 and drops out although it is closest.
  EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, Physics2D::kInfinity, (1 << 0) | (1 << 4))),
            (std::vector<std::string>{"mid", "other", "far"}));
  // A global switch; the base TearDown puts it back through ResetSettings.
  Physics2D::queriesHitTriggers = false;
  EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0})), (std::vector<std::string>{"near", "other", "far"}));
}

TEST_F(RayTest, ARayStartingInsideReportsThatColliderAtDistanceZero) {
  // The start lies inside "mid", which spans x from 4.5 to 5.5, so the hit point is the start
  // itself.
  auto hits = Physics2D::RaycastAll({5, 0.2f}, {1, 0});
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"mid", "other", "far"}));
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[0].point, (Vec2{5, 0.2f}));
  // With no direction (a pointer ray in a side view) the answer is what contains the point.
  EXPECT_EQ(Names(Physics2D::RaycastAll({8.2f, 0.4f}, {0, 0})), (std::vector<std::string>{"far"}));
  // x = 3 falls in the gap between "near", ending at 2.5, and "mid", starting at 4.5.
  EXPECT_TRUE(Physics2D::RaycastAll({3.f, 0}, {0, 0}).empty());
  // With this off the collider around the start is left out, yet the ray still goes on to those
  // beyond it.
  Physics2D::queriesStartInColliders = false;
  EXPECT_EQ(Names(Physics2D::RaycastAll({5, 0.2f}, {1, 0})), (std::vector<std::string>{"other", "far"}));
}

TEST_F(PhysicsTest, ShortGroundRayFindsTheFloorUnderFeetOnly) {
  Ground("floor", 0, 0, 10);
  Ground("wall", 3, 5, 1, Layers::NameToLayer("Obstacle"));
  int groundOnly = 1 << Layers::NameToLayer("Ground");
  // Starts 0.05 above the floor and reaches down to y = -0.03, just through the surface.
  auto hit = Physics2D::Raycast({0, 0.05f}, {0, -1}, 0.08f, groundOnly);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->name(), "floor");
  EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
  // From 0.1 the ray ends at y = 0.02, still above the floor.
  EXPECT_FALSE(Physics2D::Raycast({0, 0.1f}, {0, -1}, 0.08f, groundOnly));
  // The ray does cross the wall's top at 5, ending at 4.97; only the layer mask keeps it from
  // hitting.
  EXPECT_FALSE(Physics2D::Raycast({3, 5.05f}, {0, -1}, 0.08f, groundOnly)) << "the wall is not ground";
  // An endless downward ray from high up reaches the floor, wherever it is.
  auto far = Physics2D::RaycastAll({0, 50}, {0, -1}, Physics2D::kInfinity, groundOnly);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_NEAR(far[0].point.y, 0, 1e-3f);
}

TEST_F(PhysicsTest, PointQueriesFollowShapesAndMovedTransforms) {
  auto* tilted = Ground("tilted", 0, 0.5f, 2);  // 2 x 1 box centred on the origin
  // After a quarter turn the 2 x 1 box spans x from -0.5 to 0.5 and y from -1 to 1.
  tilted->transform()->SetEulerAngles({0, 0, 90});
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0.9f}), tilted);
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}), nullptr) << "turned upright, it is narrow in x";

  auto* go = GameObject::Create("ell");
  go->SetLayer(4);
  auto* ell = go->AddComponent<PolygonCollider2D>();
  // An L shape: the notch at the top right is outside.
  ell->SetPoints({{10, 0}, {14, 0}, {14, 1}, {11, 1}, {11, 4}, {10, 4}});
  EXPECT_EQ(Physics2D::OverlapPoint({13, 0.5f}), ell);
  EXPECT_EQ(Physics2D::OverlapPoint({10.5f, 3}), ell);
  // This point is within the shape's bounding box, 10..14 by 0..4, so only a test against the real
  // outline rejects it.
  EXPECT_EQ(Physics2D::OverlapPoint({13, 3}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({13, 0.5f}, 1 << 0), nullptr);
  EXPECT_TRUE(ell->OverlapPoint({10.5f, 3}));
  EXPECT_FALSE(ell->OverlapPoint({13, 3}));

  // Moved by its transform, found at the new place before any step.
  go->transform()->SetPosition({-20, 0, 0});
  // The point (13, 0.5) from before, shifted by -20 with the shape.
  EXPECT_EQ(Physics2D::OverlapPoint({-7, 0.5f}), ell);
  EXPECT_EQ(Physics2D::OverlapPoint({13, 0.5f}), nullptr);

  auto* c = GameObject::Create("disc")->AddComponent<CircleCollider2D>();
  c->transform()->SetPosition({0, 0.5f, 0});
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0, 0.5f})), (std::vector<std::string>{"tilted", "disc"}));
  // The query circle reaches left to x = 0.4, past the side of "tilted" at 0.5.
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({0.9f, 0.5f}, 0.5f)), (std::vector<std::string>{"tilted", "disc"}));
  // Unturned, the query box starts at x = 0.8 - 0.25 = 0.55 and touches neither shape.
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0.8f, 0.5f}, {0.5f, 0.5f}, 0)), (std::vector<std::string>{}));
  // Turned by 45 degrees its corner reaches x = 0.446, into both.
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0.8f, 0.5f}, {0.5f, 0.5f}, 45)),
            (std::vector<std::string>{"tilted", "disc"}));
}

TEST_F(PhysicsTest, BoundsFollowOffsetScaleAndRotation) {
  auto* go = GameObject::Create("b");
  go->transform()->SetPosition({2, 1, 0});
  go->transform()->SetLocalScale({2, 3, 1});
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize({1, 2});
  box->SetOffset({0.5f, 0});
  // Scale acts on size and offset: the box is 2 x 6 around (2 + 0.5 * 2, 1) = (3, 1), so its lower
  // left corner is (2, -2).
  Rect r = box->bounds();
  EXPECT_NEAR(r.x, 2, 1e-5f);
  EXPECT_NEAR(r.w, 2, 1e-5f);
  EXPECT_NEAR(r.y, -2, 1e-5f);
  EXPECT_NEAR(r.h, 6, 1e-5f);
  // The scaled shape is what the world sees, too.
  auto hit = Physics2D::Raycast({10, 0}, {-1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit.point.x, 4, 1e-4f);

  auto* cap = GameObject::Create("cap")->AddComponent<CapsuleCollider2D>();
  cap->SetSize({1, 3});
  cap->transform()->SetEulerAngles({0, 0, 90});
  Rect c = cap->bounds();
  EXPECT_NEAR(c.w, 3, 1e-4f);
  EXPECT_NEAR(c.h, 1, 1e-4f);
  EXPECT_EQ(Physics2D::OverlapPoint({1.4f, 0}), cap);
  // Inside the 3 x 1 bounds, but about 0.64 from the end cap's centre at (1, 0), whose radius is
  // 0.5.
  EXPECT_EQ(Physics2D::OverlapPoint({1.45f, 0.45f}), nullptr) << "rounded ends";
}

TEST_F(PhysicsTest, EdgeIsSolidFromBothSides) {
  auto* go = GameObject::Create("edge");
  auto* e = go->AddComponent<EdgeCollider2D>();
  e->SetPoints({{-5, 0}, {0, 0}, {5, 1}});
  auto* above = Box("above", -2, 2);
  auto* below = Box("below", -2, -2);
  // Reversed gravity makes this box rise against the underside of the edge. Both boxes meet its
  // flat part, at x = -2.
  below->SetGravityScale(-1);
  Steps(100);
  EXPECT_NEAR(above->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(below->transform()->position().y, -0.5f, 0.05f);
  EXPECT_EQ(Physics2D::Raycast({2.5f, 5}, {0, -1}).collider, e);
  // Halfway along the slope from (0, 0) to (5, 1), so the height is 0.5.
  EXPECT_NEAR(Physics2D::Raycast({2.5f, 5}, {0, -1}).point.y, 0.5f, 1e-4f);
}
