/*
 * Drops two equal crates onto a ledge whose ignore list names one of them, then checks that this
 * one falls through while the other comes to rest. A third object carries the component without a
 * collider and must produce an error in the log.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"
#include "game/fx/Physics2DIgnore.h"
#include "tests/game/fx/FxFixture.h"

namespace {

// Two crates drop onto one ledge; the ledge lets the listed one through and holds the other.
TEST_F(FxTest, AnIgnoredColliderPassesThroughAndTheOthersStillTouch) {
  // Physics settings are static, so values left by another test could change the fall.
  yl::Physics2D::ResetSettings();
  Load(R"({"objects": [
    {"id": "ledge", "name": "Ledge", "components": [{"type": "BoxCollider2D", "size": [20, 1]},
      {"type": "Physics2DIgnore", "otherColliders": ["ghost"]}]},
    {"id": "ghost", "name": "Ghost", "position": [-3, 2, 0], "components": [{"type": "Rigidbody2D"},
      {"type": "BoxCollider2D", "size": [1, 1]}]},
    {"id": "crate", "name": "Crate", "position": [3, 2, 0], "components": [{"type": "Rigidbody2D"},
      {"type": "BoxCollider2D", "size": [1, 1]}]},
    {"name": "Lonely", "components": [{"type": "Physics2DIgnore"}]}]})");
  // The capture has to exist before the first step, since the error about Lonely is expected while
  // the scene runs.
  LogCapture log;
  // 90 steps of 0.02 simulate 1.8 seconds, time for one crate to settle and the other to drop well
  // below the ledge.
  for (int i = 0; i < 90; ++i) {
    yl::Physics2D::Simulate(0.02f);
    Step();
  }
  auto y = [](const char* n) { return yl::World::Get().Find(n)->transform()->position().y; };
  EXPECT_LT(y("Ghost"), -3) << "fell through the ledge";
  // The ledge is 1 high around y 0, so its top is at 0.5; half the crate's height on top of that
  // puts its centre at 1.
  EXPECT_NEAR(y("Crate"), 1, 0.05) << "rests on the ledge";
  auto* ledge = On<yl::Collider2D>("Ledge");
  EXPECT_TRUE(yl::Physics2D::GetIgnoreCollision(ledge, On<yl::Collider2D>("Ghost")));
  EXPECT_FALSE(yl::Physics2D::GetIgnoreCollision(ledge, On<yl::Collider2D>("Crate")));
  EXPECT_TRUE(log.Has(yl::LogType::Error, "Physics2DIgnore: Lonely 没有2D碰撞体"));
}

}  // namespace
