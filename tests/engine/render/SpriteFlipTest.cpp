#include <cmath>

#include "RenderFixture.h"
#include "engine/render/DrawList.h"

namespace {

// A picture in four colours: red top-left, green top-right, blue bottom-left, white bottom-right.
yl::TexturePtr Quadrants(int w, int h, const std::string& name) {
  auto t = yl::Texture::Blank(w, h, name);
  SDL_Surface* s = t->surface();
  auto fill = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rc{x, y, w / 2, h / 2};
    SDL_FillRect(s, &rc, SDL_MapRGBA(s->format, r, g, b, 255));
  };
  fill(0, 0, 255, 0, 0);
  fill(w / 2, 0, 0, 255, 0);
  fill(0, h / 2, 0, 0, 255);
  fill(w / 2, h / 2, 255, 255, 255);
  t->MarkDirty();
  return t;
}

SDL_Color QuadrantAt(bool right, bool bottom) {
  if (!bottom) return right ? SDL_Color{0, 255, 0, 255} : SDL_Color{255, 0, 0, 255};
  return right ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 255, 255};
}

}  // namespace

// Every draw mode and flip, on small sprites and on ones far larger than the screen over a large
// texture (where a mirrored quad used to overflow the software rasterizer and crash): the
// picture shows whole, mirrored as a whole by the flips.
TEST_F(RenderTest, FlippedSlicedAndTiledSpritesShowTheirPictureMirrored) {
  struct Case {
    const char* what;
    yl::SpriteDrawMode mode;
    bool large;
  };
  const Case cases[] = {
      {"sliced, small", yl::SpriteDrawMode::Sliced, false},
      {"sliced, larger than the screen", yl::SpriteDrawMode::Sliced, true},
      {"tiled, small", yl::SpriteDrawMode::Tiled, false},
      {"tiled, larger than the screen", yl::SpriteDrawMode::Tiled, true},
      {"simple, larger than the screen", yl::SpriteDrawMode::Simple, true},
  };
  MakeCamera(1);  // 90 pixels a unit
  auto small = Quadrants(16, 16, "quad small");
  auto large = Quadrants(2048, 1152, "quad large");
  yl::SpriteRenderer* sr = MakeSprite(small, {0, 0, 0}, 16);
  for (const Case& c : cases) {
    for (int flips = 0; flips < 4; ++flips) {
      bool fx = flips & 1, fy = flips & 2;
      SCOPED_TRACE(std::string(c.what) + (fx ? " flipX" : "") + (fy ? " flipY" : ""));
      float f0, f1;  // sample fractions of the sprite's width and height that are on screen
      if (!c.large) {
        sr->sprite = yl::Sprite::Whole(small, 16);  // tiles of one unit
        sr->sprite.border = {4, 4, 4, 4};
        sr->size = c.mode == yl::SpriteDrawMode::Tiled ? yl::Vec2{2, 2} : yl::Vec2{2, 1.2f};
        f0 = 0.15f, f1 = 0.85f;
      } else {
        // 800 x 450 pixels over a 2048 x 1152 texture, one tile of exactly that size
        sr->sprite = yl::Sprite::Whole(large, 2048 / (800 / 90.f));
        sr->sprite.border = {512, 288, 512, 288};
        sr->size = sr->sprite.WorldSize();
        f0 = 0.4f, f1 = 0.6f;
      }
      sr->drawMode = c.mode;
      sr->flipX = fx;
      sr->flipY = fy;
      Render();
      yl::Vec2 px = sr->size * 90.f;
      for (float sx : {f0, f1})
        for (float sy : {f0, f1}) {
          int x = int(std::lround(160 + (sx - 0.5f) * px.x)), y = int(std::lround(90 + (sy - 0.5f) * px.y));
          ASSERT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 180);
          bool right = (sx > 0.5f) != fx, bottom = (sy > 0.5f) != fy;
          SDL_Color want = QuadrantAt(right, bottom);
          SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
          EXPECT_RGB_NEAR(Pixel(x, y), want.r, want.g, want.b, 2);
        }
    }
  }
}

// The flip mirrors the layout too: a border only at the top of the art lies at the bottom when
// flipped, and the cut tile of a tiled sprite moves to the other end.
TEST_F(RenderTest, FlipMovesOneSidedBordersAndTheCutTile) {
  MakeCamera(1);
  // sliced: 16 x 16 art, the top 4 rows red and the border; the rest blue
  auto banded = yl::Texture::Blank(16, 16, "banded");
  SDL_Surface* s = banded->surface();
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  SDL_Rect top{0, 0, 16, 4};
  SDL_FillRect(s, &top, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  banded->MarkDirty();
  auto* sliced = MakeSprite(banded, {0, 0.5f, 0}, 16, yl::Color::White(), "sliced");
  sliced->sprite.border = {0, 0, 0, 4};
  sliced->drawMode = yl::SpriteDrawMode::Sliced;
  sliced->size = {2, 0.8f};  // 180 x 72 pixels, rows 9..81; the band is 22.5 pixels tall
  // tiled: a tile of one unit, red on its left half and blue on its right; 1.25 tiles wide
  auto halves = yl::Texture::Blank(16, 16, "halves");
  s = halves->surface();
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  SDL_Rect left{0, 0, 8, 16};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  halves->MarkDirty();
  auto* tiled = MakeSprite(halves, {0, -0.5f, 0}, 16, yl::Color::White(), "tiled");
  tiled->drawMode = yl::SpriteDrawMode::Tiled;
  tiled->size = {1.25f, 0.5f};  // columns 103.75..216.25, rows 112.5..157.5

  Render();
  EXPECT_RGB_NEAR(Pixel(160, 14), 255, 0, 0, 2);  // band on top
  EXPECT_RGB_NEAR(Pixel(160, 76), 0, 0, 255, 2);
  EXPECT_RGB_NEAR(Pixel(114, 135), 255, 0, 0, 2);  // full tile first: red, blue, then the cut red
  EXPECT_RGB_NEAR(Pixel(170, 135), 0, 0, 255, 2);
  EXPECT_RGB_NEAR(Pixel(205, 135), 255, 0, 0, 2);

  sliced->flipY = true;
  tiled->flipX = true;
  Render();
  EXPECT_RGB_NEAR(Pixel(160, 14), 0, 0, 255, 2);
  EXPECT_RGB_NEAR(Pixel(160, 76), 255, 0, 0, 2);  // band at the bottom
  EXPECT_RGB_NEAR(Pixel(114, 135), 255, 0, 0, 2);  // the cut tile first, then blue, red
  EXPECT_RGB_NEAR(Pixel(140, 135), 0, 0, 255, 2);
  EXPECT_RGB_NEAR(Pixel(205, 135), 255, 0, 0, 2);
}

// Whatever the draw list is given, what reaches SDL is geometry it draws: triangles too large
// for the rasterizer's integers, corners far off screen, texture coordinates outside 0..1 (which
// make SDL refuse the whole call) and corners that are not numbers.
TEST_F(RenderTest, DrawListKeepsGeometryWithinWhatTheRendererTakes) {
  auto big = Quadrants(2048, 2048, "quad big");
  struct Case {
    const char* what;
    SDL_Vertex v[4];
    SDL_Color at80, at240;  // pixels (80, 45) and (240, 45)
  };
  const SDL_Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  auto V = [](float x, float y, float u, float v, Uint8 a = 255) { return SDL_Vertex{{x, y}, {255, 255, 255, a}, {u, v}}; };
  const float L = -240, R = 560, T = -135, B = 315;  // 800 x 450 around the screen's middle
  const Case cases[] = {
      {"mirrored", {V(L, T, 1, 0), V(R, T, 0, 0), V(R, B, 0, 1, 254), V(L, B, 1, 1)}, green, red},
      {"upside down", {V(L, T, 0, 1), V(R, T, 1, 1), V(R, B, 1, 0, 254), V(L, B, 0, 0)}, blue, white},
      {"turned", {V(L, T - 40, 0, 0), V(R, T, 1, 0), V(R, B + 40, 1, 1), V(L, B, 0, 1)}, red, green},
      // far up and left: the screen shows the picture's bottom-right corner
      {"reaching far off screen", {V(-1e6f, -1e6f, 0, 0), V(R, -1e6f, 1, 0), V(R, B, 1, 1, 254), V(-1e6f, B, 0, 1)}, white, white},
      {"texture coordinates past the edge", {V(L, T, -0.2f, 0), V(R, T, 1.2f, 0), V(R, B, 1.2f, 1, 254), V(L, B, -0.2f, 1)}, red, green},
      {"a rectangle copy far off screen", {V(-9e5f, -9e5f, 0, 0), V(R, -9e5f, 1, 0), V(R, B, 1, 1), V(-9e5f, B, 0, 1)}, white, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    yl::DrawList dl;
    yl::Vec2 pos[4], uv[4];
    yl::Color col[4];
    for (int i = 0; i < 4; ++i) {
      pos[i] = {c.v[i].position.x, c.v[i].position.y};
      uv[i] = {c.v[i].tex_coord.x, c.v[i].tex_coord.y};
      col[i] = {1, 1, 1, c.v[i].color.a / 255.f};
    }
    dl.AddRect({0, 0, 320, 180}, yl::Color::Black(), yl::BlendMode::None);
    dl.AddQuad(big, pos, uv, col, yl::BlendMode::None);
    // a triangle that is not a number next to a plain one in the same call
    SDL_Vertex bad[6] = {V(NAN, 0, 0, 0), V(10, 0, 1, 0), V(0, 10, 0, 1), V(150, 170, 0.99f, 0.99f),
                         V(170, 170, 0.99f, 0.99f), V(150, 178, 0.99f, 0.99f)};
    int idx[6] = {0, 1, 2, 3, 4, 5};
    dl.AddMesh(big, bad, 6, idx, 6, yl::BlendMode::None);
    SDL_RenderClear(rs->renderer());
    EXPECT_EQ(dl.Submit(rs->renderer()), 2);
    if (shot) SDL_FreeSurface(shot);
    shot = rs->ReadPixels();
    EXPECT_RGB_NEAR(Pixel(80, 45), c.at80.r, c.at80.g, c.at80.b, 2);
    EXPECT_RGB_NEAR(Pixel(240, 45), c.at240.r, c.at240.g, c.at240.b, 2);
    EXPECT_RGB_NEAR(Pixel(155, 172), 255, 255, 255, 2);
  }
}

// Mirrored by a negative scale instead of a flip, in every draw mode, a sprite far larger than the
// screen over a large texture: the software renderer's rectangle copy used to read outside the
// texture and crash.
TEST_F(RenderTest, SpritesMirroredByANegativeScaleShowTheirPictureMirrored) {
  MakeCamera(1);
  auto large = Quadrants(2048, 1152, "quad large");
  yl::SpriteRenderer* sr = MakeSprite(large, {0, 0, 0}, 2048 / (800 / 90.f));
  const yl::Vec2 scales[] = {{-1, 1}, {1, -1}, {-2, 2}, {-2, -2}};
  for (auto mode : {yl::SpriteDrawMode::Simple, yl::SpriteDrawMode::Sliced, yl::SpriteDrawMode::Tiled})
    for (yl::Vec2 sc : scales) {
      SCOPED_TRACE("mode " + std::to_string(int(mode)) + " scale " + std::to_string(sc.x) + "," + std::to_string(sc.y));
      sr->sprite = yl::Sprite::Whole(large, 2048 / (800 / 90.f));
      sr->sprite.border = {512, 288, 512, 288};
      sr->size = sr->sprite.WorldSize();
      sr->drawMode = mode;
      sr->transform()->SetLocalScale({sc.x, sc.y, 1});
      Render();
      yl::Vec2 px{sr->size.x * 90.f * std::fabs(sc.x), sr->size.y * 90.f * std::fabs(sc.y)};
      for (float sx : {0.45f, 0.55f})
        for (float sy : {0.45f, 0.55f}) {
          int x = int(std::lround(160 + (sx - 0.5f) * px.x)), y = int(std::lround(90 + (sy - 0.5f) * px.y));
          bool right = (sx > 0.5f) != (sc.x < 0), bottom = (sy > 0.5f) != (sc.y < 0);
          SDL_Color want = QuadrantAt(right, bottom);
          SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
          EXPECT_RGB_NEAR(Pixel(x, y), want.r, want.g, want.b, 2);
        }
    }
}
