/*
 * Plays frame animations, the press effect and the flickering light in small scenes, stepping a
 * counted number of frames and then reading what the components show. Animation tests subscribe to
 * the play event to record the frame numbers as they are announced. A step stands for a sixtieth
 * of a second, so the step counts are chosen to outlast, or stay within, the animation times in
 * the scene text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/Texture.h"
#include "FxFixture.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/FloatComponents.h"
#include "game/fx/SpriteAnimation.h"

namespace {

class EffectsTest : public FxTest {
 protected:
  // Frames told apart by their rectangles on one texture.
  static std::vector<yl::Sprite> Frames(int n) {
    // The x of each rectangle is the frame's index, so a test can read back from the renderer
    // which frame is showing.
    std::vector<yl::Sprite> out;
    for (int i = 0; i < n; ++i) {
      yl::Sprite s;
      s.rect = {float(i), 0, 1, 1};
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(EffectsTest, AOneShotFrameAnimationEndsOnceOnItsLastFrame) {
  Load(R"({"objects": [{"name": "Anim", "components": [{"type": "SpriteRenderer"},
    {"type": "SpriteAnimation", "autoPlay": false, "isLoop": false, "updateType": 1, "animaIntervalTime": 0.1}]}]})");
  Step(1);
  auto* a = On<SpriteAnimation>("Anim");
  auto* sr = On<yl::SpriteRenderer>("Anim");
  ASSERT_TRUE(a && sr);
  struct Case {
    int frames;
    bool forceEnd;
    std::vector<int> shown;
  } cases[] = {{5, false, {0, 1, 2, 3, 4}}, {8, true, {6, 7}}};
  // Both cases reuse one component, which is why the listeners are removed after each round; left
  // in place, they would refer to locals that are gone.
  for (auto& c : cases) {
    a->SetSprites(Frames(c.frames));
    std::vector<int> shown;
    int ends = 0;
    int s1 = a->OnAnimationPlayEvent.Subscribe([&](int i, float) { shown.push_back(i); });
    int s2 = a->OnAnimaEnd.AddListener([&](const std::vector<std::string>&) { ++ends; });
    // Forcing the end plays just the last two frames: with 8 frames the event gives 6, 7 and then
    // 8, the step past the end.
    if (c.forceEnd) a->ForcePlayEnd();
    else a->Play(true);
    // Two seconds, well beyond the 0.5 seconds that five frames of 0.1 need.
    Step(120);
    a->OnAnimationPlayEvent.Unsubscribe(s1);
    a->OnAnimaEnd.RemoveListener(s2);
    // The step past the end is announced too, then ends the animation and shows nothing new.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.frames);
    shown.pop_back();
    EXPECT_EQ(shown, c.shown) << c.frames;
    EXPECT_EQ(ends, 1) << c.frames;
    EXPECT_FALSE(a->IsPlaying);
    EXPECT_EQ(int(sr->sprite.rect.x), c.frames - 1);
  }
  // Looping wraps to the first frame instead.
  a->isLoop = true;
  a->SetSprites(Frames(3));
  a->Play(true);
  // About 0.42 seconds, longer than the 0.3 that three frames take, so the animation has passed
  // its end once.
  Step(25);
  EXPECT_TRUE(a->IsPlaying);
}

TEST_F(EffectsTest, ThePressEffectStartsOnceAndStopsOnce) {
  Load(R"({"objects": [{"name": "Fx", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]},
    {"type": "SpriteAnimation", "autoPlay": false, "isLoop": true, "updateType": 1, "animaIntervalTime": 0.1},
    {"type": "FX_PickUp"}]}]})");
  Step(1);
  auto* fx = On<FX_PickUp>("Fx");
  auto* anim = On<SpriteAnimation>("Fx");
  ASSERT_TRUE(fx && anim);
  anim->SetSprites(Frames(6));
  int restarts = 0;
  // Counts how often frame 0 is announced. Six frames last 0.6 seconds and only 25 steps are run,
  // so the loop cannot wrap and add to the count by itself.
  anim->OnAnimationPlayEvent.Subscribe([&](int i, float) { restarts += i == 0; });
  fx->Play();
  Step(25);
  int frameAfter = anim->Index();
  fx->Play();  // already playing: nothing restarts
  EXPECT_EQ(anim->Index(), frameAfter);
  EXPECT_EQ(restarts, 1);
  EXPECT_NEAR(fx->spriteRenderer->color.a, 1, 1e-3f);
  fx->Stop();
  Step(25);
  EXPECT_FALSE(anim->IsPlaying);
  EXPECT_NEAR(fx->spriteRenderer->color.a, 0, 1e-3f);
  fx->Stop();
  EXPECT_FALSE(fx->IsPlaying);
}

TEST_F(EffectsTest, AFlickeringLightIsHeldAtItsBoundsAndTurnsThere) {
  Load(R"({"objects": [{"name": "Lamp", "components": [{"type": "Light2D", "intensity": 0.9},
    {"type": "LightFloat", "isRandoxstensity": true, "randoxstensity": [0.5, 1.0], "instensityChangeSpeed": 0.07}]}]})");
  Step(1);
  auto* light = On<yl::Light2D>("Lamp");
  ASSERT_NE(light, nullptr);
  std::vector<float> seen;
  // Moves of 0.07 from 0.9 give 0.97 and then 1.04, so a reading of exactly 1 shows the value was
  // held at the bound.
  for (int i = 0; i < 20; ++i) {
    Step(1);
    seen.push_back(light->intensity);
  }
  for (float v : seen) {
    EXPECT_GE(v, 0.5f - 1e-5f);
    EXPECT_LE(v, 1.0f + 1e-5f);
  }
  // It reached the maximum exactly and went down in the next frame.
  auto top = std::find_if(seen.begin(), seen.end(), [](float v) { return std::fabs(v - 1.f) < 1e-5f; });
  // Both checks must stop the test: the first makes top + 1 valid, the second makes it readable.
  ASSERT_NE(top, seen.end());
  ASSERT_NE(top + 1, seen.end());
  EXPECT_LT(*(top + 1), 1.f);
}

}  // namespace
