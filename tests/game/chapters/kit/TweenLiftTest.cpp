#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/TweenLift.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

class TweenLiftTest : public KitTest {
 protected:
  void Listen(TweenLift* lift) {
    reached = lift->OnStopReachedEvent.Listen([this](const std::string& s) {
      stops.push_back(s);
      times.push_back(yl::Time::time);
    });
    ended = lift->OnRideEndEvent.Listen([this] { ++ends; });
    departed = lift->OnDepartEvent.Listen([this](const std::string& s) { departs.push_back(s); });
  }
  std::vector<std::string> stops, departs;
  std::vector<float> times;
  int ends = 0;
  yl::Subscription reached, ended, departed;
};

TEST_F(TweenLiftTest, ARideVisitsItsStopsInOrderAndReportsEachOnArrival) {
  Load(R"({"objects": [
    {"name": "Cave", "position": [0, -2, 0], "children": [
      {"name": "Lift", "position": [3, 0, 0], "components": [{"type": "TweenLift", "startStop": "bottom",
        "stops": [{"name": "bottom", "y": 0},
                  {"name": "top", "y": 9, "delay": 0.5, "duration": 3, "ease": "InSine"},
                  {"name": "door", "x": 10, "world": true, "duration": 1,
                   "onArrive": [{"target": "bell", "action": "SetActive", "args": ["false"]}]}],
        "route": ["top", "door"],
        "onRideEnd": [{"target": "lamp", "action": "SetActive", "args": ["false"]}]}]}]},
    {"id": "bell", "name": "Bell"},
    {"id": "lamp", "name": "Lamp"}
  ]})");
  auto* lift = On<TweenLift>("Cave/Lift");
  ASSERT_NE(lift, nullptr);
  Listen(lift);
  Step(1);
  EXPECT_EQ(lift->CurrentStop(), "bottom");
  ASSERT_TRUE(lift->Ride());
  float started = yl::Time::time;
  EXPECT_TRUE(lift->IsMoving());
  // Through the wait it still stands at the bottom.
  Step(15);
  EXPECT_EQ(lift->CurrentStop(), "bottom");
  EXPECT_TRUE(departs.empty());
  Step(60 * 3 - 15);
  EXPECT_EQ(departs, std::vector<std::string>{"top"});
  // Still on its way: half a second's wait, then three seconds up.
  EXPECT_TRUE(stops.empty());
  EXPECT_EQ(lift->Heading(), "top");
  Step(60 * 2);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0], "top");
  EXPECT_NEAR(times[0] - started, 3.5f, 0.05f);
  EXPECT_EQ(stops[1], "door");
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(lift->IsMoving());
  // "top" is in the parent's space, "door" a world x; the other axis stays.
  EXPECT_NEAR(lift->transform()->localPosition().y, 9, 1e-3f);
  EXPECT_NEAR(Pos("Cave/Lift").x, 10, 1e-3f);
  EXPECT_FALSE(yl::World::Get().Find("Bell", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("Lamp", true)->activeSelf());
  std::string out;
  yl::QueryDeclaredField(*lift, "stop", out);
  EXPECT_EQ(out, "door");
  yl::QueryDeclaredField(*lift, "rides", out);
  EXPECT_EQ(out, "1");
  // A ride whose tween someone else kills stops there, reporting no arrival.
  ASSERT_TRUE(lift->GoTo("top"));
  Step(60);
  yl::Tweens::Kill(lift->transform());
  Step(60 * 4);
  EXPECT_FALSE(lift->IsMoving());
  EXPECT_EQ(stops.size(), 2u);
  EXPECT_EQ(ends, 1);
  // A ride through a stop it does not have moves nothing.
  EXPECT_FALSE(lift->Ride({"top", "roof"}));
  EXPECT_FALSE(lift->IsMoving());
}

TEST_F(TweenLiftTest, ARepeatingLiftRidesOnlyWhenSomethingRidesIt) {
  Load(R"({"objects": [
    {"id": "lift", "name": "Lift", "position": [0, -0.662, 0], "components": [
      {"type": "RideCarrier", "carryHero": false},
      {"type": "TweenLift", "repeatInterval": 2, "whenRidden": "lift",
       "stops": [{"name": "down", "y": -7.62, "duration": 1, "ease": "Linear"},
                 {"name": "up", "y": -0.662, "delay": 4, "duration": 1}],
       "route": ["down", "up"]}]},
    {"name": "Crate", "position": [0, 0, 0]}
  ]})");
  auto* lift = On<TweenLift>("Lift");
  auto* carrier = On<RideCarrier>("Lift");
  ASSERT_TRUE(lift && carrier);
  Listen(lift);
  // Two ticks with nobody on it.
  Step(60 * 5);
  EXPECT_FALSE(lift->IsMoving());
  EXPECT_NEAR(Pos("Lift").y, -0.662f, 1e-4f);
  // Something gets on: the next tick takes it down.
  carrier->Attach(yl::World::Get().Find("Crate", true));
  Step(60 * 2);
  ASSERT_TRUE(lift->IsMoving());
  for (int i = 0; i < 120 && stops.empty(); ++i) Step(1);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_NEAR(Pos("Lift").y, -7.62f, 1e-3f);
  EXPECT_NEAR(Pos("Crate").y, -7.62f + 0.662f, 1e-3f);
  // A tick during the wait below starts the ride again from where the lift is: it reports the
  // bottom once more and the first ride never ends.
  stops.clear();
  Step(60 * 2 + 5);
  EXPECT_EQ(stops, std::vector<std::string>{"down"});
  EXPECT_EQ(lift->Heading(), "up");
  EXPECT_EQ(ends, 0);
}

}  // namespace
