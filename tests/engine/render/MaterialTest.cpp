#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTweens.h"

// One sprite filling the middle of the screen: camera size 1 -> 90 px per unit; a 128 px picture
// at 100 px per unit is 1.28 units = 115 px, centred at (160, 90).
class MaterialTest : public RenderTest {
 protected:
  yl::SpriteRenderer* Quadrants() {
    MakeCamera(1);
    auto tex = yl::Textures::Load("textures/sandbox/quadrants.png");
    EXPECT_NE(tex, nullptr);
    return MakeSprite(tex, {0, 0, 0}, 100);
  }
  // centres of the picture's quadrants on screen
  static constexpr int kLeft = 160 - 28, kRight = 160 + 28, kTop = 90 - 28, kBottom = 90 + 28;
};

TEST_F(MaterialTest, PlainSpriteShowsItsPictureTheRightWayUp) {
  Quadrants();
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 230, 40, 40, 3);      // red top-left
  EXPECT_RGB_NEAR(Pixel(kRight, kTop), 40, 200, 60, 3);     // green top-right
  EXPECT_RGB_NEAR(Pixel(kLeft, kBottom), 40, 80, 230, 3);   // blue bottom-left
  EXPECT_RGB_NEAR(Pixel(kRight, kBottom), 240, 220, 40, 3); // yellow bottom-right
  EXPECT_RGB_NEAR(Pixel(20, 20), 0, 0, 0, 1);
}

TEST_F(MaterialTest, FlipsMirrorThePictureInPlace) {
  auto* s = Quadrants();
  s->flipX = true;
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 40, 200, 60, 3);    // green now top-left
  EXPECT_RGB_NEAR(Pixel(kRight, kBottom), 40, 80, 230, 3);  // blue bottom-right
  s->flipX = false;
  s->flipY = true;
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 40, 80, 230, 3);     // blue now top-left
  EXPECT_RGB_NEAR(Pixel(kRight, kTop), 240, 220, 40, 3);
}

TEST_F(MaterialTest, AlphaAndColorMultiply) {
  auto* s = Quadrants();
  s->material()->SetFloat("_Alpha", 0.5f);
  s->material()->SetColor("_Color", {1, 0.5f, 1, 1});
  Render();
  // over black: colour x tint x alpha
  EXPECT_RGB_NEAR(Pixel(kRight, kBottom), 120, 55, 20, 4);
  s->material()->SetFloat("_Alpha", 0);
  Render();
  EXPECT_RGB_NEAR(Pixel(kRight, kBottom), 0, 0, 0, 1);
}

TEST_F(MaterialTest, UvOffsetScrollsAndWraps) {
  auto* s = Quadrants();
  s->material()->SetFloat("_OffsetUvX", 0.5f);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 40, 200, 60, 3);   // green moved to the left
  EXPECT_RGB_NEAR(Pixel(kRight, kTop), 230, 40, 40, 3);  // red wrapped round to the right
  s->material()->SetFloat("_OffsetUvX", 1.5f);            // whole turns change nothing more
  s->material()->SetFloat("_OffsetUvY", 0.5f);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 240, 220, 40, 3);  // both axes: yellow comes to the top-left
  // the scroller's way: "_MainTex_ST" = (scale x, scale y, offset x, offset y) in a property block
  s->material()->SetFloat("_OffsetUvX", 0);
  s->material()->SetFloat("_OffsetUvY", 0);
  yl::MaterialPropertyBlock blk;
  blk.SetColor("_MainTex_ST", {1, 1, 0.5f, 0});
  s->SetPropertyBlock(blk);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 40, 200, 60, 3);
}

TEST_F(MaterialTest, FadeDissolvesFromNothingToEverything) {
  auto* s = Quadrants();
  auto count = [&] {
    int lit = 0;
    for (int y = 40; y < 140; y += 4)
      for (int x = 110; x < 210; x += 4) lit += Pixel(x, y).r + Pixel(x, y).g + Pixel(x, y).b > 30;
    return lit;
  };
  s->material()->SetFloat("_FadeAmount", -0.1f);
  Render();
  int full = count();
  s->material()->SetFloat("_FadeAmount", 0.5f);
  Render();
  int half = count();
  s->material()->SetFloat("_FadeAmount", 1);
  Render();
  EXPECT_EQ(count(), 0);
  EXPECT_GT(full, 500);
  EXPECT_LT(half, full);
  EXPECT_GT(half, 0);
}

TEST_F(MaterialTest, TwistRestsAtPiAndSwirlsInBetween) {
  auto* s = Quadrants();
  Render();
  SDL_Color plain = Pixel(kLeft + 10, kTop + 10);
  s->material()->SetFloat("_TwistUvAmount", 3.14f);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft + 10, kTop + 10), plain.r, plain.g, plain.b, 6);
  s->material()->SetFloat("_TwistUvAmount", 1.57f);
  Render();
  SDL_Color twisted = Pixel(kLeft + 10, kTop + 10);
  EXPECT_GT(std::abs(int(twisted.r) - plain.r) + std::abs(int(twisted.g) - plain.g) + std::abs(int(twisted.b) - plain.b), 60);
}

TEST_F(MaterialTest, ShineBrightensItsBandOnly) {
  auto* s = Quadrants();
  Render();
  SDL_Color before = Pixel(kLeft + 20, kTop + 20);
  s->material()->SetFloat("_ShineLocation", 0.5f);
  s->material()->SetFloat("_ShineWidth", 0.12f);
  Render();
  // the band runs through the centre; the blue corner far from it keeps its colour
  SDL_Color mid = Pixel(kLeft + 20, kTop + 20);
  EXPECT_GT(int(mid.r) + mid.g + mid.b, int(before.r) + before.g + before.b + 200);
  EXPECT_RGB_NEAR(Pixel(kLeft - 20, kBottom + 20), 40, 80, 230, 4);
}

TEST_F(MaterialTest, ClipUvDownCutsTheBottomAway) {
  auto* s = Quadrants();
  s->material()->SetFloat("_ClipUvDown", 0.5f);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 230, 40, 40, 3);     // the top half stays where it was
  EXPECT_RGB_NEAR(Pixel(kLeft, kBottom), 0, 0, 0, 1);      // the bottom half is gone
  s->material()->SetFloat("_ClipUvDown", 0);
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kBottom), 40, 80, 230, 3);  // risen again
}

TEST_F(MaterialTest, DistortionMovesThePictureAndZeroLeavesItExact) {
  auto* s = Quadrants();
  auto snapshot = [&] {
    std::vector<uint32_t> px;
    for (int y = 20; y < 160; y += 2)
      for (int x = 90; x < 230; x += 2) {
        SDL_Color c = Pixel(x, y);
        px.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
      }
    return px;
  };
  Render();
  auto plain = snapshot();
  s->material()->SetFloat("_DistortAmount", 2);
  Render();
  auto wobbly = snapshot();
  int changed = 0;
  for (size_t i = 0; i < plain.size(); ++i) changed += plain[i] != wobbly[i];
  EXPECT_GT(changed, 100);
  s->material()->SetFloat("_DistortAmount", 0);
  Render();
  EXPECT_EQ(snapshot(), plain);
}

TEST_F(MaterialTest, OwnMaterialCopyLeavesTheSharedOneAlone) {
  auto shared = yl::Materials::Get("test_shared");
  shared->SetFloat("_Alpha", 1);
  auto* a = Quadrants();
  auto* b = MakeSprite(a->sprite.texture, {0, 0, 0}, 100);
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  a->material()->SetFloat("_Alpha", 0.2f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Alpha"), 1);
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_NE(a->sharedMaterial(), shared);
  EXPECT_EQ(yl::Materials::Get("test_shared"), shared);  // loaded once, by name
  // a property block wins over the material without copying it
  yl::MaterialPropertyBlock blk;
  blk.SetFloat("_Alpha", 0.0f);
  b->SetPropertyBlock(blk);
  EXPECT_FLOAT_EQ(b->Params().alpha, 0);
  EXPECT_EQ(b->sharedMaterial(), shared);
  yl::Materials::Clear();
}

TEST_F(MaterialTest, MaterialTweensRunAndStopByMaterial) {
  auto* s = Quadrants();
  auto mat = s->material();
  mat->SetFloat("_Alpha", 0.5f);
  yl::RenderTweens::MaterialFloat(mat, "_Alpha", 1, 0.4f)->SetEase(yl::Ease::Linear);
  yl::Tweens::Update(0.2f, 0.2f);
  EXPECT_NEAR(mat->GetFloat("_Alpha"), 0.75f, 1e-3);
  EXPECT_EQ(yl::Tweens::Kill(mat.get()), 1);  // "stop running tweens on the material"
  yl::Tweens::Update(0.2f, 0.2f);
  EXPECT_NEAR(mat->GetFloat("_Alpha"), 0.75f, 1e-3);
  auto fade = yl::RenderTweens::Fade(s, 0, 1)->SetEase(yl::Ease::Linear);
  yl::Tweens::Update(0.5f, 0.5f);
  EXPECT_NEAR(s->color.a, 0.5f, 1e-3);
  yl::DestroyImmediate(s->gameObject());
  yl::Tweens::Update(0.1f, 0.1f);  // its target is gone: the tween ends instead of writing freed memory
  EXPECT_FALSE(fade->IsActive());
}

TEST_F(MaterialTest, SettingsReadMaterialPropertiesFromTheScene) {
  yl::Material m;
  m.ReadJson(nlohmann::json::parse(R"({"_Alpha": 0.25, "_Color": "#ff000080", "blend": "additive", "_Bad": {}})"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 0.25f);
  EXPECT_NEAR(m.GetColor("_Color").a, 0.5f, 0.01f);
  EXPECT_EQ(m.blend, yl::BlendMode::Additive);
  EXPECT_FALSE(m.HasProperty("_Bad"));
  m.ReadJson(nlohmann::json::parse(R"({"_MainTex": "textures/sandbox/white.png", "_NoiseTex": "textures/none.png"})"));
  ASSERT_NE(m.GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(m.GetTexture("_MainTex")->width(), 64);
  EXPECT_EQ(m.GetTexture("_NoiseTex"), nullptr);
}

TEST_F(MaterialTest, MeshRendererDrawsItsMaterialsMainTexture) {
  MakeCamera(1);
  auto* go = yl::GameObject::Create("mesh");
  auto* mr = go->AddComponent<yl::MeshRenderer>();
  mr->size = {1.28f, 1.28f};
  mr->color = {0, 1, 0, 1};
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 0, 255, 0, 1);  // no texture yet: a plain coloured quad
  mr->color = yl::Color::White();
  mr->material()->SetTexture("_MainTex", yl::Textures::Load("textures/sandbox/quadrants.png"));
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 230, 40, 40, 3);
  // a frame animation swaps the picture in the material
  mr->material()->SetTexture("_MainTex", White());
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft, kTop), 255, 255, 255, 1);
  // an own mesh: one triangle covering the left half
  mr->vertices = {{-0.64f, 0.64f}, {0, 0.64f}, {-0.64f, -0.64f}};
  mr->uvs = {{0, 0}, {1, 0}, {0, 1}};
  mr->indices = {0, 1, 2};
  Render();
  EXPECT_RGB_NEAR(Pixel(kLeft - 10, kTop), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(Pixel(kRight, kBottom), 0, 0, 0, 1);
}
