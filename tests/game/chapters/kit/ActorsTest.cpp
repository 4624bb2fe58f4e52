/*
 * Checks two small chapter actors, a light that blends between named states and a creature that
 * wanders until it flies off for good. Each is driven both by direct calls and by InvokeAction
 * with an action's name and text arguments, and is read back after a set time.
 */
#include "engine/render/Light2D.h"
#include "game/chapters/kit/Flier.h"
#include "game/chapters/kit/LightStates.h"
#include "tests/game/chapters/kit/BindFixture.h"

namespace {

class ActorsTest : public BindTest {};

TEST_F(ActorsTest, ALightStepsBetweenItsStatesFromWhereverItIs) {
  Load(R"({"objects": [{"id": "l", "name": "L", "components": [
    {"type": "Light2D", "lightType": "global", "intensity": 0.2},
    {"type": "LightStates", "duration": 1, "ease": "Linear", "initial": "day",
     "states": {"day": {"color": "#ffffff", "intensity": 1}, "night": {"color": [0, 0, 0.5, 1], "intensity": 0.3}}}]}]})");
  auto* light = On<yl::Light2D>("L");
  auto* states = On<LightStates>("L");
  ASSERT_TRUE(light && states);
  EXPECT_EQ(states->Current(), "day");
  EXPECT_NEAR(light->intensity, 1, 1e-4) << "the initial state is set at once";
  ASSERT_TRUE(states->gameObject()->InvokeAction("To", {"night"}));
  Seconds(0.5f);
  // Halfway from 1 to 0.3 on a linear ease: 1 - 0.7 / 2 = 0.65.
  EXPECT_NEAR(light->intensity, 0.65f, 0.02f);
  // Turning back halfway starts from there, over the full time again.
  states->To("day");
  Step(1);
  EXPECT_NEAR(light->intensity, 0.65f, 0.02f);
  Seconds(0.5f);
  // The way back starts from 0.65 and again takes the full second, so half a second later it is at
  // 0.65 + 0.35 / 2 = 0.825.
  EXPECT_NEAR(light->intensity, 0.825f, 0.02f);
  Seconds(0.55f);
  EXPECT_NEAR(light->intensity, 1, 1e-4);
  EXPECT_NEAR(light->color.b, 1, 1e-4);
  // An unknown state leaves it where it is; "Set" is at once and takes a time of its own.
  EXPECT_FALSE(states->To("dusk"));
  EXPECT_EQ(states->Current(), "day");
  states->gameObject()->InvokeAction("Set", {"night"});
  EXPECT_NEAR(light->intensity, 0.3f, 1e-4);
  EXPECT_NEAR(light->color.r, 0, 1e-4);
  // The second argument replaces the component's duration of 1 s for this change, so 0.3 s is
  // enough to finish it.
  states->gameObject()->InvokeAction("To", {"day", "0.25"});
  Seconds(0.3f);
  EXPECT_NEAR(light->intensity, 1, 1e-4);
}

TEST_F(ActorsTest, AFlierWandersWhenLetAndOnceFlownOffStaysAway) {
  Load(R"({"objects": [
    {"id": "away", "name": "Away", "position": [10, 4, 0]},
    {"id": "b", "name": "B", "components": [{"type": "AIRandomPosition", "insideRadius": 1, "outsideRadius": 2},
      {"type": "Flier", "wanderer": "b", "endPos": "away", "flyTime": 1, "wanderAtStart": false}]}]})");
  auto* flier = On<Flier>("B");
  auto* wander = On<AIRandomPosition>("B");
  ASSERT_TRUE(flier && wander);
  Step();
  EXPECT_FALSE(wander->enabled()) << "still until it is let wander";
  flier->gameObject()->InvokeAction("Wander", {});
  EXPECT_TRUE(wander->enabled());
  flier->gameObject()->InvokeAction("FlyOff", {});
  EXPECT_FALSE(wander->isPlay);
  Seconds(1.05f);
  EXPECT_NEAR(flier->transform()->position().x, 10, 1e-3);
  EXPECT_NEAR(flier->transform()->position().y, 4, 1e-3);
  // Once it has flown off, neither call may have an effect: wandering stays off and the position
  // stays at the end point.
  flier->Wander();
  flier->FlyOff();
  Seconds(0.5f);
  EXPECT_FALSE(wander->isPlay);
  EXPECT_NEAR(flier->transform()->position().x, 10, 1e-3);
}

}  // namespace
