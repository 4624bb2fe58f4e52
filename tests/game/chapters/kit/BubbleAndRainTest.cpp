/*
 * Checks a speech bubble and a rain effect, both of which fade over time and report by events.
 * Each test counts the events and steps through the fades, looking above all at what happens when
 * a change comes before the last one has finished.
 */
#include <string>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "game/chapters/kit/RainEffect.h"
#include "game/fx/EffectObjects.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

using BubbleTest = KitTest;
using RainTest = KitTest;

// As the driver asks: the component's own answer, else its declared fields.
std::string Field(yl::Component* c, const std::string& name) {
  // The component's own answer is asked for first, and the declared field is read only if it gives
  // none. A name that neither knows fails the test and returns an empty text.
  std::string out;
  auto* q = dynamic_cast<yl::IDriverQueryable*>(c);
  EXPECT_TRUE((q && q->DriverGet(name, out)) || yl::QueryDeclaredField(*c, name, out)) << name;
  return out;
}

TEST_F(BubbleTest, ABubbleShownAgainWhileItsHideRunsStaysShown) {
  Load(R"({"objects": [
    {"id": "tip", "name": "Tip", "components": [{"type": "MiscTip", "tipSR": "tip/Bubble", "targetScale": 2.6}], "children": [
      {"name": "Bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]}
  ]})");
  auto* tip = On<MiscTip>("Tip");
  ASSERT_NE(tip, nullptr);
  int shown = 0, hidden = 0;
  auto a = tip->OnShowTipEvent.Listen([&] { ++shown; });
  auto b = tip->OnHideTipEvent.Listen([&] { ++hidden; });
  Step(1);
  EXPECT_EQ(Field(tip, "IsShow"), "false");
  tip->ShowTip();
  Step(60);
  EXPECT_EQ(Field(tip, "visible"), "true");
  yl::Transform* bubble = yl::World::Get().Find("Tip/Bubble", true)->transform();
  EXPECT_NEAR(bubble->localScale().x, 2.6f, 1e-3f);
  // Hidden, and shown again before the hide is over (the weaver's "TipColor" on a woven colour).
  tip->HideTip();
  // Short enough that the hide is still running when the bubble is shown again.
  Step(18);
  tip->ShowTip();
  Step(90);
  EXPECT_EQ(Field(tip, "IsShow"), "true");
  EXPECT_EQ(Field(tip, "visible"), "true");
  EXPECT_NEAR(bubble->localScale().x, 2.6f, 1e-3f);
  EXPECT_EQ(shown, 2);
  // The interrupted hide must neither report nor switch the bubble off later, so there are two
  // shows and no hide, even after 90 more steps.
  EXPECT_EQ(hidden, 0);
  // A hide that runs its course reports once, then the bubble is off.
  tip->HideTip(true);
  Step(60);
  EXPECT_EQ(hidden, 1);
  // Hiding with true also removes the component from its object, so it cannot be shown again.
  EXPECT_FALSE(yl::World::Get().Find("Tip", true)->GetComponent<MiscTip>());
}

TEST_F(RainTest, RainFadesInAndOutOverTheCameraView) {
  Load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [20, 3, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "Rain", "components": [{"type": "RainEffect", "intensity": 0.305, "fadeDuration": 0.5}]}
  ]})");
  yl::Camera::main()->SetScreenSize({1920, 1080});
  auto* rain = On<RainEffect>("Rain");
  ASSERT_NE(rain, nullptr);
  int started = 0, stopped = 0;
  auto a = rain->OnRainStartedEvent.Listen([&] { ++started; });
  auto b = rain->OnRainStoppedEvent.Listen([&] { ++stopped; });
  Step(2);
  // Stopping rain that never fell reports nothing.
  rain->StopRain();
  Step(60);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(Field(rain, "drops"), "0");
  rain->StartRain();
  // About half of the 0.5 s fade, hence an alpha around the middle; the next 30 steps carry it
  // past the end.
  Step(15);
  float half = rain->Alpha();
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  Step(30);
  EXPECT_EQ(started, 1);
  EXPECT_NEAR(rain->Alpha(), 1, 1e-4f);
  // Kept as the measure for the light rain, so that the count at full intensity can be compared
  // with it further down.
  int light = rain->particles->particleCount();
  EXPECT_GT(light, 0);
  EXPECT_NEAR(rain->particles->rateOverTime, rain->RateFor(0.305f), 1e-3f);
  // The drops come down over the view wherever the camera goes.
  yl::Camera::main()->transform()->SetPosition({40, 3, -10});
  Step(1);
  // The particles follow the camera's x and y, which a single step must be enough to update.
  EXPECT_NEAR(rain->particles->transform()->position().x, 40, 1e-3f);
  EXPECT_NEAR(rain->particles->transform()->position().y, 3, 1e-3f);
  // Harder rain, more drops.
  rain->SetIntensity(1);
  Step(120);
  EXPECT_GT(rain->particles->particleCount(), light * 2);
  rain->StopRain();
  Step(15);
  // The rain counts as over from the moment it is stopped, but its drops stay until the fade ends.
  // The stop event comes only then, together with a drop count of 0.
  EXPECT_EQ(Field(rain, "raining"), "false");
  EXPECT_GT(rain->particles->particleCount(), 0);
  Step(30);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(Field(rain, "drops"), "0");
  EXPECT_NEAR(rain->Alpha(), 0, 1e-4f);
}

}  // namespace
