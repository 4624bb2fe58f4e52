/*
 * Tests event lists bound in scene JSON: a Raiser reads the list and raises it, and a Recorder on
 * another object notes the actions that reach it. Build loads both into the world, and Invoke runs
 * the steps at once up to the first wait or hold; the rest follows when frames pass or a held list
 * is resumed. While a step runs, ActionFlow::Current() gives it the running list, which it may
 * stop or hold.
 */
#include "tests/engine/core/Fixture.h"

using namespace yl;

namespace {

// Records the actions it receives, as "Action:arg,arg".
struct Recorder : Component {
  std::vector<std::string> got;
  // Accepts two action names and refuses the others. Arguments "a" and "b" to Note are stored as
  // "Note:a,b", and no arguments as "Note:".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override {
    if (action != "Note" && action != "Stop") return false;
    std::string s = action + ":";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
    got.push_back(s);
    // There is a current flow only while a bound list runs; the same action called directly finds
    // null and is just recorded.
    if (action == "Stop")
      if (auto* f = ActionFlow::Current()) f->Stop();
    return true;
  }
};
struct Raiser : Component {
  MyBindableEvent<std::string> onRaise;
  void ReadSettings(SettingsReader& r) override { onRaise.Read(r, "onRaise"); }
};
YL_REGISTER_COMPONENT(Recorder);
YL_REGISTER_COMPONENT(Raiser);

// A registered kind that holds its list until `release` is called.
std::vector<std::function<void()>> g_held;
// The initializer registers both step kinds before any test runs, so the lists can use them as
// keys.
const bool kHoldKind = [] {
  BindableEvent::RegisterKind("hold", {false, nullptr, [](GameObject*, const BoundAction&, const std::vector<std::string>&) {
                                         // Hold() suspends the list and returns the function that
                                         // resumes it, kept here for the test to call.
                                         if (auto* f = ActionFlow::Current()) g_held.push_back(f->Hold());
                                       }});
  BindableEvent::RegisterKind("holdAndResume", {false, nullptr, [](GameObject*, const BoundAction&, const std::vector<std::string>&) {
                                                  // done at once: the list must simply go on
                                                  if (auto* f = ActionFlow::Current()) f->Hold()();
                                                }});
  return true;
}();

class BoundListTest : public CoreTest {
 protected:
  // `clean`: whether the list loads without a content error (a faulty entry fails the load).
  void Build(const std::string& steps, bool clean = true) {
    // One test may build several times. The old pair is destroyed immediately so that the target
    // "c" and the lookups by name find the new objects, and earlier resume functions are dropped
    // so that the held count starts at zero.
    g_held.clear();
    if (raiser) DestroyImmediate(raiser->gameObject());
    if (rec) DestroyImmediate(rec->gameObject());
    ASSERT_EQ(SceneLoader::LoadText(R"({"objects":[
        {"id":"r","name":"R","components":[{"type":"Raiser","onRaise":)" + steps + R"(}]},
        {"id":"c","name":"C","components":[{"type":"Recorder"}]}]})",
                                    World::Get().ActiveScene(), "list.json"),
              clean);
    raiser = World::Get().Find("R")->GetComponent<Raiser>();
    rec = World::Get().Find("C")->GetComponent<Recorder>();
  }
  using Got = std::vector<std::string>;
  Raiser* raiser = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(BoundListTest, AWaitHoldsTheRestOfTheListForItsSecondsAndCodeListenersDoNotWait) {
  Build(R"([{"target":"c","action":"Note","args":["a"]},{"wait":0.5},{"target":"c","action":"Note","args":["b"]},
            {"wait":0.1},{"target":"c","action":"Note","args":["c"]}])");
  int heard = 0;
  raiser->onRaise.AddListener([&](const std::vector<std::string>&) { ++heard; });
  raiser->onRaise.Invoke("x");
  // Invoke itself runs the steps before the first wait, and code listeners are called in that same
  // call.
  EXPECT_EQ(rec->got, Got{"Note:a"});
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(raiser->onRaise.Pending(), 1);
  // At 60 frames a second, 29 frames fall just short of the 0.5 s wait and 31 are past it; six
  // more cover the 0.1 s wait.
  Step(29);
  EXPECT_EQ(rec->got, Got{"Note:a"});
  Step(2);
  EXPECT_EQ(rec->got, (Got{"Note:a", "Note:b"})) << "after 0.5 s";
  Step(6);
  EXPECT_EQ(rec->got, (Got{"Note:a", "Note:b", "Note:c"}));
  EXPECT_EQ(raiser->onRaise.Pending(), 0);

  // Two raises run side by side, each with its own arguments.
  rec->got.clear();
  // The first raise reaches "b" at about frame 30 and "c" at 36; the second, 15 frames later, at
  // 45 and 51. All of it fits into the 55 frames stepped.
  raiser->onRaise.Invoke("1");
  Step(15);
  raiser->onRaise.Invoke("2");
  Step(40);
  EXPECT_EQ(rec->got, (Got{"Note:a", "Note:a", "Note:b", "Note:c", "Note:b", "Note:c"}));
}

TEST_F(BoundListTest, AWaitingListEndsWithItsOwner) {
  Build(R"([{"wait":0.2},{"target":"c","action":"Note","args":["late"]}])");
  raiser->onRaise.Invoke("x");
  // The list is still waiting here, so its remaining step must never reach the recorder.
  Destroy(raiser->gameObject());
  Step(30);
  EXPECT_TRUE(rec->got.empty());
}

TEST_F(BoundListTest, StepsFilterOnTheRaisedCharacterAndArgumentsNameIt) {
  // A step with "when" runs only for a matching first argument, given as one string or several. An
  // entry with nothing but "when" is a gate: unless it matches, the list ends there. "$0" stands
  // for the first raised argument, a missing "$1" becomes empty text, and a step without "args"
  // receives the raised arguments themselves.
  Build(R"([{"target":"c","action":"Note","args":["any","$0"]},
            {"when":"破","target":"c","action":"Note","args":["stone"]},
            {"when":["坠","破"],"target":"c","action":"Note"},
            {"when":"坠"},
            {"target":"c","action":"Note","args":["bridge","$1"]}])");
  struct Case {
    std::string raised;
    Got got;
  };
  for (const Case& c : {Case{"破", {"Note:any,破", "Note:stone", "Note:破"}},
                        Case{"坠", {"Note:any,坠", "Note:坠", "Note:bridge,"}},
                        Case{"木", {"Note:any,木"}}}) {
    rec->got.clear();
    raiser->onRaise.Invoke(c.raised);
    EXPECT_EQ(rec->got, c.got) << c.raised;
  }
  rec->got.clear();
  raiser->onRaise.InvokeWith({});
  EXPECT_EQ(rec->got, Got{"Note:any,"}) << "no argument: filtered steps are skipped";
}

TEST_F(BoundListTest, AStepMayStopTheListOrHoldItUntilItIsDone) {
  Build(R"([{"target":"c","action":"Note","args":["1"]},{"hold":true},{"target":"c","action":"Note","args":["2"]},
            {"holdAndResume":true},{"target":"c","action":"Stop"},{"target":"c","action":"Note","args":["never"]}])");
  raiser->onRaise.Invoke("x");
  EXPECT_EQ(rec->got, Got{"Note:1"});
  ASSERT_EQ(g_held.size(), 1u);
  Step(5);
  EXPECT_EQ(rec->got, Got{"Note:1"});
  // Resuming runs the rest inside this call: "2", the hold that releases itself, then Stop, which
  // ends the list before "never".
  g_held[0]();
  g_held[0]();  // a second resume does nothing
  EXPECT_EQ(rec->got, (Got{"Note:1", "Note:2", "Stop:x"}));
  EXPECT_EQ(raiser->onRaise.Pending(), 0);
  // Outside a bound list there is no flow to stop.
  EXPECT_EQ(ActionFlow::Current(), nullptr);
  EXPECT_TRUE(rec->gameObject()->InvokeAction("Stop", {}));
}

TEST_F(BoundListTest, EntriesThatCannotRunAreLoadErrors) {
  struct Case {
    const char* step;
    const char* says;
  };
  // Each case pairs one faulty entry with a part of the message expected for it; a good entry is
  // appended after it.
  for (const Case& c : {Case{R"({"wait":-1})", "wait"}, Case{R"({"wait":"soon"})", "wait"},
                        Case{R"({"target":"c","unknownKey":1})", "every entry needs"},
                        Case{R"({"target":"ghost","action":"Note"})", "does not resolve"}, Case{"3", "object"},
                        Case{R"({"target":"c","action":"Note","arg":["x"]})", "unknown key \"arg\""},
                        Case{R"({"wait":1,"then":2})", "unknown key \"then\""}}) {
    // Cleared before each build, so that exactly one error is counted for each faulty entry.
    errors.clear();
    Build(std::string("[") + c.step + R"(,{"target":"c","action":"Note","args":["ok"]}])", false);
    ASSERT_EQ(errors.size(), 1u) << c.step;
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    raiser->onRaise.Invoke("x");
    EXPECT_EQ(rec->got, Got{"Note:ok"}) << "the rest of the list still runs: " << c.step;
  }
}

}  // namespace
