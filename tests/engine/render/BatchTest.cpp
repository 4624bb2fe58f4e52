#include "RenderFixture.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"

TEST_F(RenderTest, ConsecutiveQuadsWithTheSameStateShareOneCall) {
  auto a = White(8, "a"), b = White(8, "b");
  yl::DrawList dl;
  for (int i = 0; i < 50; ++i) dl.AddQuad(a, {float(i), 0, 4, 4}, {0, 0, 1, 1}, yl::Color::White());
  EXPECT_EQ(dl.BatchCount(), 1u);
  dl.AddQuad(b, {0, 10, 4, 4}, {0, 0, 1, 1}, yl::Color::White());
  dl.AddQuad(b, {0, 10, 4, 4}, {0, 0, 1, 1}, yl::Color::White(), yl::BlendMode::Additive);
  dl.PushClip({0, 0, 100, 100});
  dl.AddQuad(b, {0, 10, 4, 4}, {0, 0, 1, 1}, yl::Color::White(), yl::BlendMode::Additive);
  dl.PopClip();
  EXPECT_EQ(dl.BatchCount(), 4u);  // texture, blend and clip changes each start a batch
  EXPECT_EQ(dl.Submit(rs->renderer()), 4);
  EXPECT_EQ(dl.Batches()[0].indexCount, 50 * 6);
}

TEST_F(RenderTest, SortedSpritesSharingATextureBatchTogether) {
  MakeCamera(5);
  auto a = White(8, "a"), b = White(8, "b");
  // 40 sprites alternating textures in creation order; grouped by sorting order they need 2 calls
  for (int i = 0; i < 40; ++i) {
    auto* s = MakeSprite(i % 2 ? a : b, {float(i % 8) - 4, float(i / 8) - 2, 0}, 16);
    s->sortingOrder = i % 2;
  }
  Render();
  EXPECT_EQ(rs->Stats().worldItems, 40);
  int grouped = rs->Stats().drawCalls;
  EXPECT_EQ(grouped, 2);
  // the same sorting keys for all: ties are grouped by texture, still 2 calls
  for (auto* s : yl::FindObjectsOfType<yl::SpriteRenderer>()) s->sortingOrder = 0;
  Render();
  EXPECT_EQ(rs->Stats().drawCalls, 2);
  // interleaved sorting orders defeat merging: one call per sprite
  int i = 0;
  for (auto* s : yl::FindObjectsOfType<yl::SpriteRenderer>()) s->sortingOrder = i++;
  Render();
  EXPECT_EQ(rs->Stats().drawCalls, 40);
}

TEST_F(RenderTest, ClipRectangleLimitsDrawing) {
  yl::DrawList dl;
  dl.AddRect({0, 0, 320, 180}, yl::Color::Black(), yl::BlendMode::None);
  dl.PushClip({100, 50, 40, 30});
  dl.PushClip({120, 0, 200, 200});  // nested: the intersection 120..140 x 50..80
  dl.AddRect({0, 0, 320, 180}, {1, 1, 1, 1});
  dl.PopClip();
  dl.PopClip();
  dl.AddRect({0, 170, 10, 10}, {0, 0, 1, 1});  // after the pops nothing is clipped
  SDL_RenderClear(rs->renderer());
  dl.Submit(rs->renderer());
  if (shot) SDL_FreeSurface(shot);
  shot = rs->ReadPixels();
  EXPECT_RGB_NEAR(Pixel(130, 60), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(Pixel(110, 60), 0, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(130, 90), 0, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(5, 175), 0, 0, 255, 1);
}

TEST_F(RenderTest, MeshIndicesOutsideTheMeshAreDropped) {
  yl::DrawList dl;
  SDL_Vertex v[3] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}}, {{10, 0}, {255, 255, 255, 255}, {1, 0}},
                     {{0, 10}, {255, 255, 255, 255}, {0, 1}}};
  int idx[6] = {0, 1, 2, 0, 1, 7};
  dl.AddMesh(nullptr, v, 3, idx, 6);
  EXPECT_EQ(dl.Indices().size(), 3u);  // the triangle with the bad index is gone
  for (int i : dl.Indices()) EXPECT_LT(i, 3);
}

// Quads off the view or their clip add nothing; ones touching it (or reached by an effect's wobble)
// are kept whole, and an effect grid off screen is never built.
TEST_F(RenderTest, QuadsOutsideTheViewOrClipAreDropped) {
  auto a = White(8, "a");
  struct Case {
    const char* what;
    yl::Rect quad;
    bool clip;
    size_t verts;
  };
  const Case cases[] = {
      {"inside", {10, 10, 4, 4}, false, 4},
      {"straddles the left edge", {-3, 10, 4, 4}, false, 4},
      {"wholly left", {-20, 10, 4, 4}, false, 0},
      {"wholly below", {10, 130, 4, 4}, false, 0},
      {"inside the view, outside the clip", {80, 80, 4, 4}, true, 0},
      {"inside the clip", {20, 20, 4, 4}, true, 4},
  };
  for (const Case& c : cases) {
    yl::DrawList dl;
    dl.SetView(yl::Rect{0, 0, 100, 100});
    if (c.clip) dl.PushClip({0, 0, 50, 50});
    dl.AddQuad(a, c.quad, {0, 0, 1, 1}, yl::Color::White());
    EXPECT_EQ(dl.VertexCount(), c.verts) << c.what;
    EXPECT_EQ(dl.BatchCount(), c.verts ? 1u : 0u) << c.what;
  }
  yl::DrawList none;
  none.AddQuad(a, {-20, 10, 4, 4}, {0, 0, 1, 1}, yl::Color::White());
  EXPECT_EQ(none.VertexCount(), 4u) << "without a view nothing is dropped";

  yl::MaterialParams wobble;
  wobble.distort = 1;
  yl::EffectQuad q{a, {-30, 0, 20, 20}};
  yl::DrawList dl;
  dl.SetView(yl::Rect{0, 0, 100, 100});
  yl::EmitEffectQuad(dl, q, wobble, yl::Affine{});
  EXPECT_EQ(dl.VertexCount(), 0u) << "an off-screen grid is not built";
  q.local = {10, 10, 20, 20};
  yl::EmitEffectQuad(dl, q, wobble, yl::Affine{});
  EXPECT_GT(dl.VertexCount(), 4u) << "on screen it is a grid as before";
}

// Opaque pictures drawn in full colour are copied instead of blended; the pixels must not change,
// and anything that does let the background through must still blend.
TEST_F(RenderTest, OpaquePicturesCoverWhatIsUnderThemAndTranslucentOnesStillBlend) {
  struct Case {
    const char* what;
    uint8_t texAlpha;  // of one corner pixel
    float colourAlpha;
    SDL_Color want;  // the middle of the quad, over a red background
  };
  const Case cases[] = {
      {"opaque picture in full colour", 255, 1, {40, 80, 120, 255}},
      {"opaque picture faded", 255, 0.5f, {147, 40, 60, 255}},
      {"picture with a clear pixel", 0, 1, {40, 80, 120, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = yl::Texture::Blank(8, 8, c.what);
    SDL_FillRect(t->surface(), nullptr, SDL_MapRGBA(t->surface()->format, 40, 80, 120, 255));
    static_cast<uint8_t*>(t->surface()->pixels)[3] = c.texAlpha;
    t->MarkDirty();
    SDL_SetRenderDrawColor(rs->renderer(), 255, 0, 0, 255);
    SDL_RenderClear(rs->renderer());
    yl::DrawList dl;
    dl.AddQuad(t, {0, 0, 64, 64}, {0, 0, 1, 1}, {1, 1, 1, c.colourAlpha});
    dl.Submit(rs->renderer());
    SDL_Surface* s = rs->ReadPixels();
    ASSERT_NE(s, nullptr);
    const uint8_t* mid = static_cast<uint8_t*>(s->pixels) + 32 * s->pitch + 32 * 4;
    EXPECT_NEAR(mid[0], c.want.r, 1);
    EXPECT_NEAR(mid[1], c.want.g, 1);
    EXPECT_NEAR(mid[2], c.want.b, 1);
    const uint8_t* corner = static_cast<uint8_t*>(s->pixels);
    if (c.texAlpha == 0) EXPECT_EQ(corner[0], 255);  // the clear pixel shows the background
    SDL_FreeSurface(s);
  }
}
