/*
 * Exercises coroutine routines: when a wait resumes, what ends a routine, and how one waits on
 * events, tweens or several things at once. StartRoutine runs the body up to its first wait; after
 * that Step drives the frame and time waits, while event waits go on inside Invoke. A routine
 * belongs to a component and stops when that owner is destroyed or deactivated. Results reach the
 * tests through references passed as coroutine parameters, so the variables behind them must
 * outlive the last resume.
 */
#include "engine/core/Routine.h"

#include "Fixture.h"

using namespace yl;

namespace {
struct Host : Component {};

// The stage changes between waits, so a test can tell where the routine sits: 1 is the frame wait,
// 2 the half second, 3 the end.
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
  // SetUp reset the clock, so the one frame stepped so far is frame 1.
  EXPECT_EQ(log, std::vector<std::string>{"frame 1"});
  Step(29);  // 0.4833 s after the wait began
  EXPECT_EQ(stage, 2);
  // The thirtieth frame brings the wait to 30/60 = 0.5 s.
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
  // While waits as long as its condition holds, so this one goes on once flag is true.
  auto whileFlag = [&flag](int& r) -> Routine { co_await While([&flag] { return !flag; }); r = 1; };
  // The counts follow from frames of 1/60 s. One frame gives 0.0167 s, short of the 0.02 s fixed
  // step, and two give 0.0333 s. For 0.09 s, five frames give 0.0833 s and six give 0.1 s, so the
  // real-time wait counts the frame time handed to the engine.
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
    // The cap of 100 frames turns a wait that never resumes into a failed check instead of an
    // endless loop.
    while (r == 0 && frames < 100) { Step(); ++frames; }
    EXPECT_EQ(frames, c.framesToResume) << c.name;
  }
  // Real-time waits ignore the time scale; game-time waits stop at 0.
  Time::timeScale = 0;
  int gameWait = 0, realWait = 0;
  // The lambda is a temporary that is gone after this statement while its coroutine lives on, so
  // it captures nothing and takes the result as a parameter, which the coroutine keeps.
  StartRoutine(h, [](int& r) -> Routine { co_await Seconds(0.05f); r = 1; }(gameWait));
  StartRoutine(h, [](int& r) -> Routine { co_await SecondsRealtime(0.05f); r = 1; }(realWait));
  // Ten frames are 0.167 s of real time, more than three times the wait, while game time stands
  // still.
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
  // One StartRoutine call gets as far as the child's wait, because awaiting a child runs it at
  // once.
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  Step();
  // The parent goes on in the same frame in which the child ends.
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
  // One tick inside StartRoutine and one in each of the three frames.
  EXPECT_EQ(ticks, 4);
  go->SetActive(false);  // deactivation stops them
  Step(3);
  EXPECT_EQ(ticks, 4);
  EXPECT_FALSE(IsRoutineRunning(id));
  go->SetActive(true);
  id = StartRoutine(h, forever(ticks));
  // The restarted routine has already ticked once inside StartRoutine, from 4 to 5; stopping it
  // now leaves no frame to add more.
  StopRoutine(id);
  Step(2);
  EXPECT_EQ(ticks, 5);
  // Starting adds the sixth tick. The object lives to the end of the next frame, which adds the
  // seventh.
  StartRoutine(h, forever(ticks));
  Destroy(go);
  Step(3);
  EXPECT_EQ(ticks, 7) << "one more tick in the frame of Destroy, then nothing";
  EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

// ---- awaiting events ----

namespace {
// Three shapes of event, since what awaiting Next gives depends on the arguments: two are unpacked
// together, a single one comes as the value itself, and none gives nothing.
struct Source : Component {
  Event<int, const std::string&> changed;
  Event<> ping;
  Event<Component*> picked;
};

// A sequence that logs what it saw, step by step.
Routine Listener(Source* src, std::vector<std::string>& log) {
  auto [n, s] = co_await Next(src->changed);
  log.push_back("changed " + std::to_string(n) + " " + s);
  co_await Next(src->ping);
  log.push_back("ping");
  Component* c = co_await Next(src->picked);
  log.push_back(c ? c->gameObject()->name() : "null");
}

Routine Filtered(Source* src, std::vector<int>& seen) {
  auto [n, s] = co_await Next(src->changed, [](int v, const std::string& text) { return v > 2 && text == "笔"; });
  seen.push_back(n);
}

class EventAwaitTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hostGo = GameObject::Create("host");
    host = hostGo->AddComponent<Host>();
    // The source sits on an object of its own, so a test can destroy either side and keep the
    // other.
    srcGo = GameObject::Create("source");
    src = srcGo->AddComponent<Source>();
  }
  GameObject *hostGo = nullptr, *srcGo = nullptr;
  Host* host = nullptr;
  Source* src = nullptr;
};
}  // namespace

TEST_F(EventAwaitTest, GoesOnInsideTheRaiseWithItsArgumentsOneAwaitAfterAnother) {
  std::vector<std::string> log;
  RoutineId id = StartRoutine(host, Listener(src, log));
  std::string text = "笋";
  src->changed.Invoke(3, text);
  text = "changed after the raise";
  EXPECT_EQ(log, std::vector<std::string>{"changed 3 笋"}) << "resumed in the raise, with a copy of the text";
  // The wait on ping was set up inside the raise of changed, so the raises can follow each other
  // with no frame between them.
  EXPECT_EQ(src->changed.ListenerCount(), 0u);
  EXPECT_EQ(src->ping.ListenerCount(), 1u);
  src->ping.Invoke();
  src->picked.Invoke(host);
  EXPECT_EQ(log, (std::vector<std::string>{"changed 3 笋", "ping", "host"}));
  Step();
  EXPECT_FALSE(IsRoutineRunning(id));
  EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(EventAwaitTest, OnlyRaisesAfterTheAwaitBeganCount) {
  std::vector<std::string> log;
  src->changed.Invoke(1, "before the routine");
  auto late = [](Source* s, std::vector<std::string>& log) -> Routine {
    co_await Seconds(0.1f);
    auto [n, t] = co_await Next(s->changed);
    log.push_back(t);
  };
  StartRoutine(host, late(src, log));
  src->changed.Invoke(2, "while it waited on time");
  Step(3);
  src->changed.Invoke(3, "still waiting on time");
  EXPECT_TRUE(log.empty());
  // Eight frames in all, 0.133 s, so the 0.1 s wait is over and the routine now listens. After
  // three frames, 0.05 s, it did not.
  Step(5);
  src->changed.Invoke(4, "awaited");
  EXPECT_EQ(log, std::vector<std::string>{"awaited"});
}

TEST_F(EventAwaitTest, FilterSkipsRaisesThatDoNotMatch) {
  std::vector<int> seen;
  StartRoutine(host, Filtered(src, seen));
  struct Raise {
    int n;
    const char* text;
  };
  // These miss in turn on the number, on the text, and on the number again, since 2 is not above
  // 2.
  for (Raise r : std::vector<Raise>{{1, "笔"}, {5, "毛"}, {2, "笔"}}) src->changed.Invoke(r.n, r.text);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(src->changed.ListenerCount(), 1u) << "still listening after skipped raises";
  src->changed.Invoke(7, "笔");
  // This would match too, but the raise of 7 already ended the wait and removed the listener.
  src->changed.Invoke(9, "笔");
  EXPECT_EQ(seen, std::vector<int>{7});
  EXPECT_EQ(src->changed.ListenerCount(), 0u);
}

TEST_F(EventAwaitTest, TwoRoutinesOnOneEventBothGoOnInTheOrderTheyBegan) {
  std::vector<std::string> log;
  auto one = [](Source* s, std::vector<std::string>& log, const char* who) -> Routine {
    co_await Next(s->ping);
    log.push_back(who);
  };
  std::vector<int> seen;
  StartRoutine(host, one(src, log, "first"));
  StartRoutine(host, Filtered(src, seen));  // same source, another event: unaffected
  StartRoutine(host, one(src, log, "second"));
  src->ping.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(src->ping.ListenerCount(), 0u);
  EXPECT_EQ(src->changed.ListenerCount(), 1u);
}

TEST_F(EventAwaitTest, OwnerGoneOrInactiveOrStoppedMeansNoResumeAndNoListener) {
  struct Case {
    const char* name;
    std::function<void(RoutineId)> end;
  };
  // A destroyed owner is gone at the end of its frame, as for every wait.
  std::vector<Case> cases = {
      {"owner destroyed", [this](RoutineId) { Destroy(hostGo); Step(); }},
      {"owner inactive", [this](RoutineId) { hostGo->SetActive(false); }},
      {"routine stopped", [](RoutineId id) { StopRoutine(id); }},
  };
  Ref<Host> live(host);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case destroys the host, which leaves hostGo and host dangling; live tells the loop
    // when new ones are needed.
    if (!live) {
      hostGo = GameObject::Create("host");
      host = hostGo->AddComponent<Host>();
    }
    hostGo->SetActive(true);
    live = Ref<Host>(host);
    std::vector<std::string> log;
    RoutineId id = StartRoutine(host, Listener(src, log));
    ASSERT_EQ(src->changed.ListenerCount(), 1u);
    c.end(id);
    // Raised before the two frames below have run, when the listener may still be attached: even
    // then the routine must not go on.
    src->changed.Invoke(1, "not for a routine that is over");
    EXPECT_TRUE(log.empty());
    Step(2);
    EXPECT_EQ(src->changed.ListenerCount(), 0u);
    EXPECT_FALSE(IsRoutineRunning(id));
    // Turning the owner back on must not revive the routine that ended with it.
    if (live) hostGo->SetActive(true);
    src->changed.Invoke(2, "nor later");
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(EventAwaitTest, SourceDestroyedWhileAwaitedLeavesTheRoutineWaitingSafely) {
  std::vector<std::string> log;
  RoutineId id = StartRoutine(host, Listener(src, log));
  // A child routine waiting on the same source, under a parent that then goes on.
  auto parent = [](Source* s, std::vector<std::string>& log) -> Routine {
    co_await [](Source* s) -> Routine { co_await Next(s->ping); }(s);
    log.push_back("parent after child");
  };
  RoutineId pid = StartRoutine(host, parent(src, log));
  // src dangles once its object is gone; the Ref can still be asked.
  Ref<Source> source(src);
  Destroy(srcGo);
  Step(3);
  EXPECT_FALSE(source);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(IsRoutineRunning(id)) << "it waits on, owned as before";
  EXPECT_TRUE(IsRoutineRunning(pid));
  Destroy(hostGo);  // the routines go with their owner and drop listeners on a dead event
  Step(2);
  EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(EventAwaitTest, ARoutineWokenByARaiseMayStopRoutinesItselfIncluded) {
  std::vector<std::string> log;
  RoutineId self = 0, other = 0;
  // The ids come by reference because they are known only when StartRoutine returns. The body
  // reads them after the ping, when both have been assigned.
  auto stopper = [](Source* s, RoutineId& self, RoutineId& other, std::vector<std::string>& log) -> Routine {
    co_await Next(s->ping);
    StopRoutine(other);
    StopRoutine(self);
    log.push_back("went on to its next wait");  // the stop takes effect at that wait
    co_await NextFrame();
    log.push_back("never");
  };
  auto ticker = [](std::vector<std::string>& log) -> Routine {
    while (true) {
      co_await NextFrame();
      log.push_back("tick");
    }
  };
  other = StartRoutine(host, ticker(log));
  self = StartRoutine(host, stopper(src, self, other, log));
  src->ping.Invoke();
  Step(3);
  // There is no tick either: the ticker was stopped before its first frame came.
  EXPECT_EQ(log, std::vector<std::string>{"went on to its next wait"});
  EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(EventAwaitTest, TweenDoneSaysWhetherTheTweenCompleted) {
  auto* target = GameObject::Create("target");
  struct Case {
    const char* name;
    float duration;
    std::function<void(const TweenPtr&)> meddle;  // after 6 frames
    bool completed;
    int frames;  // until the routine went on
  };
  // The first tween needs 0.2 s, which is 12 frames. Kill and Complete are called after frame 6
  // and show in frame 7. The cases share one target, so the one that destroys it has to come last.
  std::vector<Case> cases = {
      {"runs to its end", 0.2f, nullptr, true, 12},
      {"killed", 1.f, [](const TweenPtr& t) { t->Kill(); }, false, 7},
      {"completed early", 1.f, [](const TweenPtr& t) { t->Complete(); }, true, 7},
      // gone at the end of frame 7, the tween ends with it in frame 8
      {"target destroyed", 1.f, [target](const TweenPtr&) { Destroy(target); }, false, 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    float x = 0;
    TweenPtr t = Tweens::Float(0, 1, c.duration, [&x](float v) { x = v; })->SetTarget(target->transform());
    // A result of -1 means still waiting; the routine replaces it with 1 or 0.
    int result = -1, frames = 0;
    auto waiter = [](TweenPtr t, int& result) -> Routine { result = co_await Done(std::move(t)) ? 1 : 0; };
    StartRoutine(host, waiter(t, result));
    while (result < 0 && frames < 120) {
      Step();
      ++frames;
      if (frames == 6 && c.meddle) c.meddle(t);
    }
    EXPECT_EQ(result, c.completed ? 1 : 0);
    EXPECT_EQ(frames, c.frames) << "goes on in the frame the tween ends";
  }
}

TEST_F(EventAwaitTest, FirstOfGoesOnWithTheFirstOfItsWaitsAndDropsTheRest) {
  struct Case {
    const char* name;
    std::function<void()> act;  // after 6 frames
    size_t winner;
    int frames;
  };
  bool flag = false;
  // The winner is the position of the wait in the FirstOf call. The event goes on inside its
  // raise, so the count stays at 6; the condition is looked at in the next frame, the seventh; the
  // timeout takes 30 frames of 1/60 s.
  std::vector<Case> cases = {
      {"the event", [this] { src->ping.Invoke(); }, 0, 6},
      {"the timeout", nullptr, 1, 30},
      {"the condition", [&flag] { flag = true; }, 2, 7},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    flag = false;
    // 99 lies outside the positions 0 to 2, so it marks that no wait has won yet.
    size_t winner = 99;
    int frames = 0;
    auto waiter = [](Source* s, bool& flag, size_t& w) -> Routine {
      w = co_await FirstOf(Next(s->ping), Seconds(0.5f), Until([&flag] { return flag; }));
    };
    StartRoutine(host, waiter(src, flag, winner));
    ASSERT_EQ(src->ping.ListenerCount(), 1u);
    while (winner == 99 && frames < 120) {
      ++frames;
      Step();
      if (frames == 6 && c.act) c.act();
    }
    EXPECT_EQ(winner, c.winner);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(src->ping.ListenerCount(), 0u) << "the event's listener goes with the others";
  }
}
