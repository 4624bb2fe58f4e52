/*
 * Checks the object model, from lifecycle calls and transforms through scene loading, events,
 * atomic file writes and option parsing to component lookups. Small components serve as
 * instruments: Probe journals its lifecycle calls, Linker takes settings and references from scene
 * text, and Counter and Wired sit at the two ends of a wired event. Tests that need a scene load
 * JSON into the shared world and then inspect the objects and the logged errors. Work the world
 * defers, such as destruction and queued scene loads, shows only after a Step.
 */
#include <algorithm>
#include <functional>
#include "Fixture.h"

using namespace yl;

namespace {
// Records its lifecycle calls into a shared journal.
struct Probe : Component {
  // Null means nothing is recorded. The vector is borrowed, so it must outlive the probe or this
  // pointer must be cleared first, because destroying the probe writes to it.
  std::vector<std::string>* journal = nullptr;
  std::string tag = "p";
  int updates = 0;
  void Note(const char* what) {
    if (journal) journal->push_back(tag + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  // Counted rather than journaled, so the expected lists of lifecycle calls do not depend on how
  // many frames ran.
  void Update() override { ++updates; }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Takes several kinds of value from scene text: references to an object and to a component, a
// number, a list and a string.
struct Linker : Component {
  Ref<GameObject> target;
  Ref<Transform> targetTr;
  float speed = 0;
  std::vector<int> list;
  std::string label;
  void ReadSettings(SettingsReader& r) override {
    r.ReadRef("target", target);
    r.ReadRef("targetTr", targetTr);
    r.Read("speed", speed);
    r.Read("list", list);
    r.Read("label", label);
  }
};
// Scene text names component types as strings, so the types used in the JSON below need an entry
// in the registry; a name without one is logged and fails the load.
YL_REGISTER_COMPONENT(Linker);
YL_REGISTER_COMPONENT(Probe);
}  // namespace

TEST_F(CoreTest, LifecycleOrderAndDeferredDestroy) {
  std::vector<std::string> j;
  auto* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  // AddComponent on a live object wakes it at once.
  EXPECT_EQ(j, std::vector<std::string>{});
  p->journal = &j;
  // Start has not run yet: it waits for the first frame, so this toggle puts OnDisable and a
  // second OnEnable ahead of it. The first Awake and OnEnable are missing from the journal because
  // it was still null when they ran.
  go->SetActive(false);
  go->SetActive(true);
  Step();
  EXPECT_EQ(j, (std::vector<std::string>{"p:OnDisable", "p:OnEnable", "p:Start"}));
  Ref<Probe> ref(p);
  Destroy(go);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(j.back(), "p:OnDestroy");
  EXPECT_EQ(j[j.size() - 2], "p:OnDisable");
}

TEST_F(CoreTest, InactiveParentKeepsChildAsleepUntilActivated) {
  std::vector<std::string> j;
  auto* parent = GameObject::Create("parent");
  parent->SetActive(false);
  auto* child = GameObject::Create("child", parent->transform());
  // Under an inactive parent the new component does not even get Awake, so the journal can be
  // attached before anything happens and the later list begins with Awake.
  auto* p = child->AddComponent<Probe>();
  p->journal = &j;
  Step(2);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(p->updates, 0);
  parent->SetActive(true);
  Step();
  EXPECT_EQ(j, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start"}));
  EXPECT_EQ(p->updates, 1);
  // A child that is inactive itself stays out when the parent toggles.
  child->SetActive(false);
  // Drops what turning the child off recorded, so the check below sees just the parent's toggle.
  j.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_TRUE(j.empty());
  p->journal = nullptr;  // the journal dies with this test; teardown destroys the probe later
}

TEST_F(CoreTest, TransformWorldAndLocalAgree) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b", a->transform());
  a->transform()->SetLocalPosition({10, 0, 1});
  a->transform()->SetLocalEulerAngles({0, 0, 90});
  a->transform()->SetLocalScale({2, 2, 1});
  b->transform()->SetLocalPosition({1, 0, 0});
  // Scale comes first, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns 90
  // degrees about z to (0,2,0), and moves by (10,0,1) to (10,2,1).
  Vec3 w = b->transform()->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(w.z, 1, 1e-4);
  // The inverse path: (10,4,1) less the parent's position is (0,4,0), turned back it is (4,0,0),
  // and halved by the scale it gives local (2,0,0).
  b->transform()->SetPosition({10, 4, 1});
  EXPECT_NEAR(b->transform()->localPosition().x, 2, 1e-4);
  EXPECT_NEAR(b->transform()->localPosition().y, 0, 1e-4);
  // Re-parenting keeps the world placement.
  b->transform()->SetParent(nullptr);
  EXPECT_NEAR(b->transform()->position().x, 10, 1e-4);
  EXPECT_NEAR(b->transform()->position().y, 4, 1e-4);
  // With no parent left to supply the factor of 2, the child has to take it into its own local
  // scale to keep its size.
  EXPECT_NEAR(b->transform()->localScale().x, 2, 1e-4);
}

TEST_F(CoreTest, FindByTypeAndPersistentObjectsSurviveSceneLoads) {
  WriteFile("scenes/one.json", R"({"objects":[{"name":"inScene","components":[{"type":"Probe"}]}]})");
  WriteFile("scenes/two.json", R"({"objects":[]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("one"));
  // Created while scene one is active, the keeper is meant to outlast it; DontDestroyOnLoad is
  // what sets it apart from inScene, which goes with its scene.
  auto* keep = GameObject::Create("keeper");
  keep->AddComponent<Probe>();
  DontDestroyOnLoad(keep);
  EXPECT_EQ(FindObjectsOfType<Probe>().size(), 2u);
  // A Ref reads as false once its object is destroyed, which a raw pointer could not tell.
  Ref<GameObject> scoped(World::Get().Find("inScene"));
  ASSERT_TRUE(scoped);
  World::Get().LoadScene("two");
  EXPECT_TRUE(scoped) << "a load is deferred to the end of the frame";
  Step();
  EXPECT_FALSE(scoped);
  EXPECT_EQ(World::Get().ActiveScene()->name(), "two");
  ASSERT_EQ(FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(FindObjectOfType<Probe>()->gameObject(), keep);
}

TEST_F(CoreTest, SceneFileReferencesTemplatesAndCopies) {
  // The id "self" belongs to the template's text. Each object built from it needs its own meaning
  // for that id, or several coins would share one target.
  WriteFile("templates/coin.json",
            R"({"object":{"name":"Coin","id":"self","components":[{"type":"Linker","target":"self","speed":3}],
                "children":[{"name":"Shine","position":[0,1,0]}]}})");
  // A names "b" before the object with that id appears, so references have to be resolved after
  // the objects are built. "b/Kid" starts at an id and goes on by child name. The entry for CoinA
  // overrides the template's name and position but keeps its components and children.
  WriteFile("scenes/s.json", R"({"objects":[
      {"id":"a","name":"A","position":[1,2,0],"components":[{"type":"Linker","target":"b","targetTr":"b/Kid",
        "list":[1,2,3],"label":"hi"}]},
      {"id":"b","name":"B","children":[{"name":"Kid"}]},
      {"id":"c","template":"coin","name":"CoinA","position":[5,0,0]}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("s"));
  auto* a = World::Get().Find("A")->GetComponent<Linker>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->target.Get(), World::Get().Find("B"));
  EXPECT_EQ(a->targetTr.Get(), World::Get().Find("B/Kid")->transform());
  EXPECT_EQ(a->list, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a->label, "hi");
  auto* coin = World::Get().Find("CoinA");
  ASSERT_NE(coin, nullptr);
  EXPECT_FLOAT_EQ(coin->transform()->position().x, 5);
  EXPECT_EQ(coin->GetComponent<Linker>()->target.Get(), coin) << "ids inside a template resolve to the instance";
  // Copies reference their own objects, not the original's.
  auto* copy = Instantiate(coin);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "CoinA(Clone)");
  EXPECT_EQ(copy->GetComponent<Linker>()->target.Get(), copy);
  EXPECT_FLOAT_EQ(copy->GetComponent<Linker>()->speed, 3);
  EXPECT_NE(copy->transform()->Find("Shine"), nullptr);
  // Built straight from the template, with no scene entry to override it, the object keeps the
  // name given in the file.
  auto* t2 = SceneLoader::InstantiateTemplate("coin");
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->name(), "Coin");
}

TEST_F(CoreTest, ReferenceHooksHearEveryTextOfASceneAndItsTemplatesBeforeItIsBuilt) {
  // Hooks stay for the run; this one only listens while the test does.
  static std::vector<std::string>* heard = nullptr;
  // Set by the hook if Holder already exists when texts arrive, which would mean building had
  // begun; checked after the load.
  static bool builtAlready = false;
  static bool installed = false;
  // Installed once per process, so running the test again does not stack a second hook that would
  // double the counts below.
  if (!installed) {
    installed = true;
    SceneLoader::AddReferenceHook([](const std::vector<std::string>& texts) {
      // The hook stays installed after the test and may hear later loads; null turns it off, since
      // heard otherwise points at a vector local to the test.
      if (!heard) return;
      builtAlready = builtAlready || World::Get().Find("Holder", true) != nullptr;
      heard->insert(heard->end(), texts.begin(), texts.end());
    });
  }
  std::vector<std::string> got;
  heard = &got;
  WriteFile("templates/gem.json", R"({"object":{"name":"Gem","components":[{"type":"Linker","label":"pictures/gem.png"}]}})");
  WriteFile("templates/chest.json",
            R"({"object":{"name":"Chest","children":[{"template":"gem"},{"template":"gem"}],
                "components":[{"type":"Linker","label":"pictures/chest.png"}]}})");
  // Two chests with two gems each put four gems in the scene, yet the text of the gem file must
  // reach the hook just once.
  WriteFile("scenes/s.json", R"({"objects":[
      {"name":"Holder","components":[{"type":"Linker","label":"pictures/a.png","list":[1,2]}]},
      {"template":"chest","name":"Chest A"}, {"template":"chest","name":"Chest B"}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("s"));
  heard = nullptr;
  EXPECT_FALSE(builtAlready) << "hooks run before the objects exist";
  for (const char* want : {"pictures/a.png", "pictures/chest.png", "pictures/gem.png", "Holder", "Chest A"})
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
  EXPECT_EQ(std::count(got.begin(), got.end(), "pictures/gem.png"), 1) << "each template is read once";
}

TEST_F(CoreTest, BadSceneFilesLogAndBuildNothing) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"{\"objects\":[{\"name\":\"x\"", "truncated"},
      {"[1,2,3]", "not an object"},
      {"{\"objects\":{}}", "objects not an array"},
      {"{\"objects\":[{\"name\":\"x\",\"components\":[{\"speed\":1}]}]}", "component without type"},
      {"{\"objects\":[{\"name\":5}]}", "name not a string"},
      {"\x89PNG\r\n\x1a\n\x00\x00", "binary"},
  };
  for (auto& c : cases) {
    errors.clear();
    // Comparing the object count catches a loader that builds part of a file before it finds the
    // mistake, as could happen with the component without a type, whose object looks fine up to
    // that point.
    size_t before = World::Get().AllObjects().size();
    EXPECT_FALSE(SceneLoader::LoadText(c.text, World::Get().ActiveScene(), "bad.json")) << c.why;
    EXPECT_EQ(World::Get().AllObjects().size(), before) << c.why;
    ASSERT_FALSE(errors.empty()) << c.why;
    EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << c.why;
  }
  // Unknown types and unresolved references fail the load, but the rest of the file is built.
  errors.clear();
  EXPECT_FALSE(SceneLoader::LoadText(
      R"({"objects":[{"name":"ok","components":[{"type":"NoSuchThing"},{"type":"Linker","target":"ghost"}]}]})",
      World::Get().ActiveScene(), "partial.json"));
  EXPECT_NE(World::Get().Find("ok"), nullptr);
  // One error for the unknown type and one for the target that names no object.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_FALSE(World::Get().LoadSceneNow("missing"));
}

// A scene file that cannot be read or is not JSON builds nothing, so the scene on screen stays;
// one that parses but holds mistakes still replaces it with what it built.
TEST_F(CoreTest, AnUnreadableSceneKeepsTheSceneOnScreen) {
  WriteFile("scenes/here.json", R"({"objects":[{"name":"here"}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("here"));
  std::vector<std::string> failed, unloading;
  // The subscriptions have to be kept in locals, since a listener goes when its hold does. The
  // vectors are declared first, so they outlive both.
  auto f = World::Get().sceneLoadFailed.Listen([&](const std::string& n) { failed.push_back(n); });
  auto u = World::Get().sceneUnloading.Listen([&](const std::string& n) { unloading.push_back(n); });
  // A directory carrying a scene file's name: the path exists but cannot be read as text.
  std::filesystem::create_directories(dir / "scenes/folder.json");
  WriteFile("scenes/empty.json", "");
  WriteFile("scenes/cut.json", R"({"objects":[{"name":"th)");
  for (const char* name : {"missing", "folder", "empty", "cut"}) {
    SCOPED_TRACE(name);
    errors.clear();
    EXPECT_FALSE(World::Get().LoadSceneNow(name));
    EXPECT_NE(World::Get().Find("here"), nullptr);
    EXPECT_EQ(World::Get().ActiveScene()->name(), "here");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(std::string("scene \"") + name + "\" failed to load, \"here\" stays"), std::string::npos)
        << errors.back();
  }
  EXPECT_EQ(failed, (std::vector<std::string>{"missing", "folder", "empty", "cut"}));
  EXPECT_TRUE(unloading.empty());
  WriteFile("scenes/partial.json", R"({"objects":[{"name":"partial","components":[{"type":"NoSuchThing"}]}]})");
  // False reports the mistake here, not a refusal: the file parses, so the old scene was unloaded
  // and replaced. Callers cannot take false to mean that the former scene is still there.
  EXPECT_FALSE(World::Get().LoadSceneNow("partial"));
  EXPECT_EQ(World::Get().Find("here"), nullptr);
  EXPECT_NE(World::Get().Find("partial"), nullptr);
  EXPECT_EQ(unloading, std::vector<std::string>{"here"});
}

TEST_F(CoreTest, EventsSurviveUnsubscribeDuringRaise) {
  Event<int> ev;
  std::vector<std::string> calls;
  int second = 0;
  ev.Invoke(1);  // nobody listening: nothing happens
  // This listener removes the second one in mid-raise. The second, not yet reached, must be
  // skipped while the third is still called. The id is captured by reference because it exists
  // only after the next Subscribe.
  ev.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  ev.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
  ev.Invoke(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "c7"}));
  int owner = 0;
  ev.Subscribe([&](int) { calls.push_back("owned"); }, &owner);
  ev.UnsubscribeOwner(&owner);
  calls.clear();
  // The first listener unsubscribes the same id again in this raise, so removing an id that is
  // already gone has to do nothing.
  ev.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
}

TEST_F(CoreTest, AHeldListenerGoesWithItsHoldWhicheverGoesFirst) {
  int heard = 0;
  auto ev = std::make_unique<Event<>>();
  Subscription hold = ev->Listen([&] { ++heard; });
  ev->Invoke();
  // The move hands over the one registration: the source becomes empty and the listener stays
  // subscribed once, so the next raise takes the count from 1 to 2 and not to 3.
  Subscription moved = std::move(hold);  // the hold can change hands
  EXPECT_FALSE(hold);
  ev->Invoke();
  EXPECT_EQ(heard, 2);
  moved.Reset();
  ev->Invoke();
  EXPECT_EQ(heard, 2);
  EXPECT_FALSE(ev->HasListeners());
  // The event goes first: dropping the hold afterwards is harmless.
  Subscription late = ev->Listen([&] { ++heard; });
  ev.reset();
  late.Reset();
  EXPECT_EQ(heard, 2);
}

namespace {
struct Counter : Component {
  std::vector<std::string> got;
  // Returning false says the action is not one this component knows. An accepted call records its
  // first argument, or "-" when none came, so a lost argument would show in the list.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override {
    if (action != "Count") return false;
    got.push_back(args.empty() ? "-" : args[0]);
    return true;
  }
};
struct Wired : Component {
  MyBindableEvent<int> onHit;
  void ReadSettings(SettingsReader& r) override { onHit.Read(r, "onHit"); }
};
YL_REGISTER_COMPONENT(Counter);
YL_REGISTER_COMPONENT(Wired);
}  // namespace

TEST_F(CoreTest, BindableEventsCallWiredActionsInOrder) {
  // The load returns false because nothing has the id "ghost", but the other three wires are still
  // built and work below.
  ASSERT_FALSE(SceneLoader::LoadText(R"({"objects":[
      {"id":"w","name":"W","components":[{"type":"Wired","onHit":[
         {"target":"c","action":"Count"},
         {"target":"c","component":"Counter","action":"Count","args":["fixed"]},
         {"target":"lamp","action":"SetActive","args":[false]},
         {"target":"ghost","action":"Count"}]}]},
      {"id":"c","name":"C","components":[{"type":"Counter"}]},
      {"id":"lamp","name":"Lamp"}]})",
                                    World::Get().ActiveScene(), "wired.json"));
  EXPECT_EQ(errors.size(), 1u) << "the unresolved target is reported once, at load";
  auto* w = World::Get().Find("W")->GetComponent<Wired>();
  auto* c = World::Get().Find("C")->GetComponent<Counter>();
  std::vector<std::string> code;
  w->onHit.AddListener([&](const std::vector<std::string>& a) { code.push_back(a.at(0)); });
  w->onHit.Invoke(42);
  // The first wire gives no args, so the raised value arrives as the text "42"; the second has
  // args of its own, which replace the raised value.
  EXPECT_EQ(c->got, (std::vector<std::string>{"42", "fixed"}));
  EXPECT_FALSE(World::Get().Find("Lamp", true)->activeSelf());
  EXPECT_EQ(code, std::vector<std::string>{"42"});
  Destroy(c->gameObject());
  Step();
  w->onHit.Invoke(1);  // a destroyed target is skipped
  EXPECT_EQ(code.size(), 2u);
}

TEST_F(CoreTest, AtomicWriteSweepsTemporariesOfDeadWriters) {
  std::string target = (dir / "save.data").string();
  // A writer that died mid-write (no such pid) and one that is still alive (us).
  WriteFile("save.data.tmp999999999_1", "torn");
  // A temporary is named after its target, followed by .tmp, the writer's process id, an
  // underscore and a number. Using this process's own id makes the file belong to a live writer,
  // and the sweep has to leave it alone.
  std::string mine = "save.data.tmp" + std::to_string(::getpid()) + "_7";
  WriteFile(mine, "in flight");
  ASSERT_TRUE(Files::WriteAtomic(target, std::string("new record")));
  EXPECT_EQ(*Files::ReadText(target), "new record");
  EXPECT_FALSE(std::filesystem::exists(dir / "save.data.tmp999999999_1"));
  EXPECT_TRUE(std::filesystem::exists(dir / mine));
}

TEST_F(CoreTest, TemporarySweepTakesOnlyExactLeftoversAndRunsWithoutAWrite) {
  // Files another user or tool may own that merely start like a leftover of save.data.
  const char* notOurs[] = {"save.data.tmp999999999_1.data", "save.data.tmp999999999_", "save.data.tmp_1",
                           "save.data.tmpx_1",              "save.data.tmp999999999_1x", "save.data.tmp9",
                           "other.data.tmp999999999_1"};
  // Each name misses the pattern in some way: something after the number, no number, no process
  // id, a letter where the id belongs, no underscore, or another target in front.
  for (const char* n : notOurs) WriteFile(n, "someone's");
  WriteFile("save.data.tmp999999998_12", "torn");
  Files::SweepTemporaries((dir / "save.data").string());
  EXPECT_FALSE(std::filesystem::exists(dir / "save.data.tmp999999998_12"));
  for (const char* n : notOurs) EXPECT_TRUE(std::filesystem::exists(dir / n)) << n;
  long pid = 0;
  // The name splits into target "a", writer 12 and number 3; the writer's id comes back through
  // the pointer.
  EXPECT_TRUE(Files::IsTemporaryOf("a.tmp12_3", "a", &pid));
  EXPECT_EQ(pid, 12);
}

TEST(EngineOptionsTest, EmptyAndAbsurdFlagValuesAreRefusedWithTheirFlagNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--seconds", ""},      {"--seconds", "-1"},     {"--seconds", "nan"},  {"--seconds", "inf"},
      {"--save-dir", ""},     {"--data-dir", ""},      {"--scene", ""},       {"--drive", ""},
      {"--width", "16384"},   {"--height", "100000"},  {"--width", "8"},      {"--height", ""}};
  for (auto& args : bad) {
    std::vector<std::string> all = {"yenlo"};
    all.insert(all.end(), args.begin(), args.end());
    // argv points straight into the strings held by all, so that vector must not change between
    // here and the call to Parse.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    EngineOptions o;
    std::string error;
    EXPECT_FALSE(o.Parse(int(argv.size()), argv.data(), error)) << args[0] << " '" << args[1] << "'";
    // With position 0, rfind can match just at the start of the string, so this demands that the
    // message begins with the flag's name.
    EXPECT_EQ(error.rfind(args[0], 0), 0u) << error;
  }
  std::vector<std::string> good = {"yenlo", "--seconds", "2.5", "--width", "1920", "--save-dir", "/tmp/x"};
  std::vector<char*> argv;
  for (auto& a : good) argv.push_back(a.data());
  EngineOptions o;
  std::string error;
  ASSERT_TRUE(o.Parse(int(argv.size()), argv.data(), error)) << error;
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.saveDir, "/tmp/x");
}

// Lookups are kept per object: adding or removing a component must show in the next answer.
TEST_F(CoreTest, ComponentLookupsFollowAddsAndDestroys) {
  auto* go = GameObject::Create("a");
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  auto* p1 = go->AddComponent<Probe>();
  EXPECT_EQ(go->GetComponent<Probe>(), p1) << "an answer of none is not kept past an add";
  auto* p2 = go->AddComponent<Probe>();
  EXPECT_EQ(go->GetComponents<Probe>(), (std::vector<Probe*>{p1, p2}));
  // The transform was there before either probe was added, so it is the first match for the base
  // type.
  EXPECT_EQ(go->GetComponent<Component>(), go->transform()) << "base types answer in component order";
  Destroy(p1);
  Step();
  EXPECT_EQ(go->GetComponent<Probe>(), p2);
  EXPECT_EQ(go->GetComponents<Probe>(), std::vector<Probe*>{p2});
  EXPECT_EQ(go->ComponentsOf<Probe>().size(), 1u) << "the destroyed one is gone from the list";
}

// Whether an object is active in the hierarchy is remembered between changes; each kind of change
// (own flag, an ancestor's flag, a new parent, a scene file's flag) must be seen at once, deep down.
TEST_F(CoreTest, ActiveInHierarchyFollowsEveryChangeAboveIt) {
  auto* top = GameObject::Create("top");
  auto* mid = GameObject::Create("mid", top->transform());
  auto* leaf = GameObject::Create("leaf", mid->transform());
  auto* off = GameObject::Create("off");
  off->SetActive(false);
  // Hides the fixture's Step() in this test. No frame runs between a change and its check, so the
  // new state has to show without one.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool leafActive;
  };
  // The rows run in sequence, each starting from the state the one before left. The object called
  // "off" is inactive from the beginning, so moving mid under it makes leaf inactive, and
  // activating it brings leaf back without leaf's own flag being touched.
  const Step steps[] = {
      {"all active", [] {}, true},
      {"grandparent off", [&] { top->SetActive(false); }, false},
      {"grandparent on", [&] { top->SetActive(true); }, true},
      {"own flag off", [&] { leaf->SetActive(false); }, false},
      {"own flag on", [&] { leaf->SetActive(true); }, true},
      {"moved under an inactive object", [&] { mid->transform()->SetParent(off->transform()); }, false},
      {"that object turned on", [&] { off->SetActive(true); }, true},
      {"moved back to the root", [&] { off->SetActive(false), mid->transform()->SetParent(nullptr); }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    (void)leaf->activeInHierarchy();  // asked before the change, so its answer is remembered
    s.change();
    EXPECT_EQ(leaf->activeInHierarchy(), s.leafActive);
    EXPECT_EQ(leaf->transform()->IsActiveAndEnabled(), s.leafActive);
  }
  WriteFile("scenes/act.json", R"({"objects":[{"name":"Shut","active":false,"children":[{"name":"In"}]},
      {"name":"Open","children":[{"name":"In2"}]}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("act"));
  // In has no flag of its own in the file and is inactive just through its parent Shut; In2 is the
  // same arrangement under an active parent.
  EXPECT_FALSE(World::Get().Find("Shut/In", true)->activeInHierarchy());
  EXPECT_TRUE(World::Get().Find("Open/In2")->activeInHierarchy());
}
