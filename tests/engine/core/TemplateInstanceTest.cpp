/*
 * Loads scenes that place a small "rig" template and checks how the instance's own entries are
 * combined with what the template says. Before each test the fixture writes the rig file; the test
 * then writes its scene, loads it, and looks objects up by path to inspect two probe components.
 * Tunable shows which layer's value won and how often settings were read, while Marker shows which
 * file's ids a reference resolves against. The rig's ids "self" and "arm" recur in the scenes on
 * purpose, because keeping template ids and scene ids apart is much of what is being tested.
 */
#include <algorithm>

#include "Fixture.h"

using namespace yl;

namespace {
// Reads a reference, a number and a text; counts how often its settings were read.
struct Tunable : Component {
  Ref<GameObject> target;
  float speed = 0;
  std::string label;
  // Merging could also be done by reading the template's settings and then the instance's on top,
  // which would end with the same values. This count tells the two apart: it must stay 1.
  int reads = 0;
  void ReadSettings(SettingsReader& r) override {
    ++reads;
    r.ReadRef("target", target);
    r.Read("speed", speed);
    r.Read("label", label);
  }
};
// Holds a reference and nothing else, and the rig itself contains none. A Marker found on an
// instance therefore came from the scene's entry.
struct Marker : Component {
  Ref<GameObject> target;
  void ReadSettings(SettingsReader& r) override { r.ReadRef("target", target); }
};
YL_REGISTER_COMPONENT(Tunable);
YL_REGISTER_COMPONENT(Marker);

class TemplateInstanceTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // A small rig: the root and a child each point at template objects.
    WriteFile("templates/rig.json", R"({"object":{"id":"self","name":"Rig",
        "components":[{"type":"Tunable","target":"arm","speed":3,"label":"base"}],
        "children":[{"id":"arm","name":"Arm","position":[1,0,0],
                     "components":[{"type":"Tunable","target":"self","speed":1,"label":"arm"}],
                     "children":[{"name":"Hand"}]}]}})");
    SceneLoader::SetTemplatesDir(SceneLoader::TemplatesDir());  // forget templates other tests cached
  }
  static Tunable* T(const char* path) {
    // The second argument lets Find reach inactive objects as well; the inactive Grip below is
    // looked up the same way. The result is null when the path or the component is missing, so a
    // caller that dereferences it directly depends on the path being right.
    GameObject* go = World::Get().Find(path, true);
    return go ? go->GetComponent<Tunable>() : nullptr;
  }
};
}  // namespace

TEST_F(TemplateInstanceTest, InstanceComponentsMergeOverTheRootOrAreAdded) {
  // The root already has one Tunable. The first Tunable entry merges with it, the Marker has no
  // counterpart and is added, and the second Tunable finds its match already taken and becomes a
  // new component.
  WriteFile("scenes/s.json", R"({"objects":[
      {"id":"post","name":"Post"},
      {"id":"rig","template":"rig","name":"MyRig",
       "components":[{"type":"Tunable","speed":7,"target":"post"},{"type":"Marker","target":"arm"},
                     {"type":"Tunable","label":"second"}],
       "children":[{"id":"extra","name":"Extra","components":[{"type":"Marker","target":"post"}],
                    "children":[{"name":"Deep","components":[{"type":"Marker","target":"self"}]}]}]},
      {"name":"User","components":[{"type":"Marker","target":"extra"}]}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("s"));
  EXPECT_TRUE(errors.empty()) << errors.front();
  GameObject* root = World::Get().Find("MyRig");
  ASSERT_NE(root, nullptr);
  auto tunables = root->GetComponents<Tunable>();
  ASSERT_EQ(tunables.size(), 2u) << "a second entry of a type the root has once adds one";
  // The tests rely on the order here: the component that came with the template is first, the
  // added one second.
  Tunable* merged = tunables[0];
  EXPECT_FLOAT_EQ(merged->speed, 7);
  EXPECT_EQ(merged->label, "base") << "keys the instance does not name keep the template's value";
  // The template said "arm" for this key. The instance replaces it with "post", an id that exists
  // only in the scene file.
  EXPECT_EQ(merged->target.Get(), World::Get().Find("Post")) << "instance settings name the scene's objects";
  EXPECT_EQ(merged->reads, 1) << "merged settings are read once";
  EXPECT_EQ(tunables[1]->label, "second");
  GameObject* arm = World::Get().Find("MyRig/Arm");
  // The scene declares no "arm", so this reference, although written in the scene, has to resolve
  // inside the instance.
  EXPECT_EQ(root->GetComponent<Marker>()->target.Get(), arm) << "the template's own ids stay reachable";
  EXPECT_EQ(T("MyRig/Arm")->target.Get(), root) << "untouched template settings resolve as before";
  // Added children belong to the scene file: they name its objects and the scene names them.
  GameObject* extra = World::Get().Find("MyRig/Extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetComponent<Marker>()->target.Get(), World::Get().Find("Post"));
  // "self" is the id of the template's root. Seen from two levels down in an added child, it still
  // means this instance's root, MyRig.
  EXPECT_EQ(World::Get().Find("MyRig/Extra/Deep")->GetComponent<Marker>()->target.Get(), root);
  // Resolving works in the outward direction too: User is a separate top-level entry, yet it can
  // name "extra", which is declared among the instance's children.
  EXPECT_EQ(World::Get().Find("User")->GetComponent<Marker>()->target.Get(), extra);
  // A copy is rebuilt from the instance entry, tuning included.
  GameObject* copy = Instantiate(root);
  ASSERT_NE(copy, nullptr);
  // A copy made from the bare template would have speed 3 here and no Extra child.
  EXPECT_FLOAT_EQ(copy->GetComponent<Tunable>()->speed, 7);
  EXPECT_NE(copy->transform()->Find("Extra"), nullptr);
}

TEST_F(TemplateInstanceTest, OverridesTuneANamedDescendant) {
  // Override keys are paths below the instance root, written with the template's names. "Arm/Hand"
  // stays the right path although that same override renames the object to Grip, and lookups after
  // the load use the new name.
  WriteFile("scenes/s.json", R"({"objects":[
      {"id":"post","name":"Post"},
      {"template":"rig","name":"MyRig",
       "overrides":{
         "Arm":{"id":"arm","position":[4,2,0],"tag":"Player",
                "components":[{"type":"Tunable","label":"tuned","target":"post"}]},
         "Arm/Hand":{"name":"Grip","active":false,"components":[{"type":"Marker","target":"arm"}],
                     "children":[{"name":"Finger"}]}}},
      {"name":"User","components":[{"type":"Marker","target":"arm"}]}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("s"));
  EXPECT_TRUE(errors.empty()) << errors.front();
  GameObject* arm = World::Get().Find("MyRig/Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().x, 4);
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().y, 2);
  EXPECT_EQ(arm->tag(), "Player");
  EXPECT_EQ(T("MyRig/Arm")->label, "tuned");
  // The override names only label and target, so the arm keeps the template's speed of 1.
  EXPECT_FLOAT_EQ(T("MyRig/Arm")->speed, 1);
  EXPECT_EQ(T("MyRig/Arm")->target.Get(), World::Get().Find("Post"));
  // Giving the arm a scene id equal to its template id must not disturb the root's own template
  // reference to "arm".
  EXPECT_EQ(T("MyRig")->target.Get(), arm);
  EXPECT_EQ(World::Get().Find("User")->GetComponent<Marker>()->target.Get(), arm)
      << "an override's id makes the descendant known to the scene";
  // Grip was switched off by the override, so the lookup has to ask for inactive objects.
  GameObject* grip = World::Get().Find("MyRig/Arm/Grip", true);
  ASSERT_NE(grip, nullptr);
  EXPECT_FALSE(grip->activeSelf());
  EXPECT_EQ(grip->GetComponent<Marker>()->target.Get(), arm);
  EXPECT_NE(grip->transform()->Find("Finger"), nullptr);
}

TEST_F(TemplateInstanceTest, NestedTemplatesMergeLayerByLayer) {
  // A template built on the rig tunes it; a scene tunes that again, through the inner child too.
  WriteFile("templates/bigrig.json", R"({"object":{"template":"rig","name":"BigRig",
      "components":[{"type":"Tunable","speed":5,"label":"big"}],
      "overrides":{"Arm":{"components":[{"type":"Tunable","speed":2}]}},
      "children":[{"id":"tail","name":"Tail"},{"template":"rig","name":"Spare"}]}})");
  WriteFile("scenes/s.json", R"({"objects":[
      {"template":"bigrig","name":"Mine","components":[{"type":"Tunable","speed":9}],
       "overrides":{"Arm":{"components":[{"type":"Tunable","label":"mine"}]},
                    "Spare/Arm":{"components":[{"type":"Tunable","speed":11}]}}}]})");
  ASSERT_TRUE(World::Get().LoadSceneNow("s"));
  EXPECT_TRUE(errors.empty()) << errors.front();
  Tunable* root = T("Mine");
  ASSERT_NE(root, nullptr);
  EXPECT_FLOAT_EQ(root->speed, 9);
  EXPECT_EQ(root->label, "big");
  EXPECT_EQ(root->target.Get(), World::Get().Find("Mine/Arm")) << "the innermost template's ids still resolve";
  // Three layers set this component, and still its settings are read a single time, after merging.
  EXPECT_EQ(root->reads, 1);
  EXPECT_FLOAT_EQ(T("Mine/Arm")->speed, 2);
  EXPECT_EQ(T("Mine/Arm")->label, "mine");
  EXPECT_EQ(T("Mine/Arm")->target.Get(), World::Get().Find("Mine"));
  // The override path "Spare/Arm" crosses from the outer template into an inner instance.
  EXPECT_FLOAT_EQ(T("Mine/Spare/Arm")->speed, 11);
  EXPECT_EQ(T("Mine/Spare/Arm")->target.Get(), World::Get().Find("Mine/Spare")) << "each instance keeps its own ids";
  // The speed of 5 in bigrig tunes its own root and must not spill over to the second rig nested
  // in it.
  EXPECT_FLOAT_EQ(T("Mine/Spare")->speed, 3);
}

TEST_F(TemplateInstanceTest, WhatCannotBeAppliedIsReportedWithFileObjectAndKey) {
  struct Case {
    // The text is pasted between the brackets of "objects", so one entry may hold several objects,
    // as the last case does.
    const char* entry;
    std::vector<const char*> want;  // pieces the error line must hold
  } cases[] = {
      {R"({"template":"rig","name":"R","overrides":{"Arm/Foot":{"position":[1,0,0]}}})", {"s.json", "R", "Arm/Foot"}},
      {R"({"template":"rig","name":"R","overrides":{"Arm":{"colour":"red"}}})", {"s.json", "R", "Arm", "colour"}},
      {R"({"template":"rig","name":"R","components":[{"type":"NoSuchPart"}]})", {"s.json", "R", "NoSuchPart"}},
      {R"({"template":"rig","name":"R","overrides":{"Arm":{"components":[{"type":"NoSuchPart"}]}}})",
       {"s.json", "R/Arm", "NoSuchPart"}},
      // The scene has an "arm" of its own: the template's "target": "arm" of a merged component
      // would silently point at it.
      {R"({"id":"arm","name":"OtherArm"},{"template":"rig","name":"R","components":[{"type":"Tunable","speed":2}]})",
       {"s.json", "R", "Tunable: \"target\"", "arm"}},
  };
  for (auto& c : cases) {
    errors.clear();
    WriteFile("scenes/s.json", std::string(R"({"objects":[)") + c.entry + "]}");
    EXPECT_FALSE(World::Get().LoadSceneNow("s")) << c.entry;
    // The one error line, and the scene's own line that it did not load clean.
    ASSERT_EQ(errors.size(), 2u) << c.entry;
    // Only pieces of the message are compared, so its wording may change as long as file, object
    // and key stay in it.
    for (const char* w : c.want) EXPECT_NE(errors[0].find(w), std::string::npos) << errors[0] << " lacks " << w;
    EXPECT_NE(World::Get().Find("R/Arm"), nullptr) << "the rest of the instance is built";
  }
  // Shapes that cannot be overrides build nothing.
  const char* bad[] = {
      R"({"name":"Plain","overrides":{"Arm":{}}})",
      R"({"template":"rig","overrides":["Arm"]})",
      R"({"template":"rig","overrides":{"Arm":5}})",
      R"({"template":"rig","overrides":{"Arm":{"components":{"type":"Tunable"}}}})",
  };
  for (const char* entry : bad) {
    errors.clear();
    // Earlier loads may have left objects in the world, so the count is compared with its value
    // before the load and not with zero. Equality means that not even a partly built object stays
    // behind.
    size_t before = World::Get().AllObjects().size();
    EXPECT_FALSE(SceneLoader::LoadText(std::string(R"({"objects":[)") + entry + "]}", World::Get().ActiveScene(),
                                       "bad.json"))
        << entry;
    EXPECT_EQ(World::Get().AllObjects().size(), before) << entry;
    ASSERT_FALSE(errors.empty()) << entry;
    EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
  }
}
