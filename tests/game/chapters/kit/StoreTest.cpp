/*
 * Checks the chapter's named counts, the conditions written over them and the gates that react to
 * them. The condition parser is tested alone, the rest in a loaded scene. There a change to the
 * store makes the gates judge their condition again, and their lists add to counters in the same
 * store, so the tests read what a gate did as ordinary values. Lists bound to events change the
 * store by the same route.
 */
#include "game/chapters/kit/ChapterStore.h"
#include "tests/game/chapters/kit/BindFixture.h"

namespace {

TEST(StoreConditionTest, ConditionsReadAsWrittenAndMistakesAreNamed) {
  std::map<std::string, int> v{{"held", 3}, {"done", 0}, {"woven", 5}, {"石", 1}};
  // An unknown name reads as 0, as it does in the store, which makes "never" false rather than an
  // error.
  auto get = [&](const std::string& n) { return v.contains(n) ? v.at(n) : 0; };
  struct Case {
    const char* text;
    bool holds;
  };
  // A bare name holds when its count is not 0. && binds tighter than ||: "done && held || woven >=
  // 5" is true through its right side, while grouping the || first would make it false.
  for (const Case& c : {Case{"held", true}, Case{"done", false}, Case{"!done", true}, Case{"!held", false},
                        Case{"never", false}, Case{"held >= 3", true}, Case{"held>3", false}, Case{"held == 3", true},
                        Case{"held != 3", false}, Case{"held < 4", true}, Case{"held <= 2", false},
                        Case{"held >= 3 && woven == 5", true}, Case{"held >= 3 && done", false},
                        Case{"done || woven == 5", true}, Case{"done && held || woven >= 5", true},
                        Case{"done && held || woven > 5", false}, Case{"石 && !done", true}, Case{"held >= -1", true}}) {
    std::string err;
    auto cond = kit::StoreCondition::Parse(c.text, err);
    ASSERT_EQ(err, "") << c.text;
    EXPECT_EQ(cond.Eval(get), c.holds) << c.text;
  }
  // Only whole numbers are accepted, and two names need an operator between them. A failed parse
  // still yields a condition that can be evaluated, and it is false.
  for (const char* bad : {"", "  ", "held >=", "held >= three", "&& held", "held done", "held ||", "held >= 3.5", "!"}) {
    std::string err;
    auto cond = kit::StoreCondition::Parse(bad, err);
    EXPECT_NE(err, "") << "\"" << bad << "\"";
    EXPECT_FALSE(cond.Eval(get)) << bad;
  }
}

// A store, a gate that opens once when three are held and one that follows every change.
class StoreTest : public BindTest {
 protected:
  void Build() {
    Load(R"({"objects": [
      {"id": "store", "name": "Store", "components": [{"type": "ChapterStore", "initial": {"lamps": 1}}]},
      {"id": "three", "name": "Three", "components": [{"type": "ChapterGate", "condition": "held >= 3",
        "onTrue": [{"add": "threeOpened"}]}]},
      {"id": "every", "name": "Every", "components": [{"type": "ChapterGate", "condition": "held >= 3", "once": false,
        "onTrue": [{"add": "everyOpened"}], "onFalse": [{"add": "everyClosed"}]}]}]})");
    Step();
    store = ChapterStore::Ins();
    ASSERT_TRUE(store);
  }
  // Asks for the current store each time, because the `store` pointer is out of date once the
  // scene is loaded again.
  int Get(const std::string& n) { return ChapterStore::Ins()->Get(n); }
  ChapterStore* store = nullptr;
};

TEST_F(StoreTest, CountsReachingAThresholdOpenAOnceGateOnceAndAnEveryTimeGateEachTime) {
  Build();
  EXPECT_EQ(Get("lamps"), 1) << "initial values";
  EXPECT_EQ(Get("nothing"), 0);
  // Taking and giving back: 1, 2, 3 (open), 4, 3, 2 (close), 3 (open again).
  for (int by : {1, 1, 1, 1, -1, -1, 1}) store->Add("held", by);
  // The gates act on crossings, not on each change: going 3 to 4 or 4 to 3 keeps the condition
  // true and opens nothing. The second gate opens at both steps from 2 to 3 and closes once, from
  // 3 to 2. Being false at the start does not count as a closing.
  EXPECT_EQ(Get("held"), 3);
  EXPECT_EQ(Get("threeOpened"), 1);
  EXPECT_EQ(Get("everyOpened"), 2);
  EXPECT_EQ(Get("everyClosed"), 1);
  store->Set("held", 3);  // no change, no news
  EXPECT_EQ(Get("everyOpened"), 2);
  EXPECT_EQ(On<ChapterGate>("Three")->openCount, 1);
  EXPECT_TRUE(On<ChapterGate>("Every")->IsOpen());
}

TEST_F(StoreTest, StepsOfBoundListsSetCountTestAndRunOnce) {
  Build();
  yl::BindableEvent take, shatter;
  // The count goes up before the test, so a run stopped there has still added one: held is 1, 2, 3
  // over three runs, and only the second gets past the test.
  Bind(take, R"([{"add": "held"}, {"test": "held >= 2 && !done"}, {"set": "done"}, {"add": "afterTest"}])");
  // The "once" step lets only the first of three runs through, so shards ends at 7 and not 21.
  Bind(shatter, R"([{"once": "shattered"}, {"add": "shards", "by": 7}, {"clear": "lamps"}])");
  take.InvokeWith({});
  EXPECT_EQ(Get("afterTest"), 0) << "one held: the rest of the list waits for two";
  take.InvokeWith({});
  EXPECT_EQ(Get("done"), 1);
  EXPECT_EQ(Get("afterTest"), 1);
  take.InvokeWith({});  // done now: stops at the test again
  EXPECT_EQ(Get("held"), 3);
  EXPECT_EQ(Get("afterTest"), 1);
  EXPECT_EQ(Get("threeOpened"), 1) << "the gate heard the list's counting";
  for (int i = 0; i < 3; ++i) shatter.InvokeWith({});
  EXPECT_EQ(Get("shards"), 7);
  EXPECT_EQ(Get("lamps"), 0);
  // The same as actions on the store, for a driver or a list that names it.
  EXPECT_TRUE(store->gameObject()->InvokeAction("Add", {"held", "-3"}));
  EXPECT_EQ(Get("held"), 0);
  // The third take had opened this gate at 3, so the drop to 0 closes it.
  EXPECT_EQ(Get("everyClosed"), 1);
}

TEST_F(StoreTest, ARestartBeginsWithAFreshStore) {
  Build();
  store->Add("held", 3);
  store->Set("flag");
  ASSERT_EQ(Get("threeOpened"), 1);
  ASSERT_TRUE(yl::World::Get().LoadSceneNow("s"));  // what the chapter's restart does
  Step();
  // The counts live and die with the scene, and lamps is back at 1 from the `initial` setting.
  EXPECT_EQ(Get("held"), 0);
  EXPECT_EQ(Get("flag"), 0);
  EXPECT_EQ(Get("lamps"), 1);
  EXPECT_EQ(Get("threeOpened"), 0);
  ChapterStore::Ins()->Add("held", 3);
  EXPECT_EQ(Get("threeOpened"), 1) << "the new gate opens again";
}

TEST_F(StoreTest, AChapterWithoutAStoreIsAnErrorNotANewEmptyStore) {
  Load(R"({"objects": [{"name": "Alone"}]})");
  // Drops whatever loading logged, so the single error below comes from Ins().
  log.lines.clear();
  EXPECT_FALSE(ChapterStore::Ins());
  ASSERT_EQ(log.Of(yl::LogType::Error).size(), 1u);
  EXPECT_NE(log.Of(yl::LogType::Error)[0].find("ChapterStore"), std::string::npos);
  // The search includes inactive objects, so a store created on demand would be found.
  EXPECT_TRUE(yl::FindObjectsOfType<ChapterStore>(true).empty());
}

TEST_F(StoreTest, ABadConditionIsAnErrorAndFalse) {
  Build();
  store->Set("x", 4);
  EXPECT_TRUE(store->Test("x == 4"));
  log.lines.clear();
  // The condition is parsed when it is tested, so the missing number is reported by this call.
  EXPECT_FALSE(store->Test("x =="));
  EXPECT_EQ(log.Of(yl::LogType::Error).size(), 1u);
}

}  // namespace
