/*
 * Checks when a FleeCreature starts to run, which way it faces, how long its legs take and what
 * state it ends in. The rule tests call its functions directly without a scene. The scene tests
 * load objects from JSON, step the loop and read the outcome from the components: the watched hero
 * comes into range, the creature follows its path leg by leg, then it is shrunk, faded out and
 * switched off, and its fled event runs the bound list.
 */
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "game/chapters/kit/FleeCreature.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

using FleeCreatureTest = KitTest;

// The edge of the range counts, and the distance is the straight line: (2, 2.3) is about 3.05 away
// and outside 3, though neither axis is. A range of 0 never sets it off, not even at distance 0.
TEST(FleeRule, SomethingWithinTheRangeSetsItOff) {
  struct Case {
    yl::Vec2 other;
    float range;
    bool flees;
  } cases[] = {{{2.9f, 0}, 3, true}, {{3, 0}, 3, true},   {{3.01f, 0}, 3, false},
               {{2, 2.3f}, 3, false}, {{0, 0}, 0, false}, {{-1, 0}, 3, true}};
  for (auto& c : cases)
    EXPECT_EQ(FleeCreature::WithinRange({0, 0}, c.other, c.range), c.flees) << c.other.x << "," << c.other.y;
}

// The picture is mirrored when the running direction differs from the way the artwork faces. With
// no sideways movement (toX 0) the current mirroring stays, so running straight up does not turn
// it round.
TEST(FleeRule, ItFacesTheWayItRuns) {
  struct Case {
    float toX;
    bool baseRight, current, mirrored;
  } cases[] = {{5, true, true, false}, {-5, true, false, true},  {5, false, false, true},
               {-5, false, true, false}, {0, true, true, true}, {0, false, false, false}};
  for (auto& c : cases)
    EXPECT_EQ(FleeCreature::MirrorFor({0, 0}, {c.toX, 3}, c.baseRight, c.current), c.mirrored) << c.toX;
}

TEST(FleeRule, LegsTakeTheirOwnPaceOrShareTheDuration) {
  FleeCreature f;
  std::vector<yl::Vec2> way{{0, 0}, {10, 0}, {10, 14}};
  // Each leg is divided by its own speed: 10 / 5 and 14 / 7 both give 2 seconds.
  f.speeds = {5, 7};
  auto legs = f.LegDurations(way);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_FLOAT_EQ(legs[0], 2);
  EXPECT_FLOAT_EQ(legs[1], 2);
  f.speeds.clear();
  // With no speeds the duration is shared by length: 24 units in 6 seconds is 4 a second, so 10
  // units take 2.5 and 14 take 3.5.
  f.duration = 6;
  legs = f.LegDurations(way);
  EXPECT_FLOAT_EQ(legs[0], 2.5f);
  EXPECT_FLOAT_EQ(legs[1], 3.5f);
  // Without a path it runs `distance` along `direction`.
  f.direction = {0, -2};
  // The direction only gives the heading, its length of 2 does not count: 1 - 4 is -3, where an
  // unnormalised one would end at -7.
  f.distance = 4;
  auto w = f.Waypoints({1, 1});
  ASSERT_EQ(w.size(), 2u);
  EXPECT_FLOAT_EQ(w[1].y, -3);
}

TEST_F(FleeCreatureTest, TheHeroComingNearSendsItOffOnceAlongItsPath) {
  Load(R"({"objects": [
    {"id": "hero", "name": "Hero", "position": [-10, 0, 0]},
    {"id": "far", "name": "Far", "position": [-6, 1, 0]},
    {"id": "deer", "name": "Deer", "position": [0, 0, 0], "scale": 1, "components": [
      {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json", "animation": "idle"},
      {"type": "AIRandomPosition", "rendererType": 1, "linerSpeed": 0},
      {"type": "FleeCreature", "fleeRange": 3, "watch": "hero", "path": ["far"], "points": [[6, 1]],
       "speeds": [4, 6], "isBasePoseRight": false, "scaleBy": -0.1, "fadeOut": 0.5, "wander": "deer",
       "onFled": [{"target": "sign", "action": "SetActive", "args": ["true"]}]}]},
    {"id": "sign", "name": "Sign", "active": false}
  ]})");
  auto* deer = On<FleeCreature>("Deer");
  auto* wander = On<AIRandomPosition>("Deer");
  ASSERT_TRUE(deer && wander);
  int flees = 0, fled = 0;
  auto a = deer->OnFleeEvent.Listen([&] { ++flees; });
  auto b = deer->OnFledEvent.Listen([&] { ++fled; });
  Step(10);
  EXPECT_FALSE(deer->IsFleeing());
  // Held by the player, it does not notice anything.
  deer->Stop();
  // Two units away is well inside the range of 3, so only the Stop above can keep it from running.
  yl::World::Get().Find("Hero", true)->transform()->SetPosition({-2, 0, 0});
  Step(10);
  EXPECT_FALSE(deer->IsFleeing());
  deer->Play();
  Step(1);
  ASSERT_TRUE(deer->IsFleeing());
  // The wandering component sits on the same object and has to pause, or both would steer one
  // transform.
  EXPECT_FALSE(wander->isPlay);
  auto* skel = deer->GetComponent<yl::SkeletonAnimation>();
  EXPECT_TRUE(skel->FlipX() == false);  // running left with the artwork facing left
  // Leg one: 6.08 units at 4; leg two: 12 units at 6.
  Step(60 * 2);
  // Leg one takes 6.08 / 4, about 1.52 seconds, so after 2 seconds it is on leg two.
  EXPECT_TRUE(skel->FlipX());  // now heading right
  // Both legs take about 3.52 seconds; 5 in all leave room for the half-second fade as well.
  Step(60 * 3);
  EXPECT_EQ(fled, 1);
  EXPECT_EQ(flees, 1);
  EXPECT_TRUE(deer->HasFled());
  EXPECT_NEAR(Pos("Deer").x, 6, 1e-3f);
  EXPECT_NEAR(deer->transform()->localScale().x, 0.9f, 1e-3f);
  EXPECT_NEAR(skel->color().a, 0, 1e-3f);
  EXPECT_FALSE(yl::World::Get().Find("Deer", true)->activeSelf());
  EXPECT_TRUE(yl::World::Get().Find("Sign", true)->activeSelf());
  // Brought back, it does not run a second time.
  yl::World::Get().Find("Deer", true)->SetActive(true);
  // Even a direct call is refused after the first run, so the flee count below stays at 1.
  deer->RunAway();
  Step(10);
  EXPECT_EQ(flees, 1);
}

// "distance" is both a setting and what the driver asks for: the driver gets the live distance to
// the watched object and an empty answer without one, never the setting.
TEST_F(FleeCreatureTest, TheDriversDistanceIsTheLiveOne) {
  // The setting (9) and the real distance (5) differ so the answer shows which was read, and a
  // range of 1 keeps the deer from running.
  Load(R"({"objects": [
    {"id": "hero", "name": "Hero", "position": [-5, 0, 0]},
    {"name": "Deer", "components": [{"type": "FleeCreature", "fleeRange": 1, "watch": "hero", "distance": 9}]},
    {"name": "Lone", "components": [{"type": "FleeCreature", "distance": 9}]}
  ]})");
  auto* deer = On<FleeCreature>("Deer");
  auto* lone = On<FleeCreature>("Lone");
  ASSERT_TRUE(deer && lone);
  EXPECT_FLOAT_EQ(deer->distance, 9);
  std::string out;
  ASSERT_TRUE(deer->DriverGet("distance", out));
  EXPECT_EQ(out, "5");
  // Starting from an empty string, a getter that wrote nothing would pass too.
  out = "stale";
  ASSERT_TRUE(lone->DriverGet("distance", out));
  EXPECT_EQ(out, "");
  ASSERT_TRUE(yl::QueryDeclaredField(*deer, "fleeing", out));
  EXPECT_EQ(out, "false");
}

}  // namespace
