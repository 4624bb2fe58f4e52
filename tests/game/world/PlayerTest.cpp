/*
 * Drives the hero across a flat floor with a stick value that the tests set, and checks its speed,
 * facing, state and scripted walks. Most tests call the hero's fixed step and the physics step by
 * hand, in that order; the scripted walk runs whole frames instead. The fixture clears the shared
 * talker directory before and after each test.
 */
#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "game/world/PlayerCtrl.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class PlayerTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    TalkerDirectory::Clear();
    Write("data/puppets/p.json", kPuppet);
    // The floor's surface is at y 0 and the hero's box begins at its feet, so it starts 0.02 above
    // the ground and needs a few steps to land.
    Load(R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [100, 2]}]},
      {"name": "Hero", "layer": "Player", "position": [0, 0.02, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "Rigidbody2D", "fixedRotation": true},
        {"type": "BoxCollider2D", "size": [0.5, 1], "offset": [0.2, 0.5], "friction": 0},
        {"type": "PlayerCtrl", "rolename": "hero"}]}
    ]})");
    Step(1);
    hero = On<PlayerCtrl>("Hero");
    ASSERT_NE(hero, nullptr);
    // The hero reads the stick through this function, so a test steers by assigning the field
    // between steps.
    hero->joyStickH = [this] { return stick; };
  }
  void TearDown() override {
    TalkerDirectory::Clear();
    WorldFixture::TearDown();
  }
  // One physics step with the hero's own step before it, as the loop runs them.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      // The hero goes first so that the velocity it sets is used by the physics step that follows.
      hero->OnFixedUpdate(0.02f);
      yl::Physics2D::Simulate(0.02f);
    }
  }
  float Vx() const { return hero->rigidbody2d->velocity().x; }
  PlayerCtrl* hero = nullptr;
  float stick = 0;
};

TEST_F(PlayerTest, TheStickWalksAtFullSpeedFromItsDeadZoneOn) {
  Steps(10);
  EXPECT_TRUE(hero->IsGround);
  // The dead zone ends between 0.33 and 0.34. Beyond it the speed does not grow with the stick:
  // 0.34 and 1 both give 3.4. The facing is compared only in rows that move.
  struct Case {
    float h;
    float vx;
    bool forward;
  } cases[] = {{0.33f, 0, true}, {0.34f, 3.4f, true}, {1.f, 3.4f, true}, {-0.33f, 0, true}, {-0.34f, -3.4f, false}};
  for (auto& c : cases) {
    // Letting go first makes each row start from standing, so no speed is carried over from the
    // row before.
    stick = 0;
    Steps(2);
    stick = c.h;
    Steps(3);
    EXPECT_NEAR(Vx(), c.vx, 1e-3f) << c.h;
    EXPECT_EQ(hero->IsMove(), c.vx != 0) << c.h;
    if (c.vx != 0) EXPECT_EQ(hero->IsForward, c.forward) << c.h;
  }
  // Facing left mirrors the collider's offset so it stays in front.
  EXPECT_LT(hero->collider2d->offset().x, 0);
  // With the candle the walk is slower.
  hero->SetIsGetCandel(true);
  stick = 1;
  Steps(3);
  // 2.72 is 0.8 of the usual 3.4.
  EXPECT_NEAR(Vx(), 2.72f, 1e-3f);
  EXPECT_EQ(hero->currentState, "candle_move");
}

TEST_F(PlayerTest, AFrozenHeroIgnoresTheStickUntilReleased) {
  Steps(5);
  stick = 1;
  Steps(3);
  EXPECT_TRUE(hero->IsMove());
  hero->ForceStop();
  EXPECT_FALSE(hero->IsMove());
  // The speed is gone before another step has run. The stick stays at 1 through the next 20 steps
  // to show that the hold lasts.
  EXPECT_NEAR(Vx(), 0, 1e-4f);
  Steps(20);
  EXPECT_FALSE(hero->IsMove());
  EXPECT_NEAR(Vx(), 0, 1e-3f);
  hero->ResumeMove();
  Steps(2);
  EXPECT_TRUE(hero->IsMove());
  // A talking hero does not walk either.
  stick = 0;
  Steps(2);
  DialogItem item;
  DialogItem::Role role{"hero", "talk", true, 0, ""};
  hero->OnNewItemTalk(role, item);
  stick = 1;
  Steps(5);
  EXPECT_FALSE(hero->IsMove());
  std::string said;
  hero->OnPlayerDubbingEndEvent.Subscribe([&](const std::string& m) { said = m; });
  hero->OnEndItemTalk("done", 1);
  EXPECT_EQ(said, "done");
  EXPECT_EQ(hero->currentState, "idle");
  // The stick is still held from before, so the walk resumes without new input.
  Steps(2);
  EXPECT_TRUE(hero->IsMove());
}

TEST_F(PlayerTest, AScriptedWalkWithOnlyXKeepsTheHeroHeight) {
  Steps(10);
  float y = hero->rigidbody2d->position().y;
  bool arrived = false;
  // The flag limits the walk to x, so the target's y of 3 must have no effect.
  hero->ForceMoveToPos({4, 3}, true, [&] { arrived = true; });
  EXPECT_TRUE(hero->IsForceMove);
  // As a trigger the collider is no longer held up by the floor, so the unchanged height at the
  // end also shows that the hero does not fall on the way.
  EXPECT_TRUE(hero->collider2d->isTrigger());
  // The frame limit ends the loop if the callback never comes, and the ASSERT then reports it.
  for (int i = 0; i < 200 && !arrived; ++i) {
    Step(1);
    yl::Physics2D::Simulate(1.f / 60.f);
  }
  ASSERT_TRUE(arrived);
  EXPECT_NEAR(hero->rigidbody2d->position().x, 4, 0.15f);
  EXPECT_NEAR(hero->rigidbody2d->position().y, y, 1e-3f);
  EXPECT_FALSE(hero->IsForceMove);
  EXPECT_FALSE(hero->collider2d->isTrigger());
  EXPECT_EQ(hero->rigidbody2d->gravityScale(), 1);
}

}  // namespace
