/*
 * Checks a component singleton that finds its instance in the scene or creates an object for it.
 * Ins can also answer null: when the scene holds two instances, and after the engine has announced
 * its quit. Destroyed objects are given a frame with Step before the singleton is asked again.
 */
#include "engine/core/Registry.h"
#include "game/core/MonoSingleton.h"
#include "tests/game/core/GameFixture.h"

struct TestMgr : MonoSingleton<TestMgr> {};
YL_REGISTER_COMPONENT(TestMgr);

namespace {

class SingletonSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The singleton's state is static and outlives a test, including the shutdown that the quit
    // test leaves behind.
    TestMgr::ResetSingleton();
  }
};

TEST_F(SingletonSceneTest, CreatesANamedObjectOnceAndFindsExistingOnes) {
  TestMgr* a = TestMgr::Ins();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "[Singleton]: TestMgr");
  EXPECT_EQ(TestMgr::Ins(), a);
  EXPECT_EQ(yl::FindObjectsOfType<TestMgr>().size(), 1u);

  // Destroyed with its object: absent, so the next call makes a new one.
  yl::Destroy(a->gameObject());
  Step();
  TestMgr* b = TestMgr::Ins();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->Life(), nullptr);
  EXPECT_EQ(yl::FindObjectsOfType<TestMgr>().size(), 1u);
}

TEST_F(SingletonSceneTest, TwoInTheSceneIsAnErrorUntilOneRemains) {
  ASSERT_TRUE(LoadScene("two", R"({"objects":[
      {"name":"first","components":[{"type":"TestMgr"}]},
      {"name":"second","components":[{"type":"TestMgr"}]}]})"));
  LogCapture log;
  EXPECT_EQ(TestMgr::Ins(), nullptr);
  // One line for the type, then one for each object that carries it, so the duplicates can be
  // found by name.
  EXPECT_EQ(log.Of(yl::LogType::Error),
            (std::vector<std::string>{"[Singleton]: 场景中有多个相同的单利-->>TestMgr", "first", "second"}));
  yl::Destroy(yl::World::Get().Find("first"));
  Step();
  ASSERT_NE(TestMgr::Ins(), nullptr);
  EXPECT_EQ(TestMgr::Ins()->gameObject()->name(), "second");
}

TEST_F(SingletonSceneTest, KeptAcrossLoadsWhenAskedAndGoneAfterQuit) {
  ASSERT_TRUE(LoadScene("keep", R"({"objects":[
      {"name":"kept","components":[{"type":"TestMgr","dontDestroyOnLoad":true}]}]})"));
  TestMgr* a = TestMgr::Ins();
  ASSERT_TRUE(LoadScene("other", R"({"objects":[]})"));
  Step();
  // The same pointer after a scene change shows that the object was kept, not found missing and
  // created again.
  EXPECT_EQ(TestMgr::Ins(), a);
  yl::Engine::Get().NotifyQuit();
  EXPECT_EQ(TestMgr::Ins(), nullptr);
  EXPECT_TRUE(TestMgr::IsShutDown());
}

}  // namespace
