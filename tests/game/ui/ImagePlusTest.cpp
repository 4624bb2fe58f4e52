#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "game/ui/ImagePlus.h"
#include "tests/game/ui/WidgetFixture.h"

using yl::Vec2;

namespace {

class ImagePlusTest : public WidgetTest {
 protected:
  // A full-screen picture behind, so a touch that misses the shaped image is seen landing there.
  void SetUp() override {
    WidgetTest::SetUp();
    Logged(Box("Behind", {0, 0}, {1920, 1080}));
  }
  yl::GameObject* Shaped(const std::string& name, Vec2 pos, Vec2 size, yl::GameObject* parent = nullptr) {
    auto* go = yl::GameObject::Create(name, (parent ? parent : canvas->gameObject())->transform());
    auto* rt = go->AddComponent<yl::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<ImagePlus>();
    Logged(go);
    return go;
  }
  // Which of the two took a tap at a canvas position.
  std::string TapAt(Vec2 canvasPos) {
    log.clear();
    Tap(Screen(canvasPos));
    if (Logged("Round click")) return "Round";
    if (Logged("Wedge click")) return "Wedge";
    if (Logged("Behind click")) return "Behind";
    return "nobody";
  }
};

TEST_F(ImagePlusTest, TouchesCountOnlyInsideTheCollidersShape) {
  auto* round = Shaped("Round", {-300, 0}, {200, 200});
  round->AddComponent<yl::CircleCollider2D>()->SetRadius(100);
  Step();

  EXPECT_EQ(TapAt({-300, 0}), "Round") << "centre";
  EXPECT_EQ(TapAt({-300 + 95, 0}), "Round") << "just inside the rim";
  EXPECT_EQ(TapAt({-300 + 90, 90}), "Behind") << "a corner of the rectangle lies outside the circle";
  EXPECT_EQ(TapAt({-300 + 150, 0}), "Behind") << "outside the rectangle";
}

TEST_F(ImagePlusTest, TheShapeFollowsTheObjectsPlacementTurnAndScale) {
  // A triangle filling the lower-left half of its own square, inside a parent that is moved,
  // turned a quarter to the left and doubled.
  auto* holder = yl::GameObject::Create("Holder", canvas->gameObject()->transform());
  auto* hr = holder->AddComponent<yl::RectTransform>();
  hr->anchoredPosition = {200, 100};
  hr->sizeDelta = {0, 0};
  holder->transform()->SetLocalEulerAngles({0, 0, 90});
  holder->transform()->SetLocalScale({2, 2, 1});
  auto* wedge = Shaped("Wedge", {0, 0}, {100, 100}, holder);
  wedge->AddComponent<yl::PolygonCollider2D>()->SetPoints({{-50, -50}, {50, -50}, {-50, 50}});
  Step();

  // Local (x, y) lands at canvas (200 - 2y, 100 + 2x).
  auto at = [](Vec2 local) { return Vec2{200 - 2 * local.y, 100 + 2 * local.x}; };
  EXPECT_EQ(TapAt(at({-30, -30})), "Wedge") << "inside the triangle";
  EXPECT_EQ(TapAt(at({30, 30})), "Behind") << "the other half of the square";
  EXPECT_EQ(TapAt(at({-45, 40})), "Wedge") << "near the triangle's top corner";
}

TEST_F(ImagePlusTest, ASwitchedOffColliderTakesNoTouchesAndNoColliderMeansTheWholeRectangle) {
  auto* round = Shaped("Round", {0, 0}, {200, 200});
  auto* circle = round->AddComponent<yl::CircleCollider2D>();
  circle->SetRadius(100);
  Step();
  circle->SetEnabled(false);
  EXPECT_EQ(TapAt({0, 0}), "Behind");

  yl::Destroy(circle);
  Step();
  EXPECT_EQ(TapAt({90, 90}), "Round") << "a plain image again";
}

}  // namespace
