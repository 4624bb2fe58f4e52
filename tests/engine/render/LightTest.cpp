#include "RenderFixture.h"
#include "engine/render/Light2D.h"
#include "engine/render/RenderTweens.h"

class LightTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MakeCamera(1);
    // a white sprite over the whole view
    auto* s = MakeSprite(White(), {0, 0, 0}, 16);
    s->transform()->SetLocalScale({4, 4, 1});
  }
  yl::Light2D* AddLight(yl::LightType t, yl::Color c, float intensity, yl::Vec3 pos = {}) {
    auto* go = yl::GameObject::Create("light");
    go->transform()->SetPosition(pos);
    auto* l = go->AddComponent<yl::Light2D>();
    l->lightType = t;
    l->color = c;
    l->intensity = intensity;
    return l;
  }
};

TEST_F(LightTest, NoLightsLeaveTheWorldUnlit) {
  Render();
  EXPECT_RGB_NEAR(Pixel(50, 50), 255, 255, 255, 1);
}

TEST_F(LightTest, GlobalLightMultipliesTheWorldButNotTheOverlay) {
  // A world that is not white, so a light that paints its colour over it instead of multiplying
  // shows up.
  yl::World::Get().Find("sprite")->GetComponent<yl::SpriteRenderer>()->color = {0.5f, 1, 1, 1};
  AddLight(yl::LightType::Global, {1, 0.5f, 0.25f, 1}, 0.8f);
  rs->AddOverlay(0, [](yl::DrawList& dl) { dl.AddRect({0, 0, 20, 20}, yl::Color::White()); });
  Render();
  EXPECT_RGB_NEAR(Pixel(100, 100), 102, 102, 51, 4);
  EXPECT_RGB_NEAR(Pixel(10, 10), 255, 255, 255, 1);  // the UI is never lit
}

TEST_F(LightTest, FullGlobalLightLeavesTheWorldAsItIs) {
  yl::World::Get().Find("sprite")->GetComponent<yl::SpriteRenderer>()->color = {0.5f, 0.25f, 1, 1};
  AddLight(yl::LightType::Global, yl::Color::White(), 0.6f);
  AddLight(yl::LightType::Global, yl::Color::White(), 0.6f);  // together more than full
  Render();
  EXPECT_RGB_NEAR(Pixel(100, 100), 128, 64, 255, 2);
}

TEST_F(LightTest, PointLightFadesFromInnerToOuterRadius) {
  auto* l = AddLight(yl::LightType::Point, yl::Color::White(), 1, {0, 0, 0});
  l->pointLightInnerRadius = 0.2f;
  l->pointLightOuterRadius = 0.8f;  // 72 px on screen
  Render();
  EXPECT_GT(Pixel(160, 90).r, 240);
  int mid = Pixel(160 + 45, 90).r;
  EXPECT_GT(mid, 10);
  EXPECT_LT(mid, 230);
  EXPECT_LT(Pixel(160 + 90, 90).r, 8);  // outside the outer radius: dark (no global light)
  // the software light map follows the same rule as LightAt
  float at = l->LightAt({0.5f, 0}).r * 255;
  EXPECT_NEAR(mid, at, 25);
}

TEST_F(LightTest, IntensityTweenChangesTheLitColour) {
  auto* g = AddLight(yl::LightType::Global, yl::Color::White(), 0.2f);
  Render();
  EXPECT_NEAR(Pixel(100, 100).g, 51, 4);
  yl::RenderTweens::LightIntensity(g, 1, 1)->SetEase(yl::Ease::Linear);
  yl::Tweens::Update(0.5f, 0.5f);
  EXPECT_NEAR(g->intensity, 0.6f, 1e-3);
  Render();
  EXPECT_NEAR(Pixel(100, 100).g, 153, 4);
}

// Global light alone multiplies each pixel of the world by its colour, exactly as the light map
// would (whole-number sums, rounded down), whatever lies under it.
TEST_F(LightTest, GlobalLightAloneScalesEveryPixelExactly) {
  auto* sr = yl::World::Get().Find("sprite")->GetComponent<yl::SpriteRenderer>();
  sr->color = {0.5f, 0.9f, 0.2f, 1};
  Render();
  SDL_Color unlit = Pixel(100, 100);
  AddLight(yl::LightType::Global, {1, 0.5f, 0.25f, 1}, 0.83f);
  Render();
  SDL_Color a = yl::ToSdlColor(yl::Color{1, 0.5f, 0.25f, 1} * 0.83f);
  SDL_Color lit = Pixel(100, 100);
  EXPECT_EQ(lit.r, unlit.r * a.r / 255);
  EXPECT_EQ(lit.g, unlit.g * a.g / 255);
  EXPECT_EQ(lit.b, unlit.b * a.b / 255);
  EXPECT_EQ(Pixel(0, 0).r, lit.r);  // the same everywhere, edges included
  EXPECT_EQ(Pixel(319, 179).g, lit.g);
}
