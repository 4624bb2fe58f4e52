/*
 * Runs the input system inside a headless engine and checks what game code would read from it.
 * Events go in through Inject or as raw SDL events and wait in a queue; a frame takes them out and
 * updates the state that the static Input queries report, so checks on that state come after a
 * Step. Engine, World and Time are shared by the whole process, which is why each test sets them
 * up afresh and shuts the engine down at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

using namespace yl;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetQuiet(true);
    EngineOptions o;
    o.headless = true;
    Engine::Get().Configure(o);
    World::Get().Reset();
    Time::Reset();
    // The engine takes ownership in AddSystem, so the raw pointer is taken before the move and is
    // only borrowed by the tests.
    auto s = std::make_unique<InputSystem>();
    in = s.get();
    Engine::Get().AddSystem(std::move(s));
  }
  void TearDown() override { Engine::Get().Shutdown(); }
  // Frames are a fixed 1/60 s long; the axis values expected below are worked out from that
  // length.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame(1.f / 60.f);
  }
  InputSystem* in = nullptr;
};

// A release that arrives with its own press is held back a frame, and later events queue behind it
// to keep their order. Frame 1 sees the key go down, frame 2 the key up and the mouse down, frame
// 3 the mouse up.
TEST_F(InputTest, APressAndReleaseInOneFrameAreSeenOnTwoFrames) {
  in->Inject({InputEventType::KeyDown, SDLK_SPACE});
  in->Inject({InputEventType::KeyUp, SDLK_SPACE});
  in->Inject({InputEventType::MouseDown, 0, 0, {10, 20}});
  in->Inject({InputEventType::MouseUp, 0, 0, {10, 20}});
  Step();
  EXPECT_TRUE(Input::GetKeyDown(SDLK_SPACE));
  EXPECT_TRUE(Input::GetKey(SDLK_SPACE));
  EXPECT_FALSE(Input::GetKeyUp(SDLK_SPACE));
  EXPECT_TRUE(Input::GetButtonDown("Submit"));
  Step();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_SPACE));
  EXPECT_FALSE(Input::GetKey(SDLK_SPACE));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // waited behind the key's release
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Step();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(in->Pending(), 0u);
}

TEST_F(InputTest, TouchesHavePhasesAndTheirOwnIds) {
  in->Inject({InputEventType::FingerDown, 0, 900, {100, 100}});
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first finger also presses the mouse";
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  in->Inject({InputEventType::FingerMove, 0, 900, {130, 90}});
  in->Inject({InputEventType::FingerDown, 0, 901, {500, 500}});
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // From (100, 100) to (130, 90).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{30, -10}));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::mousePosition(), (Vec2{130, 90})) << "the mouse follows the first finger";
  in->Inject({InputEventType::FingerUp, 0, 900, {130, 90}});
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is still listed for the frame that reports it and is gone one frame later.
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  // A new finger takes the lowest free index.
  in->Inject({InputEventType::FingerDown, 0, 902, {1, 1}});
  Step();
  int ids[2] = {Input::GetTouch(0).fingerId, Input::GetTouch(1).fingerId};
  // Finger 901 still holds index 1, so the new one must get 0. The sum checks this without relying
  // on the order of the touches.
  EXPECT_EQ(ids[0] + ids[1], 1);
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  Input::SetMultiTouchEnabled(false);
  in->Inject({InputEventType::FingerDown, 0, 1, {10, 10}});
  in->Inject({InputEventType::FingerDown, 0, 2, {50, 50}});
  Step();
  EXPECT_EQ(Input::touchCount(), 1);
  in->Inject({InputEventType::FingerMove, 0, 2, {60, 60}});
  in->Inject({InputEventType::FingerUp, 0, 2, {60, 60}});
  // Two frames, so that the move and the release would both have been delivered even if they were
  // split.
  Step(2);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{10, 10}));
}

TEST_F(InputTest, HorizontalAxisRampsAndSnapsBack) {
  in->Inject({InputEventType::KeyDown, SDLK_d});
  Step();
  float first = Input::GetAxis("Horizontal");
  EXPECT_NEAR(first, 3.f / 60.f, 1e-4f);  // sensitivity 3 per second
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  // Thirty more frames at 0.05 each would pass 1, so this also checks the clamp.
  Step(30);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
  // Turning round jumps through zero at once.
  in->Inject({InputEventType::KeyUp, SDLK_d});
  in->Inject({InputEventType::KeyDown, SDLK_LEFT});
  Step();
  // One step from zero; without the jump the axis would still be near 0.95.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -3.f / 60.f, 1e-4f);
  in->Inject({InputEventType::KeyUp, SDLK_LEFT});
  Step(30);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  // The stick counts beyond its dead zone.
  InputEvent stick{InputEventType::PadAxis, SDL_CONTROLLER_AXIS_LEFTX};
  stick.value = 0.1f;
  in->Inject(stick);
  Step();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  stick.value = -0.6f;
  in->Inject(stick);
  Step();
  // The stick's value is used as it is: a ramp would have reached only -0.05 after one frame.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.6f, 1e-4f);
}

TEST_F(InputTest, SdlEventsBecomeInputInPixels) {
  in->windowToPixels = {2, 2};
  in->outputSize = {2000, 1000};
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  in->HandleSdlEvent(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 3;
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.5f;
  in->HandleSdlEvent(f);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_a;
  k.key.repeat = 1;  // repeats are not new presses
  in->HandleSdlEvent(k);
  Step();
  // SDL gives finger positions as fractions of the window, so they scale by outputSize: 0.25 *
  // 2000 and 0.5 * 1000.
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{500, 500}));
  EXPECT_FALSE(Input::GetKey(SDLK_a));
}

// A drag whose release never reached the window (let go outside it, or focus taken away) must not
// leave the button held: the game would keep dragging with no button down.
TEST_F(InputTest, AButtonLetGoOutsideTheWindowIsReleasedWhereThePointerLastWas) {
  struct Case {
    const char* what;
    SDL_Event lose;
  };
  SDL_Event back{};
  back.type = SDL_MOUSEMOTION;
  back.motion.x = 300;
  back.motion.y = 200;
  back.motion.state = 0;  // no button held on the way back in
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event hidden{};
  hidden.type = SDL_WINDOWEVENT;
  hidden.window.event = SDL_WINDOWEVENT_MINIMIZED;
  // The cases share one input system, so each must end with the button up for the next press to
  // count.
  for (const Case& c : {Case{"comes back with no button", back}, Case{"focus lost", focus}, Case{"minimised", hidden}}) {
    SCOPED_TRACE(c.what);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 40;
    down.button.y = 50;
    in->HandleSdlEvent(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 60;
    move.motion.y = 70;
    // The mask says the button is still held; with 0 here the move itself would count as a lost
    // release.
    move.motion.state = SDL_BUTTON_LMASK;
    in->HandleSdlEvent(move);
    Step();
    ASSERT_TRUE(Input::GetMouseButton(0));
    in->HandleSdlEvent(c.lose);
    Step(2);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(in->Pending(), 0u);
  }
  // A held button that moves on stays held, and its own release is not doubled.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  in->HandleSdlEvent(down);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.state = SDL_BUTTON_LMASK;
  in->HandleSdlEvent(move);
  Step(2);
  EXPECT_TRUE(Input::GetMouseButton(0));
  SDL_Event up{};
  up.type = SDL_MOUSEBUTTONUP;
  up.button.button = SDL_BUTTON_LEFT;
  in->HandleSdlEvent(up);
  in->HandleSdlEvent(back);
  // No frame has run since the release was queued, so the button must be known to be up as soon as
  // the event is handled, or the move with no button would add another release.
  EXPECT_EQ(in->Pending(), 2u);  // its release and the move: no made-up second release
}
