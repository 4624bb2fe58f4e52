#include "engine/core/Routine.h"

#include "Fixture.h"

using namespace yl;

namespace {
struct Host : Component {};

Routine Waiter(std::vector<std::string>& log, int& stage) {
  stage = 1;
  co_await NextFrame();
  log.push_back("frame " + std::to_string(Time::frameCount));
  stage = 2;
  co_await Seconds(0.5f);
  log.push_back("seconds " + std::to_string(Time::frameCount));
  stage = 3;
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame();
  log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent start");
  co_await Child(log);
  log.push_back("parent resumed");
}
}  // namespace

TEST_F(CoreTest, RoutineRunsToFirstWaitThenResumesByFrameAndTime) {
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  std::vector<std::string> log;
  int stage = 0;
  StartRoutine(h, Waiter(log, stage));
  EXPECT_EQ(stage, 1) << "runs synchronously up to its first wait";
  Step();
  EXPECT_EQ(log, std::vector<std::string>{"frame 1"});
  Step(29);  // 0.4833 s after the wait began
  EXPECT_EQ(stage, 2);
  Step(1);
  EXPECT_EQ(stage, 3);
}

TEST_F(CoreTest, EveryWaitKindResumesInItsPhase) {
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  struct Case {
    const char* name;
    std::function<Routine(int&)> make;
    int framesToResume;  // frames after start until it has resumed
  };
  bool flag = false;
  auto endOfFrame = [](int& r) -> Routine { co_await EndOfFrame(); r = 1; };
  auto fixed = [](int& r) -> Routine { co_await NextFixedStep(); r = 1; };
  auto zeroSeconds = [](int& r) -> Routine { co_await Seconds(0); r = 1; };
  auto real = [](int& r) -> Routine { co_await SecondsRealtime(0.09f); r = 1; };
  auto untilTrue = [](int& r) -> Routine { co_await Until([] { return true; }); r = 1; };
  auto whileFlag = [&flag](int& r) -> Routine { co_await While([&flag] { return !flag; }); r = 1; };
  std::vector<Case> cases = {
      {"fixed step", fixed, 2},  // the first fixed step needs 0.02 s of frames
      {"end of frame", endOfFrame, 1},
      {"0 seconds is a later frame", zeroSeconds, 1}, {"real time 0.09 s", real, 6},
      {"until already true still waits a frame", untilTrue, 1},
  };
  for (auto& c : cases) {
    int r = 0;
    StartRoutine(h, c.make(r));
    EXPECT_EQ(r, 0) << c.name << ": never synchronous";
    int frames = 0;
    while (r == 0 && frames < 100) { Step(); ++frames; }
    EXPECT_EQ(frames, c.framesToResume) << c.name;
  }
  // Real-time waits ignore the time scale; game-time waits stop at 0.
  Time::timeScale = 0;
  int gameWait = 0, realWait = 0;
  StartRoutine(h, [](int& r) -> Routine { co_await Seconds(0.05f); r = 1; }(gameWait));
  StartRoutine(h, [](int& r) -> Routine { co_await SecondsRealtime(0.05f); r = 1; }(realWait));
  Step(10);
  EXPECT_EQ(gameWait, 0);
  EXPECT_EQ(realWait, 1);
  Time::timeScale = 1;
  int w = 0;
  StartRoutine(h, whileFlag(w));
  Step(3);
  EXPECT_EQ(w, 0);
  flag = true;
  Step();
  EXPECT_EQ(w, 1);
}

TEST_F(CoreTest, NestedRoutineResumesParentWhenChildEnds) {
  auto* h = GameObject::Create("h")->AddComponent<Host>();
  std::vector<std::string> log;
  StartRoutine(h, Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent resumed"}));
}

TEST_F(CoreTest, RoutinesEndWithTheirOwner) {
  auto* go = GameObject::Create("h");
  auto* h = go->AddComponent<Host>();
  int ticks = 0;
  auto forever = [](int& t) -> Routine {
    while (true) { ++t; co_await NextFrame(); }
  };
  RoutineId id = StartRoutine(h, forever(ticks));
  Step(3);
  EXPECT_EQ(ticks, 4);
  go->SetActive(false);  // deactivation stops them
  Step(3);
  EXPECT_EQ(ticks, 4);
  EXPECT_FALSE(IsRoutineRunning(id));
  go->SetActive(true);
  id = StartRoutine(h, forever(ticks));
  StopRoutine(id);
  Step(2);
  EXPECT_EQ(ticks, 5);
  StartRoutine(h, forever(ticks));
  Destroy(go);
  Step(3);
  EXPECT_EQ(ticks, 7) << "one more tick in the frame of Destroy, then nothing";
  EXPECT_EQ(RoutineScheduler::Count(), 0u);
}
