#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/world/JoyStickManager.h"
#include "tests/game/world/WorldFixture.h"

namespace {

// The chapters' joystick as a phone has it: the shipped template under a canvas, raw touches fed
// through the input system, a button inside the joystick region and an interactable object there.
class JoyStickTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    yl::EngineOptions o = yl::Engine::Get().Options();
    o.touch = true;  // a desktop run that behaves as a phone
    yl::Engine::Get().Configure(o);
    auto in = std::make_unique<yl::InputSystem>();
    input = in.get();
    yl::Engine::Get().AddSystem(std::move(in));
    yl::Engine::Get().AddSystem(std::make_unique<yl::UISystem>());
    std::filesystem::create_directories(dir / "data/templates/world");
    std::filesystem::copy_file(std::string(YENLO_SOURCE_DIR) + "/content/templates/world/JoyStick.json",
                               dir / "data/templates/world/JoyStick.json");
    Load(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 3.6}, {"type": "Physics2DRaycaster"}]},
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Rack", "tag": "InterableObj", "position": [-5, 0, 0],
       "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
      {"name": "Canvas", "layer": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": "joy", "name": "JoyStickManager", "template": "world/JoyStick"},
        {"name": "Button", "layer": "UI", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [20, 20], "sizeDelta": [100, 100]},
          {"type": "Image"}]}]}]})");
    mgr = On<JoyStickManager>("Canvas/JoyStickManager");
    ASSERT_TRUE(mgr && mgr->joyStick);
    Step(2);
  }
  void TearDown() override {
    yl::Engine::Get().Shutdown();
    WorldFixture::TearDown();
  }
  // A finger that goes down at `from` (screen pixels, y down) and slides by `by` over a few frames.
  void Slide(yl::Vec2 from, yl::Vec2 by) {
    input->Inject({yl::InputEventType::FingerDown, 0, 7, from});
    Step();
    for (int i = 1; i <= 4; ++i) {
      input->Inject({yl::InputEventType::FingerMove, 0, 7, from + by * (i / 4.f)});
      Step();
    }
  }
  void Lift(yl::Vec2 at) {
    input->Inject({yl::InputEventType::FingerUp, 0, 7, at});
    Step();
  }
  yl::InputSystem* input = nullptr;
  JoyStickManager* mgr = nullptr;
};

TEST_F(JoyStickTest, ASlideInTheLowerLeftShowsTheStickAndWalks) {
  Slide({200, 400}, {60, 0});
  EXPECT_TRUE(mgr->joyStick->IsShow());
  EXPECT_GT(mgr->joyStick->h, 0.5f);  // to the right, well past the middle
  EXPECT_LE(mgr->joyStick->h, 1.f);
  Slide({260, 400}, {-400, 0});  // far past the knob's reach: clamped
  EXPECT_FLOAT_EQ(mgr->joyStick->h, -1.f);
  Lift({0, 400});
  EXPECT_FALSE(mgr->joyStick->IsShow());
  EXPECT_EQ(mgr->joyStick->h, 0);
}

TEST_F(JoyStickTest, SlidesThatBeginElsewhereLeaveItHidden) {
  struct Case {
    const char* where;
    yl::Vec2 from;
  } cases[] = {
      {"right of the region", {900, 400}},
      {"on a button", {70, 650}},                 // the button's 100 x 100 at the bottom-left corner
      {"on an interactable object", {140, 360}},  // the rack at x = -5 of a 12.8-unit view
  };
  for (const Case& c : cases) {
    Slide(c.from, {60, 0});
    EXPECT_FALSE(mgr->joyStick->IsShow()) << c.where;
    EXPECT_EQ(mgr->joyStick->h, 0) << c.where;
    Lift(c.from);
  }
}

TEST_F(JoyStickTest, SwitchedOffItIgnoresTouchesAndHidesAShownStick) {
  Slide({200, 400}, {60, 0});
  ASSERT_TRUE(mgr->joyStick->IsShow());
  mgr->DisableInput();
  EXPECT_FALSE(mgr->joyStick->IsShow());
  EXPECT_EQ(mgr->joyStick->h, 0);
  Lift({260, 400});
  Slide({200, 400}, {60, 0});
  EXPECT_FALSE(mgr->joyStick->IsShow());
  Lift({260, 400});
  mgr->EnableInput();
  Slide({200, 400}, {60, 0});
  EXPECT_TRUE(mgr->joyStick->IsShow());
}

}  // namespace
