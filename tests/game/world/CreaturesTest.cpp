#include <cmath>

#include "game/core/MonoUpdateCenter.h"
#include "game/world/AI_Base.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class CreaturesTest : public WorldFixture {};

TEST_F(CreaturesTest, ARingWandererNeverPicksAGoalInsideItsInnerRadius) {
  Load(R"({"objects": [
    {"name": "Moth", "position": [3, -2, 0], "components": [{"type": "AIRandomPosition",
      "randomPosType": 0, "insideRadius": 1, "outsideRadius": 2, "lookAtTarget": false}]}
  ]})");
  Step(1);
  auto* ai = On<AIRandomPosition>("Moth");
  ASSERT_NE(ai, nullptr);
  int picks = 0;
  ai->OnRandowmNewPosEvnet.Subscribe([&] { ++picks; });
  float nearest = 10, farthest = 0;
  for (int i = 0; i < 2000; ++i) {
    ai->RandowmNewPos();
    float d = (ai->newpos.xy() - yl::Vec2{3, -2}).Length();
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
  }
  EXPECT_EQ(picks, 2000);
  EXPECT_GE(nearest, 1.f - 1e-4f);
  EXPECT_LE(farthest, 2.f + 1e-4f);
  // The pushed-out draws sit on the inner ring, so it is reached, not only approached.
  EXPECT_LT(nearest, 1.001f);
}

TEST_F(CreaturesTest, AWandererThatWaitsAtItsGoalReportsArrivalOncePerGoal) {
  Load(R"({"objects": [
    {"name": "Bird", "position": [0, 0, 0], "components": [{"type": "AIRandomPosition",
      "randomPosType": 1, "width": 4, "height": 2, "linerSpeed": 40, "lookAtTarget": false,
      "isEndPosRandomNewPos": true, "delayRandomPos": 1.0}]}
  ]})");
  Step(1);
  auto* ai = On<AIRandomPosition>("Bird");
  ASSERT_NE(ai, nullptr);
  int arrivals = 0, goals = 0;
  ai->OnMoveEndTargetEvnet.Subscribe([&] { ++arrivals; });
  ai->OnRandowmNewPosEvnet.Subscribe([&] { ++goals; });
  // A few frames to get anywhere in the box, then a second of waiting at each goal: however long
  // it waits there, every goal is announced once.
  Step(40);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(goals, 0);
  for (int i = 0; i < 400; ++i) {
    Step(1);
    ASSERT_LE(arrivals, goals + 1) << "frame " << i;
    ASSERT_GE(arrivals, goals) << "frame " << i;
  }
  EXPECT_GE(goals, 5);
  // Stopped (held by the player) it neither moves nor counts.
  ai->Stop();
  yl::Vec3 at = ai->transform()->position();
  int before = arrivals;
  Step(200);
  EXPECT_EQ(arrivals, before);
  EXPECT_EQ(ai->transform()->position(), at);
}

TEST_F(CreaturesTest, ThePigStaysInItsRangeAndStandsIdleWhenPushedOutOfIt) {
  Write("data/puppets/p.json", kPuppet);
  Load(R"({"objects": [
    {"name": "Pig", "position": [4, 0, 0], "components": [
      {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
      {"type": "AI_Pig", "areaV2": [3, 6], "walkSpeed": 2, "runSpeed": 4, "randomDelayAnima": [0.5, 1]}]}
  ]})");
  Step(1);
  auto* pig = On<AI_Pig>("Pig");
  ASSERT_NE(pig, nullptr);
  float lo = 100, hi = -100;
  bool moved = false;
  for (int i = 0; i < 1200; ++i) {
    float before = pig->transform()->position().x;
    Step(1);
    float x = pig->transform()->position().x;
    moved = moved || x != before;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  EXPECT_TRUE(moved);
  // One frame's step past an end at most, then it turns back.
  EXPECT_GE(lo, 3 - 4.f / 60 - 1e-3f);
  EXPECT_LE(hi, 6 + 4.f / 60 + 1e-3f);
  // Put down outside the range by more than 0.2: it idles where it is.
  pig->transform()->SetPosition({6.3f, 0, 0});
  Step(5);
  EXPECT_EQ(pig->skelAnimation->AnimationName(), "idel");
  Step(300);
  EXPECT_FLOAT_EQ(pig->transform()->position().x, 6.3f);
  // Just inside the margin it goes on walking.
  pig->transform()->SetPosition({6.15f, 0, 0});
  Step(300);
  EXPECT_LE(pig->transform()->position().x, 6 + 4.f / 60 + 1e-3f);
}

TEST_F(CreaturesTest, TheTwoIdlesSwitchOnlyAfterTheDrawnDuration) {
  Write("data/puppets/p.json", kPuppet);
  Load(R"({"objects": [
    {"name": "Horse", "components": [
      {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
      {"type": "AI_lv_ma", "durantionV2": [3.5, 5]}]}
  ]})");
  Step(1);
  auto* horse = On<AI_lv_ma>("Horse");
  ASSERT_NE(horse, nullptr);
  for (int round = 0; round < 5; ++round) {
    float d = horse->duration;
    EXPECT_GE(d, 3.5f);
    EXPECT_LE(d, 5.f);
    std::string anim = horse->skelAnimation->AnimationName();
    EXPECT_TRUE(anim == "idle" || anim == "idle2") << anim;
    // Nothing is drawn again before the duration is up.
    int frames = int(std::floor((d - horse->timer) * 60)) - 1;
    Step(frames);
    EXPECT_FLOAT_EQ(horse->duration, d);
    Step(3);
    EXPECT_LT(horse->timer, 0.1f);
  }
}

}  // namespace
