/*
 * Steps the engine frame by frame and checks timers, easing curves, tweens and sequences against
 * the frame on which something should happen. With 1/60 s frames a duration turns into a count, so
 * 0.5 s is 30 steps, and most checks add a few spare steps to absorb rounding. Callbacks write
 * into local variables, which the test reads between steps. The later tests cover lifetime as
 * well: killing by target, destroyed targets, and tweens kept for replay.
 */
#include "Fixture.h"

using namespace yl;

TEST_F(CoreTest, TimerFollowsTimeScaleAndRealTime) {
  struct Case {
    float scale;
    bool real;
    int framesToFire;  // 0.5 s timers, 1/60 s frames; -1: never within 120 frames
  } cases[] = {{1, false, 30}, {2, false, 15}, {0, false, -1}, {0, true, 30}};
  for (auto& c : cases) {
    Time::timeScale = c.scale;
    int fired = 0, frames = 0;
    Timer::Register(0.5f, [&] { ++fired; }, nullptr, false, c.real);
    // The loop ends on the step in which the timer fires, so frames counts that step too: 30 for
    // 0.5 s at scale 1, 15 at scale 2.
    while (!fired && frames < 120) { Step(); ++frames; }
    EXPECT_EQ(fired ? frames : -1, c.framesToFire) << "scale " << c.scale << " real " << c.real;
    // The callback captures this pass's counter by reference. A timer that never fired, as at
    // scale 0, would otherwise outlive the variable it writes to.
    Timer::CancelAll();
  }
}

TEST_F(CoreTest, TimerPauseResumeCancelOwnerAndLoop) {
  int fired = 0;
  auto t = Timer::Register(0.1f, [&] { ++fired; });
  Step(3);
  t->Pause();
  t->Pause();  // already paused: nothing changes
  float frozen = t->Elapsed();
  // Twenty frames are 0.33 s, more than the whole 0.1 s timer, so a pause that leaked time would
  // let it fire here.
  Step(20);
  EXPECT_FLOAT_EQ(t->Elapsed(), frozen);
  t->Resume();
  // Three frames ran before the pause and the timer needs six, so the fourth step is spare.
  Step(4);
  EXPECT_EQ(fired, 1);
  t->Cancel();  // finished: nothing happens
  t->Resume();
  EXPECT_EQ(t->state(), Timer::State::Finished);

  auto* owner = GameObject::Create("owner");
  int ownedFired = 0;
  AttachTimer(owner, 0.05f, [&] { ++ownedFired; });
  // The owner goes before the first step, and the ten steps that follow would be ample for a 0.05
  // s timer.
  Destroy(owner);
  Step(10);
  EXPECT_EQ(ownedFired, 0);

  int loops = 0;
  auto looped = Timer::Register(0.05f, [&] { ++loops; }, nullptr, true);
  Step(12);  // 0.2 s: a loop of 0.05 s fires every third frame
  EXPECT_EQ(loops, 4);
  looped->Cancel();
  // Ten more frames would have brought three more loops had the cancel not held.
  Step(10);
  EXPECT_EQ(loops, 4);
}

TEST_F(CoreTest, TimerRegisteredInsideACallbackWaitsForTheNextFrame) {
  int inner = 0;
  std::shared_ptr<Timer> innerT;
  // Both timers have zero length, so each is due the first time it advances. The inner one is
  // created while timers are being advanced, and must not be picked up by that same pass.
  Timer::Register(0, [&] { innerT = Timer::Register(0, [&] { ++inner; }); });
  Step();
  EXPECT_EQ(inner, 0) << "registered during frame 1: advances first on frame 2";
  Step();
  EXPECT_EQ(inner, 1);
}

TEST(Easing, KnownValues) {
  // The values can be checked by hand: OutQuad at 0.5 is 1 - 0.5² = 0.75, InQuart is 0.5⁴ =
  // 0.0625. Unset has to give the same result as OutQuad. The Back curves leave the 0 to 1 range,
  // so callers cannot assume an eased value stays inside it.
  struct Case {
    Ease e;
    float t, want;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},  {Ease::InSine, 0.5f, 0.29289f},   {Ease::OutSine, 0.5f, 0.70711f},
      {Ease::OutQuad, 0.5f, 0.75f},  {Ease::Unset, 0.5f, 0.75f},       {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutCubic, 0.5f, 0.875f}, {Ease::InBack, 0.5f, -0.08770f}, {Ease::OutBack, 0.5f, 1.08770f},
      {Ease::Flash, 0.5f, 0.5f},
  };
  for (auto& c : cases) EXPECT_NEAR(Evaluate(c.e, c.t), c.want, 1e-4) << int(c.e);
  // Whatever a curve does in between, these must start at 0 and end at 1, or a tween would miss
  // its end value.
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::OutQuad, Ease::InQuart, Ease::OutCubic,
                 Ease::InBack, Ease::OutBack, Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << int(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << int(e);
  }
}

TEST_F(CoreTest, TweenLoopsYoyoAndCallbacks) {
  float v = 0;
  int completes = 0, steps = 0, kills = 0;
  // Two loops of 30 frames each: the value is 0.5 at frame 15, 1 at frame 30, 0.5 again at frame
  // 45 and back to 0 at frame 60.
  Tweens::Float(0, 1, 0.5f, [&](float x) { v = x; })
      ->SetEase(Ease::Linear)
      ->SetLoops(2, LoopType::Yoyo)
      ->OnStepComplete([&] { ++steps; })
      ->OnComplete([&] { ++completes; })
      ->OnKill([&] { ++kills; });
  Step(15);  // 0.25 s
  EXPECT_NEAR(v, 0.5f, 1e-3);
  Step(15);  // end of the first loop
  EXPECT_NEAR(v, 1.0f, 1e-3);
  Step(15);  // halfway back
  EXPECT_NEAR(v, 0.5f, 1e-3);
  Step(20);
  EXPECT_NEAR(v, 0.0f, 1e-5) << "an even yoyo count ends where it started";
  // The step callback runs once per loop, while completion and kill come once for the whole tween.
  // The kill happens without being asked for, because a finished tween is removed by default.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(CoreTest, TweenDelayRestartKillAndTargets) {
  auto* go = GameObject::Create("mover");
  Transform* t = go->transform();
  // The delay uses up the first 30 frames. The next 30 cover half of the 1 s move, which gives x =
  // 3.
  auto tw = Tweens::Move(t, {6, 0, 0}, 1.f)->SetEase(Ease::Linear)->SetDelay(0.5f);
  Step(30);
  EXPECT_NEAR(t->position().x, 0, 1e-4) << "still in its delay";
  Step(30);
  EXPECT_NEAR(t->position().x, 3, 0.01);
  tw->Kill(true);  // complete, then kill
  EXPECT_NEAR(t->position().x, 6, 1e-4);

  int completes = 0;
  auto* other = GameObject::Create("other");
  Tweens::Scale(other->transform(), 2.f, 1.f)->OnComplete([&] { ++completes; });
  Tweens::Move(t, {0, 0, 0}, 1.f);
  EXPECT_EQ(Tweens::Kill(t), 1) << "only the mover's tween";
  Step(3);
  // The move back to 0 was killed before its first step, so the position stays where the completed
  // tween put it.
  EXPECT_NEAR(t->position().x, 6, 1e-4);
  // A tween whose target is destroyed ends with it, without completing.
  Destroy(other);
  // Seventy frames exceed the 1 s scale tween, so it would have completed by now if its target's
  // end had not stopped it.
  Step(70);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);

  float v = 0;
  // Turning auto-kill off keeps the tween after it finishes; Restart and PlayBackwards below need
  // that.
  auto r = Tweens::Float(0, 10, 1.f, [&](float x) { v = x; })->SetEase(Ease::Linear)->SetAutoKill(false);
  Step(70);
  EXPECT_FLOAT_EQ(v, 10);
  r->Restart();
  Step(30);
  EXPECT_NEAR(v, 5, 0.1);
  r->PlayBackwards();
  // Going back from 5 takes 30 frames; the other ten check that the value stops at 0 and does not
  // run past it.
  Step(40);
  EXPECT_FLOAT_EQ(v, 0);
  Tweens::Float(0, 1, 5, [](float) {});
  // The finished but kept tween still counts, so together with the new one at least two are
  // killed.
  EXPECT_GE(Tweens::KillAll(), 2);
}

TEST_F(CoreTest, SequenceRunsStepsInOrderAndTimeScaleIndependence) {
  auto* go = GameObject::Create("s");
  std::vector<std::string> log;
  auto seq = Tweens::NewSequence();
  seq->Append(Tweens::MoveX(go->transform(), 1, 0.25f)->SetEase(Ease::Linear))
      ->AppendCallback([&] { log.push_back("after move"); })
      ->AppendInterval(0.25f)
      ->AppendCallback([&] { log.push_back("after wait"); });
  seq->OnComplete([&] { log.push_back("done"); });
  // The move ends at frame 15 and the wait at frame 30, so step 16 lies between the two callbacks
  // and step 36 after both.
  Step(16);
  EXPECT_NEAR(go->transform()->position().x, 1, 1e-4);
  EXPECT_EQ(log, std::vector<std::string>{"after move"});
  Step(20);
  EXPECT_EQ(log, (std::vector<std::string>{"after move", "after wait", "done"}));

  Time::timeScale = 0;
  float v = 0;
  Tweens::Float(0, 1, 0.5f, [&](float x) { v = x; })->SetUpdate(true)->SetEase(Ease::Linear);
  Step(15);
  EXPECT_NEAR(v, 0.5, 1e-3) << "a tween that ignores the time scale runs at time scale 0";
}

// A walk of several moves on one transform, kept and played forwards and backwards again and
// again: each way ends where it should, and no later leg drags the walker to its own start.
TEST_F(CoreTest, AKeptSequenceOfMovesPlaysBackwardsAndForwardsAgainThroughTheSamePoints) {
  auto* go = GameObject::Create("walker");
  Transform* tr = go->transform();
  auto seq = Tweens::NewSequence();
  // The second move lasts 0.01 s, less than one frame, so a single step can jump over it entirely.
  // The whole walk takes 0.5 + 0.01 + 0.25 + 0.5 = 1.26 s.
  seq->Append(Tweens::MoveX(tr, 3, 0.5f)->SetEase(Ease::Linear))
      ->Append(Tweens::MoveX(tr, 4, 0.01f)->SetEase(Ease::Linear))
      ->AppendInterval(0.25f)
      ->Append(Tweens::MoveX(tr, 8, 0.5f)->SetEase(Ease::Linear));
  seq->SetAutoKill(false);
  seq->Pause();
  Step(10);
  EXPECT_NEAR(tr->position().x, 0, 1e-4) << "paused, it waits";
  struct Leg {
    bool forwards;
    // 0.4 s into the first move x is 3 * 0.4 / 0.5 = 2.4. Going back, the same point comes after
    // 1.26 - 0.4 = 0.86 s, about 52 frames.
    float midX, endX;
  } legs[] = {{true, 2.4f, 8}, {false, 2.4f, 0}, {true, 2.4f, 8}, {false, 2.4f, 0}};
  for (const auto& leg : legs) {
    leg.forwards ? seq->PlayForward() : seq->PlayBackwards();
    // 0.4 s into the first leg: 0.4 s after setting off forwards, 0.86 s after setting off back.
    Step(leg.forwards ? 24 : 52);
    EXPECT_NEAR(tr->position().x, leg.midX, 0.1f) << (leg.forwards ? "forwards" : "backwards");
    // Together with the steps above this makes 84 frames forwards and 112 backwards, both beyond
    // the 76 that the walk needs.
    Step(60);
    EXPECT_NEAR(tr->position().x, leg.endX, 1e-3) << (leg.forwards ? "forwards" : "backwards");
  }
}

TEST_F(CoreTest, PathTweenPassesThroughItsPoints) {
  auto* go = GameObject::Create("p");
  std::vector<Vec3> pts = {{1, 1, 0}, {2, 0, 0}};
  Tweens::Path(go->transform(), pts, 1.f, true)->SetEase(Ease::Linear);
  float maxY = 0;
  for (int i = 0; i < 65; ++i) {
    Step();
    // The path rises to the middle point and comes down again, so its height shows only along the
    // way. Sampling each frame may miss the exact peak, hence the wider tolerance below.
    maxY = std::max(maxY, go->transform()->position().y);
  }
  EXPECT_NEAR(go->transform()->position().x, 2, 1e-3);
  EXPECT_NEAR(go->transform()->position().y, 0, 1e-3);
  EXPECT_NEAR(maxY, 1, 0.05);
}

TEST_F(CoreTest, TweenEndsWithItsTargetEvenWhileSomeoneHoldsAHandle) {
  auto* go = GameObject::Create("held");
  Ref<GameObject> handle(go);  // a live handle keeps the token, not the object
  int updates = 0;
  Tweens::Move(go->transform(), {1, 0, 0}, 1.f)->OnUpdate([&] { ++updates; });
  Step(2);
  Destroy(go);
  Step();
  // The count is taken after the step that follows Destroy, so an update during that step is
  // allowed; from then on there may be none.
  int after = updates;
  Step(5);
  EXPECT_EQ(updates, after);
  EXPECT_FALSE(handle);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}
