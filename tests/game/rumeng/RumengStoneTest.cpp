#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Registry.h"
#include "game/chapters/rumeng/RumengActors.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// The stone of the chapter's file on flat ground whose top is at y = 0: rolling as a circle, then
// a block whose flat base is 1.44 below its centre (at scale 0.5, 0.72).
std::string StoneScene(float angle) {
  return R"({"objects": [
    {"name": "Ground", "position": [0, -1, 0], "layer": "Ground",
     "components": [{"type": "BoxCollider2D", "size": [60, 2]}]},
    {"id": "stone", "name": "Stone", "position": [3, 2, 0], "scale": 0.5, "rotation": )" +
         std::to_string(angle) + R"(, "components": [
      {"type": "Rigidbody2D", "mass": 6, "angularDrag": 1.5, "linearDrag": 0.2},
      {"type": "CircleCollider2D", "radius": 1.45, "friction": 0.9},
      {"type": "BoxCollider2D", "size": [3.3, 2.68], "offset": [0, -0.1], "friction": 0.9, "enabled": false},
      {"type": "ColliderGroup"},
      {"type": "AI_Rumeng_Store", "colliderGroup": "stone", "box": "stone", "circle": "stone", "rigid": "stone"}]}
  ]})";
}

constexpr float kBaseBelowCentre = 0.72f;

using RumengStoneTest = KitTest;

TEST(RumengStoneRule, UprightIsTheNearestWholeTurn) {
  struct Case {
    float deg, upright;
  } cases[] = {{0, 0}, {35, 0}, {-35, 0}, {181, 360}, {-181, -360}, {395, 360}, {725, 720}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(AI_Rumeng_Store::UprightAngle(c.deg), c.upright) << c.deg;
}

// However the roll left it turned, the block ends upright, flat on the ground and still: never
// frozen on a corner above it.
TEST_F(RumengStoneTest, TheBlockRestsUprightOnItsBaseWhateverAngleTheRollLeftIt) {
  struct Case {
    float angle;
    bool rolls;  // pushed and left to turn into a block by itself, as in the opening
  } cases[] = {{0, false}, {35, false}, {-35, false}, {100, false}, {170, false}, {395, false}, {35, true}, {-120, true}};
  for (auto& c : cases) {
    Load(StoneScene(c.angle));
    auto* stone = On<AI_Rumeng_Store>("Stone");
    auto* body = On<yl::Rigidbody2D>("Stone");
    ASSERT_TRUE(stone && body);
    Step();
    EXPECT_FALSE(body->simulated()) << "waits in the air for the opening";
    stone->DoAnimaDown();
    Seconds(1.5f);
    if (c.rolls) stone->DoAnimaGun();
    else stone->BecomeBlock();
    Seconds(c.rolls ? 6.f : 3.f);
    EXPECT_TRUE(stone->Resting()) << c.angle;
    EXPECT_TRUE(body->fixedRotation()) << c.angle;
    float rot = body->rotation();
    EXPECT_NEAR(rot, AI_Rumeng_Store::UprightAngle(rot), 0.5f) << c.angle;
    EXPECT_NEAR(body->position().y - kBaseBelowCentre, 0, 0.03f) << c.angle << ": its base on the ground";
    EXPECT_NEAR(body->velocity().y, 0, 0.01f) << c.angle;
    yl::World::Get().Reset();
  }
}

}  // namespace
