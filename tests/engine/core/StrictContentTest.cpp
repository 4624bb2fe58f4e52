// Strict content: every key of a scene entry is read by someone, every reference resolves, every
// component type exists; each slip is one error line naming file, object and key, and the load
// reports failure while keeping what it could build.
#include "Fixture.h"

using namespace yl;

namespace {

// Reads by hand, the way most components do: values, a reference, a list of items, a nested
// object, and a list walked with readers of its own (as older components do).
struct StrictRoute : Component {
  // These defaults are also the values left when an entry omits a key. The last test in this file
  // loads a bare StrictRoute entry without error, so no setting here is mandatory.
  float speed = 0;
  bool loop = false;
  Ref<GameObject> target;
  struct Stop {
    Vec2 at;
    float wait = 0;
    // Scene text names an object ("near":"post"), yet this field is a Ref to its Transform. The
    // clean-scene test checks that the name resolves to the component and not to the GameObject.
    Ref<Transform> near;
  };
  std::vector<Stop> stops;
  float lo = 0, hi = 0;
  std::vector<int> legacy;
  void ReadSettings(SettingsReader& r) override {
    r.Read("speed", speed);
    r.Read("loop", loop);
    r.ReadRef("target", target);
    for (auto& item : r.Items("stops")) {
      Stop s;
      item.Read("at", s.at);
      item.Read("wait", s.wait);
      item.ReadRef("near", s.near);
      // The item is stored even when a key in it was wrong, because the Read results are ignored
      // here. The list is also never cleared first, so calling ReadSettings twice on one component
      // would append the stops again.
      stops.push_back(s);
    }
    // Nested keys are read through their own reader, which is how an unknown key gets reported
    // with its path, such as "limits.hgh". An entry without "limits" leaves lo and hi at 0.
    SettingsReader lim = r.Sub("limits");
    lim.Read("lo", lo);
    lim.Read("hi", hi);
    // The check keeps the raw lookup below from running on an entry that has no "legacy" key.
    if (r.Has("legacy"))
      for (const auto& e : r.Json()["legacy"]) {
        // This reader is built from a bare JSON element, so it learns nothing from Items or Sub.
        // Passing on r.Context() ties it to the load in progress; the "legacy[1].idd" case expects
        // the full path even so.
        SettingsReader er(e, r.Context());
        int id = 0;
        // Read returns whether it got a value. For {"idd":2} nothing is pushed, so a bad item
        // leaves no stray 0 in the list.
        if (er.Read("id", id)) legacy.push_back(id);
      }
  }
};

// Declares its fields once instead.
struct StrictGauge : Component {
  float level = 0, limit = 1;
  bool lit = false;
  Ref<GameObject> needle;
  std::vector<Ref<GameObject>> marks;
  int readings = 3;
  void DeclareFields(Fields& f) override {
    // The order of these calls matters to the clean-scene test: DeclaredKeys returns the names in
    // this order. State differs from the others: "readings" can be queried but is not a key, so
    // putting it in a scene entry is an error.
    f.Value("level", level).Value("limit", limit).Value("lit", lit).Ref("needle", needle).Refs("marks", marks).State("readings", readings);
  }
};

// The name given here is the string that scene entries use as "type". A name without a
// registration, like "StrictRout" in the cases below, is reported as an unknown component type.
YL_REGISTER_COMPONENT(StrictRoute);
YL_REGISTER_COMPONENT(StrictGauge);

// One cart with a route and a gauge; `route`, `gauge` and `own` are spliced into the cart's entry.
std::string CartScene(const std::string& route, const std::string& gauge = "", const std::string& own = "") {
  // Each spliced text starts with its own comma. It may repeat a key that the entry already has:
  // with ,"target":"ghost" the entry holds "target" twice, and the cases rely on the later one
  // winning. A spliced "stops" therefore replaces the whole list, and an index such as stops[1]
  // counts within the replacement.
  return R"({"objects":[
    {"id":"cart","name":"Cart")" + own + R"(,"components":[
      {"type":"StrictRoute","speed":2,"target":"post","stops":[{"at":[1,0],"wait":0.5,"near":"post"},{"at":[3,0]}],
       "limits":{"lo":-1,"hi":4},"legacy":[{"id":7}])" + route + R"(},
      {"type":"StrictGauge","level":0.5,"lit":true,"needle":"post","marks":["post","cart"])" + gauge + R"(}]},
    {"id":"post","name":"Post","children":[{"name":"Top"}]}]})";
}

}  // namespace

// Each faulty case makes one slip in an otherwise good scene, so the whole error list can be
// compared with a single expected line. A second, follow-on error would fail the case too.
TEST_F(CoreTest, StrictContentNamesFileObjectAndKey) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // the one line expected; empty for a clean load
  };
  // The suggestions follow a pattern worth keeping. "lop" suggests "loop", which the entry lacks,
  // but "sped" gets no suggestion because "speed" already stands in the same entry. "post/Bottom"
  // fails at its second part, as the post has only a child called Top.
  const Case cases[] = {
      {"clean", CartScene(""), ""},
      {"misspelled key", CartScene(R"(,"lop":true)"),
       R"(strict.json: object "Cart": StrictRoute: unknown key "lop" (did you mean "loop"?))"},
      {"misspelled key beside the right one", CartScene(R"(,"sped":3)"),
       R"(strict.json: object "Cart": StrictRoute: unknown key "sped")"},
      {"dangling reference", CartScene(R"(,"target":"ghost")"),
       R"(strict.json: object "Cart": StrictRoute: "target": reference "ghost" does not resolve)"},
      {"path below an object that is not there", CartScene(R"(,"target":"post/Bottom")"),
       R"(strict.json: object "Cart": StrictRoute: "target": reference "post/Bottom" does not resolve)"},
      {"value of the wrong kind", CartScene(R"(,"speed":"fast")"),
       R"(strict.json: object "Cart": StrictRoute: "speed": expected a number, got "fast")"},
      {"key only in a list item", CartScene(R"(,"stops":[{"at":[1,0]},{"at":[2,0],"wiat":1}])"),
       R"(strict.json: object "Cart": StrictRoute: unknown key "stops[1].wiat" (did you mean "wait"?))"},
      {"dangling reference in a list item", CartScene(R"(,"stops":[{"at":[1,0],"near":"ghost"}])"),
       R"(strict.json: object "Cart": StrictRoute: "stops[0].near": reference "ghost" does not resolve)"},
      {"key in a nested object", CartScene(R"(,"limits":{"lo":0,"hgh":2})"),
       R"(strict.json: object "Cart": StrictRoute: unknown key "limits.hgh" (did you mean "hi"?))"},
      {"key in a list walked by hand", CartScene(R"(,"legacy":[{"id":1},{"idd":2}])"),
       R"(strict.json: object "Cart": StrictRoute: unknown key "legacy[1].idd" (did you mean "id"?))"},
      {"declared field misspelled", CartScene("", R"(,"limt":1)"),
       R"(strict.json: object "Cart": StrictGauge: unknown key "limt" (did you mean "limit"?))"},
      {"declared reference dangling", CartScene("", R"(,"marks":["post","nowhere"])"),
       R"(strict.json: object "Cart": StrictGauge: "marks": reference "nowhere" does not resolve)"},
      {"state is not a setting", CartScene("", R"(,"readings":4)"),
       R"(strict.json: object "Cart": StrictGauge: unknown key "readings")"},
      {"unknown object key", CartScene("", "", R"(,"positon":[1,2])"),
       R"(strict.json: object "Cart": unknown key "positon")"},
      {"unknown component",
       R"({"objects":[{"name":"Cart","components":[{"type":"StrictRout","speed":1}]}]})",
       R"(strict.json: object "Cart": unknown component type "StrictRout")"},
      {"unknown layer", CartScene("", "", R"(,"layer":"Nowhere")"),
       R"(strict.json: object "Cart": "layer": unknown layer "Nowhere")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset, a Cart left by the previous case would satisfy the Find at the end of the
    // loop even if this load built nothing.
    World::Get().Reset();
    errors.clear();
    // The path has folders in front, while the expected lines begin with plain "strict.json", so
    // this also checks that the folders are dropped from the message.
    bool ok = SceneLoader::LoadText(c.text, World::Get().ActiveScene(), "/some/folder/strict.json");
    EXPECT_EQ(ok, c.error.empty());
    // The streamed errors.front() is evaluated only when the expectation fails, which means the
    // list has an element by then.
    if (c.error.empty()) EXPECT_TRUE(errors.empty()) << errors.front();
    else EXPECT_EQ(errors, std::vector<std::string>{c.error});
    // What could be built is there either way.
    EXPECT_NE(World::Get().Find("Cart"), nullptr);
  }
}

TEST_F(CoreTest, StrictContentReadsTheCleanSceneFully) {
  ASSERT_TRUE(SceneLoader::LoadText(CartScene(""), World::Get().ActiveScene(), "strict.json"));
  auto* route = World::Get().Find("Cart")->GetComponent<StrictRoute>();
  auto* gauge = World::Get().Find("Cart")->GetComponent<StrictGauge>();
  Transform* post = World::Get().Find("Post")->transform();
  EXPECT_EQ(route->speed, 2);
  // The scene refers to the object by its id "post", while Find looks it up by its name "Post";
  // both must lead to the same object.
  EXPECT_EQ(route->target.Get(), post->gameObject());
  ASSERT_EQ(route->stops.size(), 2u);
  EXPECT_EQ(route->stops[0].near.Get(), post);
  // The second stop gives only "at", so this also covers an item whose other keys are absent.
  EXPECT_FLOAT_EQ(route->stops[1].at.x, 3);
  EXPECT_EQ(route->hi, 4);
  EXPECT_EQ(route->legacy, std::vector<int>{7});
  EXPECT_FLOAT_EQ(gauge->level, 0.5f);
  EXPECT_TRUE(gauge->lit);
  EXPECT_EQ(gauge->needle.Get(), post->gameObject());
  EXPECT_EQ(gauge->marks.size(), 2u);

  // The same declaration lists the keys and answers queries.
  EXPECT_EQ(DeclaredKeys(*gauge), (std::vector<std::string>{"level", "limit", "lit", "needle", "marks"}));
  std::string out;
  // The first pair is spelled out so that the braced ones after it take its type. The wanted texts
  // fix the output format: a reference prints the object's name, a list of them is joined with
  // spaces, and "readings" answers with its default because no setting can change it.
  for (auto [field, want] : {std::pair{"level", "0.5"}, {"lit", "true"}, {"needle", "Post"},
                             {"marks", "Post Cart"}, {"readings", "3"}}) {
    // The same string receives every answer, so the test stops on a failed query instead of
    // comparing what an earlier field left there.
    ASSERT_TRUE(QueryDeclaredField(*gauge, field, out)) << field;
    EXPECT_EQ(out, want) << field;
  }
  EXPECT_FALSE(QueryDeclaredField(*gauge, "speed", out));
  EXPECT_FALSE(QueryDeclaredField(*route, "speed", out)) << "a hand-written reader declares nothing";
}

TEST_F(CoreTest, StrictContentInTemplatesNamesTheTemplateFile) {
  WriteFile("templates/cart.json", R"({"object":{"name":"Cart","components":[{"type":"StrictGauge","lvl":1}]}})");
  SceneLoader::SetTemplatesDir((dir / "templates").string());
  errors.clear();
  // The misspelled key stands in the template, so the error must name templates/cart.json and not
  // yard.json. The object, however, goes by the instance's name, "Cart A".
  EXPECT_FALSE(SceneLoader::LoadText(R"({"objects":[{"template":"cart","name":"Cart A"}]})",
                                     World::Get().ActiveScene(), "yard.json"));
  EXPECT_EQ(errors, std::vector<std::string>{R"(templates/cart.json: object "Cart A": StrictGauge: unknown key "lvl" (did you mean "level"?))"});
  // Instantiated at run time the same line is logged.
  errors.clear();
  // An unknown key does not prevent building: the object is returned and the line is logged. With
  // no instance entry to rename it, the object is reported under the template's own name, "Cart".
  EXPECT_NE(SceneLoader::InstantiateTemplate("cart"), nullptr);
  EXPECT_EQ(errors, std::vector<std::string>{R"(templates/cart.json: object "Cart": StrictGauge: unknown key "lvl" (did you mean "level"?))"});
  // A template that does not exist fails the load that names it.
  errors.clear();
  EXPECT_FALSE(SceneLoader::LoadText(R"({"objects":[{"template":"wagon","name":"W"}]})",
                                     World::Get().ActiveScene(), "yard.json"));
  ASSERT_FALSE(errors.empty());
  // Only the last line is pinned down, which leaves room for other errors to be logged before it.
  EXPECT_EQ(errors.back(), R"(yard.json: object "W": template "wagon" cannot be built)");
}

TEST_F(CoreTest, ComponentsShareTheEnabledSwitch) {
  // Neither component reads or declares "enabled", yet the load must be clean, so the key has to
  // be consumed outside their own settings code. Leaving it out means enabled, as the route shows.
  ASSERT_TRUE(SceneLoader::LoadText(
      R"({"objects":[{"name":"Cart","components":[{"type":"StrictGauge","enabled":false},{"type":"StrictRoute"}]}]})",
      World::Get().ActiveScene(), "switch.json"));
  auto* go = World::Get().Find("Cart");
  EXPECT_FALSE(go->GetComponent<StrictGauge>()->enabled());
  EXPECT_TRUE(go->GetComponent<StrictRoute>()->enabled());
}
