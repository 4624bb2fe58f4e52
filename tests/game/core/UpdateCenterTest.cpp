#include "game/core/MonoSingleton.h"
#include "game/core/MonoUpdateCenter.h"
#include "tests/game/core/GameFixture.h"

namespace {

struct Probe : IGameUpdateHandler, IGameFixedUpdateHandler {
  std::string name;
  std::vector<std::string>* calls;
  std::function<void()> during;
  Probe(std::string n, std::vector<std::string>* c) : name(std::move(n)), calls(c) {}
  void OnUpdate(float dt) override {
    EXPECT_FLOAT_EQ(dt, yl::Time::deltaTime);
    calls->push_back(name);
    if (during) during();
  }
  void OnFixedUpdate(float dt) override {
    EXPECT_FLOAT_EQ(dt, yl::Time::fixedDeltaTime);
    calls->push_back("fixed " + name);
  }
};

// A scene object that registers when it starts and unregisters when destroyed.
struct Walker : yl::Component, IGameUpdateHandler {
  int calls = 0;
  bool unregisterOnDestroy = true;
  void Start() override { RegisterUpdate(); }
  void OnDestroy() override {
    if (unregisterOnDestroy) UnRegisterUpdate();
  }
  void OnUpdate(float) override { ++calls; }
};

class UpdateCenterTest : public GameTest {
 protected:
  std::vector<std::string> calls;
  MonoUpdateCenter* center = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    center = yl::GameObject::Create("center")->AddComponent<MonoUpdateCenter>();
  }
  std::vector<std::string> Frame() {
    calls.clear();
    Step();
    return calls;
  }
};

using V = std::vector<std::string>;

TEST_F(UpdateCenterTest, NewestFirstWithDuplicatesAndPausedEntriesKeepingTheirPlace) {
  Probe a("A", &calls), b("B", &calls), c("C", &calls);
  a.RegisterUpdate();
  b.RegisterUpdate();
  c.RegisterUpdate();
  EXPECT_EQ(Frame(), (V{"C", "B", "A"}));
  a.RegisterUpdate();  // twice: called twice
  EXPECT_EQ(Frame(), (V{"A", "C", "B", "A"}));
  a.UnRegisterUpdate();  // removes only the first registration
  EXPECT_EQ(Frame(), (V{"A", "C", "B"}));
  b.IsPlayUpdate = false;
  EXPECT_EQ(Frame(), (V{"A", "C"}));
  b.IsPlayUpdate = true;
  EXPECT_EQ(Frame(), (V{"A", "C", "B"}));
}

TEST_F(UpdateCenterTest, ChangesDuringDispatchStayInBounds) {
  Probe a("A", &calls), b("B", &calls), c("C", &calls), d("D", &calls), late("late", &calls);
  for (auto* p : {&a, &b, &c, &d}) p->RegisterUpdate();
  // C removes itself and the not yet visited A and B; D adds a handler that waits a frame.
  // Nobody is called twice in one pass and removed handlers are not called.
  c.during = [&] {
    c.UnRegisterUpdate();
    a.UnRegisterUpdate();
    b.UnRegisterUpdate();
  };
  d.during = [&] {
    late.RegisterUpdate();
    d.during = nullptr;
  };
  EXPECT_EQ(Frame(), (V{"D", "C"}));
  EXPECT_EQ(Frame(), (V{"late", "D"}));
}

TEST_F(UpdateCenterTest, FixedStepsGoThroughTheSameRules) {
  Probe a("A", &calls), b("B", &calls);
  a.RegisterFixedUpdate();
  b.RegisterFixedUpdate();
  calls.clear();
  Step(3);  // 3/60 s of frames hold two 0.02 s physics steps
  EXPECT_EQ(calls, (V{"fixed B", "fixed A", "fixed B", "fixed A"}));
  b.IsPlayFixedUpdate = false;
  a.UnRegisterFixedUpdate();
  calls.clear();
  Step(3);
  EXPECT_TRUE(calls.empty());
}

TEST_F(UpdateCenterTest, DestroyedCenterEmptiesAndTheNewestIsActive) {
  Probe a("A", &calls);
  a.RegisterUpdate();
  auto* second = yl::GameObject::Create("second")->AddComponent<MonoUpdateCenter>();
  EXPECT_EQ(MonoUpdateCenter::UpdateCenter(), second);
  EXPECT_EQ(center->list_gameUpdates.size(), 1u);  // registered before the second existed
  yl::Destroy(second->gameObject());
  yl::Destroy(center->gameObject());
  Step();
  EXPECT_EQ(MonoUpdateCenter::UpdateCenter(), nullptr);
  a.UnRegisterUpdate();  // no dispatcher: nothing happens
  // Registering without a dispatcher makes a lasting one rather than crashing.
  LogCapture log;
  a.RegisterUpdate();
  ASSERT_NE(MonoUpdateCenter::UpdateCenter(), nullptr);
  EXPECT_EQ(log.Of(yl::LogType::Warning).size(), 1u);
  Step();
  EXPECT_EQ(Frame(), (V{"A"}));
}

TEST_F(UpdateCenterTest, SceneObjectsUnregisterOnDestroyAndForgottenOnesAreSkipped) {
  auto* w1 = yl::GameObject::Create("w1")->AddComponent<Walker>();
  auto* w2 = yl::GameObject::Create("w2")->AddComponent<Walker>();
  w2->unregisterOnDestroy = false;  // a faulty handler that forgets to unregister
  Step(2);
  EXPECT_EQ(center->list_gameUpdates.size(), 2u);
  yl::Destroy(w1->gameObject());
  yl::Destroy(w2->gameObject());
  Step();
  Step();  // must not call into the destroyed w2
  EXPECT_TRUE(center->list_gameUpdates.empty());
}

}  // namespace
