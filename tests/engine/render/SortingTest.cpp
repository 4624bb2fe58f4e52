/*
 * Checks the order in which renderers are drawn, back to front: by layer, then order in layer,
 * then depth, with ties settled by texture and creation. Most tests pass a list of descriptions to
 * Sorted(), which makes the sprites, sorts them and returns their names. The last one renders real
 * frames, to show that whatever sorts last covers the rest.
 */
#include <algorithm>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"

namespace {
struct Placed {
  const char* name;
  const char* layer;
  int order;
  float z;
};
}  // namespace

class SortingTest : public RenderTest {
 protected:
  // The layer list is global and a test here replaces it, so it is put back for the tests that
  // follow.
  void TearDown() override {
    yl::SortingLayers::ResetToDefault();
    RenderTest::TearDown();
  }
  std::vector<std::string> Sorted(std::initializer_list<Placed> items) {
    // This local list hides the fixture's `rs`, the render system.
    std::vector<yl::Renderer*> rs;
    auto tex = White();
    for (const Placed& s : items) {
      auto* r = MakeSprite(tex, {0, 0, s.z}, 16, yl::Color::White(), s.name);
      r->sortingLayerName = s.layer;
      r->sortingOrder = s.order;
      rs.push_back(r);
    }
    std::reverse(rs.begin(), rs.end());  // creation order must not be what decides
    yl::SortRenderers(rs);
    std::vector<std::string> names;
    for (auto* r : rs) names.push_back(r->gameObject()->name());
    return names;
  }
};

// Each key outranks the next: "default" comes first despite order 999, and "scene_low" precedes
// "scene_far" by order 1 against 3 although its z of -20 is the nearest. At equal order, z 5 is
// drawn before z -1.
TEST_F(SortingTest, LayerThenOrderThenDepth) {
  auto names = Sorted({
      {"player", "Player", 0, 0},
      {"bg", "Background", 50, 0},
      {"over", "OverPlayer", -10, 0},
      {"npc", "AI_NPC", 0, 0},
      {"scene_far", "SceneGo", 3, 5},
      {"scene_near", "SceneGo", 3, -1},
      {"scene_low", "SceneGo", 1, -20},
      {"default", "Default", 999, 0},
  });
  std::vector<std::string> want = {"default", "bg", "npc", "scene_low", "scene_far", "scene_near", "player", "over"};
  EXPECT_EQ(names, want);
}

// Sorted() hands over npc, second, first, so a sort that merely kept the input order of ties would
// put "second" ahead of "first".
TEST_F(SortingTest, UnknownLayerSortsAsDefaultAndTiesKeepCreationOrder) {
  auto names = Sorted({{"first", "NoSuchLayer", 0, 0}, {"second", "Default", 0, 0}, {"npc", "AI_NPC", -5, 0}});
  std::vector<std::string> want = {"first", "second", "npc"};
  EXPECT_EQ(names, want);
}

// Textures alternate a, b by creation, yet all sprites of `a` come out before those of `b`. Within
// each texture creation order holds.
TEST_F(SortingTest, TiesAreGroupedByTexture) {
  auto a = White(4, "a"), b = White(4, "b");
  std::vector<yl::Renderer*> rs;
  for (int i = 0; i < 6; ++i) rs.push_back(MakeSprite(i % 2 ? b : a, {0, 0, 0}, 16, yl::Color::White(), std::to_string(i)));
  yl::SortRenderers(rs);
  std::vector<std::string> names;
  for (auto* r : rs) names.push_back(r->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"0", "2", "4", "1", "3", "5"}));
}

// Position in the list sets the rank, so this list turns round the default order, where Background
// lies behind Player.
TEST_F(SortingTest, LayerListIsConfigurable) {
  yl::SortingLayers::Set({"Player", "Background"});
  EXPECT_LT(yl::SortingLayers::IndexOf("Player"), yl::SortingLayers::IndexOf("Background"));
  // "Default" is always there even when the list leaves it out
  EXPECT_GE(yl::SortingLayers::IndexOf("Default"), 0);
  auto names = Sorted({{"bg", "Background", 0, 0}, {"player", "Player", 0, 0}});
  std::vector<std::string> want = {"player", "bg"};
  EXPECT_EQ(names, want);
}

// All three sprites cover the centre pixel, so its colour names the last one drawn. Green loses by
// layer despite order 100. Blue starts behind red at z 3 and covers it once moved to z -3.
TEST_F(SortingTest, FrontMostRendererCoversTheOthersOnScreen) {
  MakeCamera(1);
  auto tex = White();
  auto* green = MakeSprite(tex, {0, 0, 0}, 16, {0, 1, 0, 1}, "green");
  green->sortingLayerName = "SceneGo";
  green->sortingOrder = 100;
  auto* red = MakeSprite(tex, {0, 0, 0}, 16, {1, 0, 0, 1}, "red");
  red->sortingLayerName = "Player";
  auto* blueFar = MakeSprite(tex, {0, 0, 3}, 16, {0, 0, 1, 1}, "blue");
  blueFar->sortingLayerName = "Player";  // same layer and order as red, but farther away
  Render();
  EXPECT_RGB_NEAR(Pixel(160, 90), 255, 0, 0, 2);
  blueFar->transform()->SetPosition({0, 0, -3});
  Render();
  EXPECT_RGB_NEAR(Pixel(160, 90), 0, 0, 255, 2);
}
