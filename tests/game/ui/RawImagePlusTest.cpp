/*
 * Checks how a picture keeps its aspect inside a rectangle, first as plain arithmetic and then as
 * drawn vertices. RawImagePlus::Compute takes the mode, rectangle, pivot, texture size and uv, and
 * gives back the rectangle and uv to draw with. The draw tests put a real component on the canvas
 * and read the quad it adds to a draw list, so they also cover the step from canvas to screen
 * coordinates.
 */
#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "game/ui/RawImagePlus.h"
#include "tests/game/ui/WidgetFixture.h"

using yl::Rect;
using yl::Vec2;

namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.w, want.w, 1e-4f) << what;
  EXPECT_NEAR(got.h, want.h, 1e-4f) << what;
}

TEST(RawImagePlusFit, KeepsTheTexturesAspect) {
  const Rect full{0, 0, 1, 1};
  struct Case {
    const char* what;
    ScaleMode mode;
    Rect rect;
    Vec2 pivot, tex;
    Rect uvIn, wantRect, wantUv;
  };
  // Fitting shrinks the rectangle and leaves the uv alone: 200 x 100 in a 100 square becomes 100 x
  // 50, and the pivot shares out the spare 50, so y is -50 + 0.5 * 50 = -25. Cropping keeps the
  // rectangle and narrows the uv: half the width shows, starting at (1 - 0.5) / 2 = 0.25. A
  // texture of size zero has no aspect, so the input must come back unchanged.
  const Case cases[] = {
      // A wide picture in a square: fitting leaves bands above and below, cropping cuts the sides.
      {"wide in square, fit, centred", ScaleMode::ScaleToFit, {-50, -50, 100, 100}, {0.5f, 0.5f}, {200, 100}, full,
       {-50, -25, 100, 50}, full},
      {"wide in square, fit, pivot at the bottom", ScaleMode::ScaleToFit, {0, 0, 100, 100}, {0, 0}, {200, 100}, full,
       {0, 0, 100, 50}, full},
      {"wide in square, fit, pivot at the top", ScaleMode::ScaleToFit, {0, -100, 100, 100}, {0, 1}, {200, 100}, full,
       {0, -50, 100, 50}, full},
      {"tall in square, fit, pivot right", ScaleMode::ScaleToFit, {-100, 0, 100, 100}, {1, 0}, {50, 100}, full,
       {-50, 0, 50, 100}, full},
      {"wide in square, crop", ScaleMode::ScaleAndCrop, {-50, -50, 100, 100}, {0.5f, 0.5f}, {200, 100}, full,
       {-50, -50, 100, 100}, {0.25f, 0, 0.5f, 1}},
      {"tall in wide, crop", ScaleMode::ScaleAndCrop, {-100, -25, 200, 50}, {0.5f, 0.5f}, {100, 100}, full,
       {-100, -25, 200, 50}, {0, 0.375f, 1, 0.25f}},
      {"stretch leaves it", ScaleMode::StretchToFill, {-50, -50, 100, 100}, {0.5f, 0.5f}, {200, 100}, full,
       {-50, -50, 100, 100}, full},
      {"same aspect, fit", ScaleMode::ScaleToFit, {0, 0, 300, 150}, {0.5f, 0.5f}, {200, 100}, full,
       {0, 0, 300, 150}, full},
      {"same aspect, crop", ScaleMode::ScaleAndCrop, {0, 0, 300, 150}, {0.5f, 0.5f}, {200, 100}, full,
       {0, 0, 300, 150}, full},
      {"empty texture leaves it", ScaleMode::ScaleToFit, {0, 0, 100, 100}, {0.5f, 0.5f}, {0, 0}, full,
       {0, 0, 100, 100}, full},
  };
  for (const Case& c : cases) {
    RawImagePlus::Fit f = RawImagePlus::Compute(c.mode, c.rect, c.pivot, c.tex, c.uvIn);
    ExpectRect(f.rect, c.wantRect, std::string(c.what) + " (rect)");
    ExpectRect(f.uv, c.wantUv, std::string(c.what) + " (uv)");
  }
}

class RawImagePlusDraw : public WidgetTest {
 protected:
  RawImagePlus* Make(Vec2 size) {
    auto* go = yl::GameObject::Create("Picture", canvas->gameObject()->transform());
    auto* rt = go->AddComponent<yl::RectTransform>();
    rt->sizeDelta = size;
    auto* img = go->AddComponent<RawImagePlus>();
    Step();
    return img;
  }
  // Draws into a list of its own, so the vertices found there come from this image alone.
  yl::DrawList Draw(RawImagePlus* img) {
    yl::DrawList list;
    yl::UIDrawContext ctx;
    ctx.list = &list;
    img->Draw(ctx);
    return list;
  }
};

TEST_F(RawImagePlusDraw, DrawsOneQuadOfTheFittedRectangle) {
  auto* img = Make({100, 100});  // centred on the canvas: screen 910..1010 x 490..590
  img->texture = yl::Texture::Blank(200, 100);
  img->color = {1, 0.5f, 0, 1};

  yl::DrawList list = Draw(img);
  ASSERT_EQ(list.VertexCount(), 4u);
  const auto& v = list.Vertices();
  // Bottom-left, top-left, top-right, bottom-right on a y-down screen: the 100 x 50 band in the middle.
  const Vec2 pos[4] = {{910, 565}, {910, 515}, {1010, 515}, {1010, 565}};
  // v is 0 at the top of the picture, so the bottom corners have 1.
  const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[size_t(i)].position.x, pos[i].x, 0.01f) << i;
    EXPECT_NEAR(v[size_t(i)].position.y, pos[i].y, 0.01f) << i;
    EXPECT_NEAR(v[size_t(i)].tex_coord.x, uv[i].x, 1e-4f) << i;
    EXPECT_NEAR(v[size_t(i)].tex_coord.y, uv[i].y, 1e-4f) << i;
    EXPECT_EQ(v[size_t(i)].color.r, 255);
    EXPECT_EQ(v[size_t(i)].color.b, 0);
  }
  // Two triangles that share the diagonal from corner 0 to corner 2.
  EXPECT_EQ(list.Indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));

  // Switching the mode changes the very next draw: the full square, the middle half of the picture.
  img->SetScaleMode(ScaleMode::ScaleAndCrop);
  list = Draw(img);
  ASSERT_EQ(list.VertexCount(), 4u);
  // The height is back to the full 100, from 490 to 590, while u runs from 0.25 to 0.75.
  EXPECT_NEAR(list.Vertices()[0].position.y, 590, 0.01f);
  EXPECT_NEAR(list.Vertices()[1].position.y, 490, 0.01f);
  EXPECT_NEAR(list.Vertices()[0].tex_coord.x, 0.25f, 1e-4f);
  EXPECT_NEAR(list.Vertices()[2].tex_coord.x, 0.75f, 1e-4f);
}

// A new component starts in ScaleToFit, and with no texture set it adds nothing to the list, not
// even a plain coloured quad.
TEST_F(RawImagePlusDraw, NothingWithoutATexture) {
  auto* img = Make({100, 100});
  EXPECT_EQ(img->GetScaleMode(), ScaleMode::ScaleToFit);
  EXPECT_TRUE(Draw(img).empty());
}

}  // namespace
