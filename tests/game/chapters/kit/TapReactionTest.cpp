/*
 * Checks which taps a TapReaction accepts and what an accepted one does. The timing rule is tested
 * as a plain function; the rest uses a bell with an animation, where a tap is refused while the
 * last one still plays and the count of accepted taps brings on the reveal.
 */
#include <string>

#include "engine/core/Registry.h"
#include "game/chapters/kit/TapReaction.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

using TapReactionTest = KitTest;

// The window's edge counts: 5 - 4.5 is exactly 0.5. A window of 0 asks for no earlier tap, so any
// tap counts.
TEST(TapRule, ADoubleTapNeedsTheSecondTapInsideItsWindow) {
  struct Case {
    float now, last, window;
    bool counts;
  } cases[] = {{5, 4.6f, 0.5f, true}, {5, 4.5f, 0.5f, true}, {5, 4.4f, 0.5f, false},
               {5, -1, 0.5f, false},  {5, -1, 0, true},      {5, 1, 0, true}};
  for (auto& c : cases) EXPECT_EQ(TapReaction::Counts(c.now, c.last, c.window), c.counts) << c.now - c.last;
}

TEST_F(TapReactionTest, ATapPlaysItsAnimationOnceAndTapsMeanwhileAreIgnored) {
  Load(R"({"objects": [
    {"id": "bell", "name": "Bell", "components": [
      {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json", "animation": "idle"},
      {"type": "TapReaction", "animation": "wave", "restAnimation": "idle", "tapFrom": 3,
       "onTapFrom": [{"target": "shelf", "action": "SetActive", "args": ["true"]}]}]},
    {"id": "shelf", "name": "Shelf", "active": false}
  ]})");
  auto* bell = On<TapReaction>("Bell");
  ASSERT_NE(bell, nullptr);
  int taps = 0;
  auto sub = bell->OnTapEvent.Listen([&](int n) { taps = n; });
  Step(2);
  auto* skel = bell->GetComponent<yl::SkeletonAnimation>();
  EXPECT_TRUE(bell->Tap());
  EXPECT_TRUE(bell->IsPlaying());
  EXPECT_EQ(skel->state()->GetCurrent(0)->Name(), "wave");
  // Ten frames are about 0.17 seconds, still inside the swing.
  Step(10);
  EXPECT_FALSE(bell->Tap());
  // The half-second swing over, it rests again and answers the next tap.
  Step(30);
  EXPECT_FALSE(bell->IsPlaying());
  EXPECT_EQ(skel->state()->GetCurrent(0)->Name(), "idle");
  EXPECT_TRUE(bell->Tap());
  Step(40);
  EXPECT_FALSE(yl::World::Get().Find("Shelf", true)->activeSelf());
  // From the third tap on the reveal runs.
  EXPECT_TRUE(bell->Tap());
  // Tap was called four times, but the one refused during the swing is not counted.
  EXPECT_EQ(taps, 3);
  EXPECT_TRUE(yl::World::Get().Find("Shelf", true)->activeSelf());
  std::string out;
  yl::QueryDeclaredField(*bell, "taps", out);
  EXPECT_EQ(out, "3");
}

}  // namespace
