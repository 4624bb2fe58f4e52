// Draw order of an object carried out of the strip: above every world sprite and the strip's own
// drawing, under the global UI, and drawn once (not also by the world pass).
#include "../../engine/render/RenderFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/chars/HeldObjectView.h"

namespace {
class StubHolder : public CharHolder {
 public:
  void Show(bool) override {}
  void Hide(float) override {}
};
}  // namespace

class HeldObjectViewTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    yl::Engine::Get().AddSystem(std::make_unique<yl::UISystem>());
    MakeCamera(1);  // 320x180: 90 pixels a unit, world (0, 0) at the screen's centre
    auto white = White();
    // Half-transparent green, one unit square: screen x 115..205, y 45..135.
    auto* sr = MakeSprite(white, {0, 0, 0}, 16, {0, 1, 0, 0.5f}, "Held");
    sr->sortingLayerName = "Default";
    held = sr->gameObject()->AddComponent<StubHolder>();
    // Red, in front by layer, over the held object's left half: x 115..160, y 67..112.
    MakeSprite(white, {-0.25f, 0, 0}, 32, yl::Color{1, 0, 0, 1}, "Front")->sortingLayerName = "OverPlayer";

    scene = Canvas("UI Canvas", 10);
    Band(scene, "StripLine", {0, -33}, {320, 6}, yl::Color::White());  // y 120..126
    auto* view = yl::GameObject::Create("HeldObject", scene->transform());
    view->AddComponent<yl::RectTransform>();
    view->AddComponent<HeldObjectView>();
    Band(Canvas("GlobalUI", 20), "Fade", {95, 0}, {130, 180}, yl::Color::Black());  // x 190..320
  }
  void TearDown() override {
    HeldObjectView::Release();
    RenderTest::TearDown();
  }
  yl::GameObject* Canvas(const std::string& name, int order) {
    auto* go = yl::GameObject::Create(name);
    auto* c = go->AddComponent<yl::Canvas>();
    c->sortingOrder = order;
    c->scaleMode = yl::CanvasScaleMode::ConstantPixelSize;
    return go;
  }
  void Band(yl::GameObject* parent, const std::string& name, yl::Vec2 pos, yl::Vec2 size, yl::Color c) {
    auto* go = yl::GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<yl::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    auto* img = go->AddComponent<yl::Image>();
    img->sprite = yl::Sprite::Whole(White(), 100);
    img->color = c;
    img->raycastTarget = false;
  }
  void Frame() {
    yl::Engine::Get().Frame(1.f / 60.f);
    Render();
  }
  StubHolder* held = nullptr;
  yl::GameObject* scene = nullptr;
};

TEST_F(HeldObjectViewTest, HeldObjectIsDrawnAboveWorldAndStripButUnderTheGlobalUI) {
  struct Probe {
    const char* where;
    int x, y;
    SDL_Color lying, carried;
  };
  const Probe probes[] = {
      {"under the sprite in front", 130, 90, {255, 0, 0}, {128, 128, 0}},
      {"alone: drawn once, not doubled", 180, 90, {0, 128, 0}, {0, 128, 0}},
      {"under the strip's line", 180, 123, {255, 255, 255}, {128, 255, 128}},
      {"under the fade", 200, 90, {0, 0, 0}, {0, 0, 0}},
  };
  auto check = [&](bool carried) {
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::string(p.where) + (carried ? ", carried" : ", lying"));
      const SDL_Color& want = carried ? p.carried : p.lying;
      EXPECT_RGB_NEAR(Pixel(p.x, p.y), want.r, want.g, want.b, 8);
    }
  };
  Frame();
  check(false);

  HeldObjectView::Hold(held);
  Frame();
  check(true);
  Frame();  // and on the frames after the first
  check(true);

  HeldObjectView::Release(held);
  Frame();
  check(false);
}

TEST_F(HeldObjectViewTest, AnObjectNoLongerDrawnByTheViewGoesBackToTheWorld) {
  HeldObjectView::Hold(held);
  Frame();
  // Releasing another object leaves the hold alone.
  StubHolder* other = yl::GameObject::Create("Other")->AddComponent<StubHolder>();
  HeldObjectView::Release(other);
  EXPECT_EQ(HeldObjectView::Held(), held);
  // The strip's canvas switched off mid-drag: nothing draws the object over the UI, so the world
  // pass must draw it again rather than lose it.
  scene->SetActive(false);
  Frame();
  Frame();
  EXPECT_RGB_NEAR(Pixel(180, 90), 0, 128, 0, 8);
  EXPECT_RGB_NEAR(Pixel(130, 90), 255, 0, 0, 8);
}
