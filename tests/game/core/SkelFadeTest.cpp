/*
 * Fades a renderer's colour over time and checks where the result is written. The timed fade goes
 * into the property block with red, green and blue multiplied by alpha, while the alpha-only
 * update changes the renderer's own material. The shared material only supplies the starting
 * colour.
 */
#include "engine/render/Renderer.h"
#include "game/core/GameManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Draws nothing; the tests read the property block and the material, so no real mesh is needed.
struct MeshStandIn : yl::Renderer {
  void Emit(yl::RenderContext&) override {}
};

class SkelFadeTest : public GameTest {};

TEST_F(SkelFadeTest, FadeIsPremultipliedFromTheSharedColourAndCanSwitchTheObjectOff) {
  auto* go = yl::GameObject::Create("skeleton");
  auto* r = go->AddComponent<MeshStandIn>();
  auto shared = std::make_shared<yl::Material>("skin");
  shared->SetColor("_Color", {0.5f, 1.f, 0.25f, 1.f});
  r->SetSharedMaterial(shared);

  GameUtility::FadeSkelMeshRenderer(r, 1.f, 0.f, 0.5f, true);
  EXPECT_EQ(r->propertyBlock().colors.at("_Color"), (yl::Color{0.5f, 1.f, 0.25f, 1.f}));
  // 15 frames of 1/60 s are 0.25 s, half of the fade, so alpha is near 0.5 and red near 0.5 * 0.5
  // = 0.25.
  Step(15);  // halfway, linear
  yl::Color half = r->propertyBlock().colors.at("_Color");
  EXPECT_NEAR(half.a, 0.5f, 0.02f);
  EXPECT_NEAR(half.r, 0.5f * half.a, 1e-4f);
  EXPECT_NEAR(half.g, 1.f * half.a, 1e-4f);
  EXPECT_NEAR(half.b, 0.25f * half.a, 1e-4f);
  EXPECT_TRUE(go->activeSelf());
  // Brings the total to 35 frames, past the 30 the fade needs.
  Step(20);
  EXPECT_EQ(r->propertyBlock().colors.at("_Color"), (yl::Color{0, 0, 0, 0}));
  EXPECT_FALSE(go->activeSelf());
  // The shared material itself is never touched.
  EXPECT_EQ(shared->GetColor("_Color"), (yl::Color{0.5f, 1.f, 0.25f, 1.f}));

  // The alpha-only form works on the renderer's own copy.
  GameUtility::FadeSkelMeshRendererUpdate(r, 0.3f);
  EXPECT_EQ(r->material()->GetColor("_Color"), (yl::Color{0.5f, 1.f, 0.25f, 0.3f}));
  EXPECT_EQ(shared->GetColor("_Color").a, 1.f);
  GameUtility::SetSkelMeshRendererColor(r, {1, 0, 0, 1});
  EXPECT_EQ(r->propertyBlock().colors.at("_Color"), (yl::Color{1, 0, 0, 1}));
}

TEST_F(SkelFadeTest, FadeEndsWithItsRenderer) {
  auto* go = yl::GameObject::Create("skeleton");
  auto* r = go->AddComponent<MeshStandIn>();
  GameUtility::FadeSkelMeshRenderer(r, 0.f, 1.f, 1.f, false);
  Step(5);
  yl::Destroy(go);
  // Runs on past the fade's full second with the renderer gone; no tween may be left.
  Step(80);
  EXPECT_EQ(yl::Tweens::ActiveCount(), 0u);
}

}  // namespace
