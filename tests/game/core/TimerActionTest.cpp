/*
 * Runs callbacks after frames, seconds, physics steps or conditions, and moves objects along a
 * curve, with frames of exactly 1/60 s so that waits can be counted in frames. Requests go to one
 * TimerAction component, and its pending callbacks vanish with its object. Timers and moves
 * attached to another object likewise end when that object is destroyed. The callbacks write to
 * local flags, so a test has to let them run or drop them before those flags go out of scope.
 */
#include "game/core/ExtensionTools.h"
#include "game/core/TimerAction.h"
#include "tests/game/core/GameFixture.h"

namespace {

class TimerActionTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Forgets the instance of the previous test, whose world has just been reset, so that Ins
    // creates a new one.
    TimerAction::ResetSingleton();
    ta = TimerAction::Ins();
    ASSERT_NE(ta, nullptr);
  }
  // Frames until `flag` is set (the request was made before the first), or -1 within 200.
  int FramesUntil(const bool& flag) {
    // The frame runs before the flag is checked, so 1 means the first frame after the request.
    for (int i = 1; i <= 200; ++i) {
      Step();
      if (flag) return i;
    }
    // Stands for never: 200 frames are more than three seconds, far beyond the waits used here.
    return -1;
  }
  TimerAction* ta = nullptr;
};

TEST_F(TimerActionTest, EveryWaitRunsLaterNeverInsideTheCall) {
  struct Case {
    const char* name;
    std::function<void(TimerAction*, bool&)> request;
    int frames;
  };
  // The last number is the expected frame count: half a second is 0.5 * 60 = 30 frames. Waits that
  // are already satisfied, and a null predicate, still take one frame.
  const Case cases[] = {
      {"frame", [](TimerAction* t, bool& f) { t->WaitForFrame([&] { f = true; }); }, 1},
      {"end of frame", [](TimerAction* t, bool& f) { t->WaitForEndFrame([&] { f = true; }); }, 1},
      {"zero seconds", [](TimerAction* t, bool& f) { t->WaitForSeconds(0, [&] { f = true; }); }, 1},
      {"half a second", [](TimerAction* t, bool& f) { t->WaitForSeconds(0.5f, [&] { f = true; }); }, 30},
      {"real half second", [](TimerAction* t, bool& f) { t->WaitForSecondsRealtime(0.5f, [&] { f = true; }); }, 30},
      {"until already true", [](TimerAction* t, bool& f) { t->WaitForWaitUntil([] { return true; }, [&] { f = true; }); }, 1},
      {"while already false", [](TimerAction* t, bool& f) { t->WaitForWaitWhile([] { return false; }, [&] { f = true; }); }, 1},
      {"null predicate", [](TimerAction* t, bool& f) { t->WaitForWaitUntil(nullptr, [&] { f = true; }); }, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool fired = false;
    c.request(ta, fired);
    EXPECT_FALSE(fired);
    // Real time accumulates in floats: allow the frame on either side of an exact boundary.
    EXPECT_NEAR(FramesUntil(fired), c.frames, c.frames > 1 ? 1 : 0);
  }
}

TEST_F(TimerActionTest, FixedStepWaitEndsWithTheFirstPhysicsStep) {
  bool fired = false;
  ta->WaitForFixedUpdate([&] { fired = true; });
  for (int i = 0; i < 5; ++i) {
    // A frame need not contain a physics step, so the test looks for a change in fixedTime instead
    // of assuming a frame number.
    float before = yl::Time::fixedTime;
    Step();
    bool stepped = yl::Time::fixedTime > before;
    EXPECT_EQ(fired, stepped) << "frame " << i;
    if (stepped) break;
  }
  EXPECT_TRUE(fired);
}

TEST_F(TimerActionTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeDoesNot) {
  struct Case {
    float scale;
    bool real;
    int frames;
  };
  // At scale 2, half a game second passes in 0.25 real seconds, or 15 frames. At scale 0 game time
  // stands still and the wait never ends, while the real-time wait takes 30 frames at scale 0 and
  // 0.5 alike.
  for (auto c : {Case{2, false, 15}, Case{0, false, -1}, Case{0, true, 30}, Case{0.5f, true, 30}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " real " << c.real);
    yl::Time::timeScale = c.scale;
    bool fired = false;
    if (c.real) ta->WaitForSecondsRealtime(0.5f, [&] { fired = true; });
    else ta->WaitForSeconds(0.5f, [&] { fired = true; });
    int frames = FramesUntil(fired);
    if (c.frames < 0) EXPECT_EQ(frames, -1);
    else EXPECT_NEAR(frames, c.frames, 1);
    // The scale has to return to 1 first, or the extra frames would not move the stopped wait. Its
    // callback refers to fired, which disappears at the end of this pass.
    yl::Time::timeScale = 1;
    Step(200);  // let the stopped one finish before the next case
  }
}

TEST_F(TimerActionTest, ConditionsAreCheckedEachFrameAndSameDelaysAllRun) {
  int counter = 0;
  bool until = false, whileDone = false;
  ta->WaitForWaitUntil([&] { return counter >= 3; }, [&] { until = true; });
  ta->WaitForWaitWhile([&] { return counter < 5; }, [&] { whileDone = true; });
  int a = 0, b = 0;
  ta->WaitForSeconds(0.1f, [&] { ++a; });
  ta->WaitForSeconds(0.1f, [&] { ++b; });
  ta->WaitForSeconds(0.1f, nullptr);  // accepted, runs nothing
  for (int i = 0; i < 10; ++i) {
    // Counted up before the frame, so the conditions see the new value at once: until is set in
    // pass 3 and whileDone in pass 5. The waits of 0.1 s need about 6 frames and fit into the 10.
    ++counter;
    Step();
    EXPECT_EQ(until, counter >= 3) << counter;
    EXPECT_EQ(whileDone, counter >= 5) << counter;
  }
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
}

TEST_F(TimerActionTest, DestroyingTheObjectDropsPendingActions) {
  bool fired = false;
  ta->WaitForSeconds(0.1f, [&] { fired = true; });
  yl::Destroy(ta->gameObject());
  // Five times as long as the wait of about 6 frames, so a surviving action would have shown
  // itself.
  Step(30);
  EXPECT_FALSE(fired);
  // The next request gets a fresh object.
  TimerAction* again = TimerAction::Ins();
  ASSERT_NE(again, nullptr);
  again->WaitForFrame([&] { fired = true; });
  Step();
  EXPECT_TRUE(fired);
}

TEST_F(TimerActionTest, OwnedTimersDieWithTheirOwner) {
  // The second timer hangs on a component of a separate object, so destroying that object leaves
  // ta and its timer alone.
  auto* owner = yl::GameObject::Create("owner")->AddComponent<yl::Transform>();
  int fired = 0, free = 0;
  TimerExtensions::AttachTimer(ta, 0.1f, [&] { ++fired; });
  auto handle = TimerExtensions::AttachTimer(owner, 0.1f, [&] { ++free; });
  yl::Destroy(owner->gameObject());
  Step(10);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(free, 0);
  // The handle outlives the owner and reports done although its action never ran, so done does not
  // mean fired.
  EXPECT_TRUE(handle->IsDone());
}

}  // namespace

namespace {

class BezierMoveTest : public GameTest {};

TEST_F(BezierMoveTest, MoveFollowsTheCurveEndsExactlyAndDiesWithItsObject) {
  auto* go = yl::GameObject::Create("mover");
  go->transform()->SetPosition({0, 0, 0});
  yl::Vec3 end{6, 0, 0};
  ExtensionTools::DoBezier2MovePostion(go->transform(), end, 0.5f, 0.5f, {0, 3, 0});
  // The same curve built separately, as a reference for the positions the move produces.
  auto path = ExtensionTools::MakeBezier2({0, 0, 0}, end, 0.5f, {0, 3, 0});
  float highest = 0;
  // The move takes 30 frames; the other 10 check that the object stays at the end point.
  for (int i = 0; i < 40; ++i) {
    Step();
    yl::Vec3 p = go->transform()->position();
    highest = std::max(highest, p.y);
    // Every point lies on the curve: its height matches the curve's at the same x.
    float t = p.x / 6.f;
    // x can stand in for the curve parameter because the control point lies above the midpoint, at
    // x 3, which makes x = 6t. At t = 0.5 that gives x 3 and height 2 * 0.5 * 0.5 * 3 = 1.5.
    EXPECT_NEAR(p.y, path.At(t).y, 0.05f) << i;
  }
  EXPECT_EQ(go->transform()->position(), end);
  EXPECT_NEAR(highest, 1.5f, 0.05f);  // the peak is half the control point's offset

  auto* child = yl::GameObject::Create("local", go->transform());
  ExtensionTools::DoBezier2MoveLocalPostion(child->transform(), {0, 2, 0}, 1.f, 0.5f, {});
  Step(3);
  // Destroys the parent while the child is still moving, so the tween has to notice the loss of an
  // object that was not destroyed directly.
  yl::Destroy(go);
  Step(100);  // the tween ended with the object instead of touching freed memory
  EXPECT_EQ(yl::Tweens::ActiveCount(), 0u);
}

}  // namespace
