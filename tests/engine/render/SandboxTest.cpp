#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/Particles.h"
#include "engine/text/TextRenderer.h"

// The demo scene drawn headless at 1280x720 (72 px per unit, world (x, y) at
// (640 + 72x, 360 - 72y)); the frame is kept as sandbox.png in the build folder.
class SandboxTest : public RenderTest {
 protected:
  int Width() const override { return 1280; }
  int Height() const override { return 720; }
  static int X(float wx) { return int(640 + 72 * wx); }
  static int Y(float wy) { return int(360 - 72 * wy); }
};

TEST_F(SandboxTest, DemoSceneDrawsEveryKindOfThing) {
  ASSERT_TRUE(yl::World::Get().LoadSceneNow("sandbox"));
  for (int i = 0; i < 30; ++i) yl::Engine::Get().Frame(1.f / 60);
  Render();
  ASSERT_TRUE(rs->SaveScreenshot(std::string(YENLO_BINARY_DIR) + "/sandbox.png"));

  // global light 0.75 over the effect row; the lantern's centre disc is (255, 236, 180)
  EXPECT_RGB_NEAR(Pixel(X(-7), Y(3)), 191, 177, 135, 6);
  // _Alpha 0.4 over the background paper beside it
  SDL_Color paper = Pixel(X(-5) + 60, Y(3));
  EXPECT_RGB_NEAR(Pixel(X(-5), Y(3)), 0.4 * 191 + 0.6 * paper.r, 0.4 * 177 + 0.6 * paper.g, 0.4 * 135 + 0.6 * paper.b, 5);
  // _Color #60a0ff tints
  EXPECT_RGB_NEAR(Pixel(X(-3), Y(3)), 72, 111, 135, 6);
  // shine brightens the centre beyond the plain lantern
  EXPECT_GT(Pixel(X(3), Y(3)).b, 170);
  // scrolled quadrants: green shows in the top-left quarter
  SDL_Color scroll = Pixel(X(5) - 30, Y(3) - 30);
  EXPECT_GT(scroll.g, scroll.r + 60);
  // sorting: the Player layer covers SceneGo despite its order 100; blue (order 1) covers red
  SDL_Color overlapRG = Pixel(X(-6.3f), Y(0.75f));
  EXPECT_GT(overlapRG.r, overlapRG.g + 80);
  SDL_Color overlapRB = Pixel(X(-5.7f), Y(0.45f));
  EXPECT_GT(overlapRB.b, overlapRB.r + 80);
  // lamps: the ground near the warm lamp is brighter and warmer than the ground between them
  SDL_Color nearLamp = Pixel(X(-5), Y(-4)), between = Pixel(X(0), Y(-4.6f));
  EXPECT_GT(nearLamp.r, between.r + 30);
  EXPECT_GT(nearLamp.r, nearLamp.b);
  // particles are alive
  auto* sparks = yl::World::Get().Find("Sparks")->GetComponent<yl::ParticleSystem>();
  EXPECT_GT(sparks->particleCount(), 10);
  // text: glyph ink in both lines, one quad per character
  auto* noto = yl::World::Get().Find("Text Noto")->GetComponent<yl::TextRenderer>();
  auto* wenkai = yl::World::Get().Find("Text WenKai")->GetComponent<yl::TextRenderer>();
  EXPECT_EQ(noto->Layout().quads.size(), 11u);  // 汉字之美 粗体 斜体 红色 大: spaces make none
  EXPECT_GT(wenkai->Layout().lines.size(), 1u);  // wrapped in its 560 px box
  int ink = 0;
  for (int x = X(-4); x < X(4); x += 2) ink += Pixel(x, Y(1.1f)).r > 150;
  EXPECT_GT(ink, 20);
}
