/*
 * Runs a character library against small packages written to a temporary folder: look-up by name,
 * fusing two components into a character, splitting one back, and pictures kept in a cache. A
 * fixture sets the data path, the package goes to disk, the boot scene loads, and only then does
 * InitLibrary read the table, so that order has to hold. The first group shares a fixed table, the
 * second feeds in damaged or absent packages, and the last uses the cooked package if it exists.
 * Where log lines are counted, the capture is created just before the calls being checked.
 */
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/render/Texture.h"
#include "tests/game/chars/CharsFixture.h"

namespace {

// Table order matters: 筆 repeats 笔's recipe later and must never win.
const char* kTable = R"({"listWordInfos": [
  {"Name": "⺮", "Comp1": "", "Comp2": "", "IsSPZ": false, "PY": "zhú", "SY": "竹字头"},
  {"Name": "毛", "PY": "máo", "SY": "毛发"},
  {"Name": "笔", "Comp1": "⺮", "Comp2": "毛", "IsSPZ": false, "PY": "bǐ", "SY": "写字的笔",
   "IsCompose2": false, "Comp3": "", "Comp4": ""},
  {"Name": "筆", "Comp1": "⺮", "Comp2": "毛", "IsSPZ": true, "PY": "bǐ", "SY": "同一个配方"},
  {"Name": "木"}, {"Name": "林", "Comp1": "木", "Comp2": "木"},
  {"Name": "日"}, {"Name": "月"}, {"Name": "目", "Extra": 7, "isspz": true},
  {"Name": "明", "Comp1": "日", "Comp2": "月", "IsCompose2": true, "Comp3": "目", "Comp4": "月"},
  {"Name": "人"}, {"Name": "亻"},
  {"Name": "休", "Comp1": "亻", "Comp2": "木", "IsCompose2": false, "Comp3": "人", "Comp4": "木"},
  {"Name": "丷"}, {"Name": "半", "Comp1": "丷", "Comp2": ""},
  {"Name": "坏"}
]})";

class WordLibraryTest : public CharsTest {
 protected:
  // Everything the library reads has to be on disk before InitLibrary, because the table is parsed
  // there.
  void SetUp() override {
    CharsTest::SetUp();
    yl::Paths::dataPath = (dir / "app").string();
    // The left side is the name inside the package, the right side the file that supplies the
    // bytes. The two good pictures differ in size so a test can tell them apart by width, and
    // 坏.png holds plain text so that the entry exists but cannot be decoded.
    WritePackage({{"WordAll.json", WriteFile("WordAll.json", kTable)},
                  {"笔.png", MakePng("bi", 32, 24)},
                  {"毛.png", MakePng("mao", 16, 16)},
                  {"坏.png", WriteFile("bad.png", "not a picture at all")}});
    LoadBootScene();
    lib = InitLibrary();
    // A fatal failure in SetUp keeps the test body from running, so the tests use lib without
    // checking it again.
    ASSERT_NE(lib, nullptr);
  }
  WordLibraryManager* lib = nullptr;
};

// Turns a missing result into text, so a table of cases can list hits and misses in one column and
// a failure prints something readable.
std::string NameOf(const WordInfo* w) { return w ? w->Name : "(null)"; }

TEST_F(WordLibraryTest, FusionIgnoresArgumentOrderAndTakesTheEarliestEntry) {
  struct Case {
    const char* a;
    const char* b;
    const char* result;
  };
  // 休 lists 人 and 木 as Comp3 and Comp4 with IsCompose2 false, so that pair misses while its first
  // recipe, 亻 and 木, hits. The last row misses in three ways: known names that share no recipe, a
  // finished character used as an ingredient, and a name that is not in the table.
  const Case cases[] = {
      {"⺮", "毛", "笔"}, {"毛", "⺮", "笔"},  // 筆 shares the recipe but comes later
      {"木", "木", "林"},                     // both halves the same character
      {"日", "月", "明"}, {"月", "日", "明"},  // first recipe
      {"目", "月", "明"}, {"月", "目", "明"},  // second recipe, IsCompose2 set
      {"人", "木", "(null)"}, {"木", "人", "(null)"},  // second recipe without IsCompose2
      {"亻", "木", "休"},
      {"⺮", "木", "(null)"}, {"笔", "毛", "(null)"}, {"龘", "龘", "(null)"},
  };
  // A failed pair does not stop the loop; the streamed text names the pair that went wrong.
  for (const Case& c : cases)
    EXPECT_EQ(NameOf(lib->GetFuseWordInfo(c.a, c.b)), c.result) << c.a << " + " << c.b;
  // The result is the library's own entry, shared rather than copied.
  EXPECT_EQ(lib->GetFuseWordInfo("⺮", "毛"), lib->GetWordInfo("笔"));
}

TEST_F(WordLibraryTest, HalfRecipesAndEmptyStringsFuseIntoNothing) {
  // 半 has only Comp1 and most components have no recipe at all: neither is a recipe of "".
  EXPECT_EQ(lib->GetFuseWordInfo("丷", ""), nullptr);
  EXPECT_EQ(lib->GetFuseWordInfo("", "丷"), nullptr);
  // ⺮, the first entry, has both components empty, so a bare comparison of fields would return it
  // here.
  EXPECT_EQ(lib->GetFuseWordInfo("", ""), nullptr);
}

TEST_F(WordLibraryTest, SplitNeedsBothComponentsAndUsesOnlyTheFirstRecipe) {
  const WordInfo* w = nullptr;
  // 明 also has an active second recipe, 目 and 月. The split hands back the entry through w, and the
  // caller reads the halves from Comp1 and Comp2, so the second recipe plays no part.
  ASSERT_TRUE(lib->CheckCharCanCut("明", w));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Name, "明");
  EXPECT_EQ(w->Comp1, "日");
  EXPECT_EQ(w->Comp2, "月");

  // Three ways to have no full recipe: 半 lacks its second half, ⺮ spells out empty strings, and 毛
  // leaves the keys out. All three are in the table, so the refusal does not come from a failed
  // look-up.
  for (const char* name : {"半", "⺮", "毛"}) {
    w = lib->GetWordInfo("笔");  // stale value from an earlier call must be cleared
    EXPECT_FALSE(lib->CheckCharCanCut(name, w)) << name;
    EXPECT_EQ(w, nullptr) << name;
  }

  CharsLog log;
  // Starts from a valid pointer again, so the null below has to come from the call.
  w = lib->GetWordInfo("笔");
  EXPECT_FALSE(lib->CheckCharCanCut("龘", w));
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(log.Count(yl::LogType::Error, "Json文字系统中没有该文字:龘  "), 1);
}

TEST_F(WordLibraryTest, LookupIsExactAndAnUnknownNameIsLogged) {
  ASSERT_NE(lib->GetWordInfo("笔"), nullptr);
  EXPECT_EQ(lib->GetWordInfo("笔")->SY, "写字的笔");
  CharsLog log;
  EXPECT_EQ(lib->GetWordInfo("笔 "), nullptr);  // no trimming
  EXPECT_EQ(lib->GetWordInfo("筆x"), nullptr);
  EXPECT_EQ(lib->GetWordInfo(""), nullptr);
  // The text is the part of the message that comes before the name, so it counts all three misses
  // whatever name was asked for.
  EXPECT_EQ(log.Count(yl::LogType::Error, "Json文字系统中没有该文字:"), 3);
  // The name carries one space of its own and the message adds two after it, hence three spaces
  // here.
  EXPECT_EQ(log.Count(yl::LogType::Error, "Json文字系统中没有该文字:笔   "), 1);
  // The quiet look-up says nothing.
  EXPECT_EQ(lib->FindWordInfo("龘"), nullptr);
  EXPECT_EQ(log.Count(yl::LogType::Error, "龘"), 0);
}

TEST_F(WordLibraryTest, TableKeepsOrderDefaultsAbsentKeysAndIgnoresUnknownOnes) {
  const auto& list = lib->WordInfos().listWordInfos;
  // Sixteen entries, 筆 included: sharing a recipe with 笔 does not remove it from the list, it only
  // loses when fusing.
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front().Name, "⺮");
  EXPECT_EQ(list[3].Name, "筆");
  EXPECT_TRUE(list[3].IsSPZ);
  EXPECT_EQ(list.back().Name, "坏");

  const WordInfo* mu = lib->GetWordInfo("目");
  ASSERT_NE(mu, nullptr);
  // Comparing whole structs checks each field at once: those without a key in the table must hold
  // the same defaults as a fresh WordInfo.
  EXPECT_EQ(*mu, WordInfo{.Name = "目"});  // "isspz" is not "IsSPZ"; "Extra" is ignored

  const WordInfo* ming = lib->GetWordInfo("明");
  ASSERT_NE(ming, nullptr);
  EXPECT_TRUE(ming->IsCompose2);
  EXPECT_EQ(ming->Comp3, "目");
  EXPECT_EQ(ming->Comp4, "月");
  EXPECT_TRUE(lib->IsInitDown);
}

TEST_F(WordLibraryTest, PicturesAreLoadedOnceAndMissingOnesLoggedEveryTime) {
  auto first = lib->GetWordSprite("笔");
  ASSERT_TRUE(first && first->valid());
  EXPECT_EQ(first->texture->width(), 32);
  EXPECT_EQ(first->texture->height(), 24);
  auto again = lib->GetWordSprite("笔");
  ASSERT_TRUE(again);
  // Comparing the textures themselves, not their sizes, is what shows that nothing was decoded
  // twice.
  EXPECT_EQ(again->texture, first->texture);  // the cached picture, not a second decode
  EXPECT_EQ(lib->CachedSpriteCount(), 1u);

  CharsLog log;
  // 明 has an entry but no picture; 坏's bytes are no picture; WordAll is the table, not a picture.
  for (const char* name : {"明", "坏", "WordAll"}) {
    // Asked twice on purpose: a failure is not remembered, so the second request logs again and
    // the count reaches 2 for each name.
    EXPECT_FALSE(lib->GetWordSprite(name)) << name;
    EXPECT_FALSE(lib->GetWordSprite(name)) << name;
    EXPECT_EQ(log.Count(yl::LogType::Error, std::string(name) + ": 该文字不存在文字图片"), 2) << name;
  }
  // Still only 笔: the six failed requests left nothing behind in the cache.
  EXPECT_EQ(lib->CachedSpriteCount(), 1u);
}

TEST_F(WordLibraryTest, DisposeDropsPicturesButKeepsTheTable) {
  auto before = lib->GetWordSprite("笔");
  ASSERT_TRUE(before);
  ASSERT_TRUE(lib->GetWordSprite("毛"));
  EXPECT_EQ(lib->CachedSpriteCount(), 2u);

  lib->Dispose();
  EXPECT_EQ(lib->CachedSpriteCount(), 0u);
  // Recipes and look-ups must go on working after Dispose, which empties the picture cache alone.
  EXPECT_EQ(NameOf(lib->GetFuseWordInfo("毛", "⺮")), "笔");
  EXPECT_NE(lib->GetWordInfo("林"), nullptr);
  EXPECT_NE(lib->ABWord(), nullptr);

  auto after = lib->GetWordSprite("笔");  // read from the package again
  ASSERT_TRUE(after && after->valid());
  // A different texture for the same name shows that the cache entry was really dropped; before
  // stays usable because the test still holds it.
  EXPECT_NE(after->texture, before->texture);
  EXPECT_EQ(after->texture->width(), 32);
  EXPECT_EQ(lib->CachedSpriteCount(), 1u);
}

TEST_F(WordLibraryTest, PicturesFollowThePackageThroughAnUnload) {
  ASSERT_TRUE(lib->GetWordSprite("笔"));
  // Only 笔 has been requested so far, so 毛 cannot be answered from the cache below. The library
  // must therefore cope with its package being unloaded behind its back.
  GameManager::Ins()->AbManager()->UnloadAB("word", true);
  // Cached pictures survive; a new one comes from the package loaded again.
  EXPECT_TRUE(lib->GetWordSprite("笔"));
  auto mao = lib->GetWordSprite("毛");
  ASSERT_TRUE(mao && mao->valid());
  EXPECT_EQ(mao->texture->width(), 16);
}

TEST_F(WordLibraryTest, ASecondInitChangesNothing) {
  CharsLog log;
  // SetUp has already initialised the library, so this call must neither append the entries again,
  // which would give 32, nor log completion a second time.
  lib->Init();
  EXPECT_EQ(lib->WordInfos().listWordInfos.size(), 16u);
  EXPECT_EQ(log.Count(yl::LogType::Error, ""), 0);
  EXPECT_EQ(log.Count(yl::LogType::Log, "字库系统初始化完成"), 0);
}

// Init against packages that are not what they should be.
class WordLibraryInitTest : public CharsTest {
 protected:
  // Writes no package: each test has to supply its own, or leave it out, before it loads the boot
  // scene.
  void SetUp() override {
    CharsTest::SetUp();
    yl::Paths::dataPath = (dir / "app").string();
  }
};

TEST_F(WordLibraryInitTest, LogsTheCountOfDistinctNamesAndKeepsTheFirstDuplicate) {
  // Three entries but two distinct names, so the completion line says 2. The second 口 has another
  // PY, which shows below which of the two was kept.
  WritePackage({{"WordAll.json", WriteFile("t.json", R"({"listWordInfos": [
      {"Name": "口", "PY": "kǒu"}, {"Name": "日"}, {"Name": "口", "PY": "second"}]})")}});
  LoadBootScene();
  CharsLog log;
  auto* lib = InitLibrary();
  ASSERT_NE(lib, nullptr);
  EXPECT_TRUE(lib->IsInitDown);
  EXPECT_EQ(log.Count(yl::LogType::Log, "字库系统初始化完成 总共有2个字"), 1);
  EXPECT_EQ(log.Count(yl::LogType::Error, "口"), 1);  // the duplicate is named once
  ASSERT_NE(lib->GetWordInfo("口"), nullptr);
  EXPECT_EQ(lib->GetWordInfo("口")->PY, "kǒu");
}

TEST_F(WordLibraryInitTest, BrokenPackagesLeaveAnEmptyLibraryThatIsReady) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> entries;  // empty: no package file at all
    const char* key;
    const char* logged;
  };
  // The first text is well-formed JSON with a string where a flag belongs, the second breaks off
  // before its brackets close. Both must end in the same parse error.
  const std::string wrongType = WriteFile("a.json", R"({"listWordInfos": [{"Name": "口", "IsSPZ": "yes"}]})");
  const std::string notJson = WriteFile("b.json", R"({"listWordInfos": [{"Name": "口")");
  const std::string good = WriteFile("c.json", R"({"listWordInfos": [{"Name": "口"}]})");
  // The cases fail at different stages: opening the package, finding the table in it, and parsing
  // the table. A key that does not fit counts as a package that cannot be loaded.
  const Case cases[] = {
      {"no package", {}, kKey, "无法加载字库包 word"},
      {"no table", {{"日.png", MakePng("ri", 8, 8)}}, kKey, "字库包中没有 WordAll"},
      {"wrong type", {{"WordAll.json", wrongType}}, kKey, "无法解析字库表 WordAll"},
      {"cut short", {{"WordAll.json", notJson}}, kKey, "无法解析字库表 WordAll"},
      {"wrong key", {{"WordAll.json", good}}, "another-key", "无法加载字库包 word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run inside one test, so the world, the manager state, the key and the package file
    // are cleared each time; otherwise a case could pass on what the previous one left behind.
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    yl::AssetPackage::SetDecryptionKey("");
    std::filesystem::remove(dir / "data/assetbundle/word");
    if (!c.entries.empty()) WritePackage(c.entries);
    LoadBootScene(c.key);
    CharsLog log;
    auto* lib = InitLibrary();
    ASSERT_NE(lib, nullptr);
    // Ready is reported even after a failure, as a caller waiting on this flag would otherwise
    // wait for ever.
    EXPECT_TRUE(lib->IsInitDown);
    EXPECT_EQ(log.Count(yl::LogType::Error, c.logged), 1);
    EXPECT_EQ(log.Count(yl::LogType::Log, "字库系统初始化完成 总共有0个字"), 1);
    // In the wrong-type case the name 口 itself was readable, yet one bad field rejects the whole
    // table instead of leaving half-read entries.
    EXPECT_TRUE(lib->WordInfos().listWordInfos.empty());
    EXPECT_EQ(lib->GetFuseWordInfo("口", "口"), nullptr);
    EXPECT_FALSE(lib->GetWordSprite("口"));
  }
}

TEST_F(WordLibraryInitTest, BootInitialisesTheLibraryAndWaitsForIt) {
  WritePackage({{"WordAll.json", WriteFile("t.json", kTable)}});
  LoadBootScene();
  bool raised = false;
  bool libraryReadyWhenRaised = false;
  // The callback records the library's state at the moment the event is raised; checking after the
  // loop could not tell whether the library was ready in time.
  GameManager::OnGameInit.Subscribe(
      [&] {
        raised = true;
        auto* lib = GameManager::Ins()->WordManager();
        libraryReadyWhenRaised = lib && lib->IsInitDown && lib->GetWordInfo("笔");
      },
      this);
  GameManager::Ins()->Init();
  // The limit of 30 frames turns a boot that never finishes into a failed check instead of a hang.
  for (int i = 0; i < 30 && !raised; ++i) Step();
  // The callback refers to local variables, so it has to be removed before the test returns.
  GameManager::OnGameInit.UnsubscribeOwner(this);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(libraryReadyWhenRaised);
}

// The cooked package of this build, when the cook has run.
class CookedWordPackageTest : public CharsTest {
 protected:
  void SetUp() override {
    CharsTest::SetUp();
    std::string pkg = std::string(YENLO_DATA_DIR) + "/assetbundle/word";
    // Skipping in SetUp also skips the test body, so a build without cooked data does not count as
    // failed.
    if (!std::filesystem::exists(pkg)) GTEST_SKIP() << "no cooked package at " << pkg;
    // The key the boot scene hands to ABManager.
    std::ifstream in(std::string(YENLO_SOURCE_DIR) + "/content/scenes/00_1GameInit.json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto boot = nlohmann::json::parse(ss.str());
    std::string key;
    // Visits objects and arrays at any depth, so the component is found wherever it sits in the
    // scene. It is a std::function because the lambda has to call itself by name. If several
    // components match, the last one visited supplies the key.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object()) {
        if (j.value("type", "") == "ABManager") key = j.value("abEncryptKey", "");
        for (auto& [k, v] : j.items()) walk(v);
      } else if (j.is_array()) {
        for (auto& v : j) walk(v);
      }
    };
    walk(boot);
    ASSERT_FALSE(key.empty());
    Configure(YENLO_DATA_DIR);
    yl::Paths::dataPath = (dir / "app").string();
    LoadBootScene(key);
    lib = InitLibrary();
    ASSERT_NE(lib, nullptr);
    // A library with a broken package still reports ready, so an empty table has to be caught
    // here.
    ASSERT_FALSE(lib->WordInfos().listWordInfos.empty());
  }
  WordLibraryManager* lib = nullptr;
};

TEST_F(CookedWordPackageTest, TheTutorialRecipeWorks) {
  EXPECT_EQ(NameOf(lib->GetFuseWordInfo("⺮", "毛")), "笔");
  EXPECT_EQ(NameOf(lib->GetFuseWordInfo("毛", "⺮")), "笔");
  // The two shoots of the tutorial split into the two halves of 笔.
  const WordInfo* sun = nullptr;
  const WordInfo* zhan = nullptr;
  ASSERT_TRUE(lib->CheckCharCanCut("笋", sun));
  ASSERT_TRUE(lib->CheckCharCanCut("毡", zhan));
  // Either side will do, because fusing ignores order and only the presence of the half matters.
  EXPECT_TRUE(sun->Comp1 == "⺮" || sun->Comp2 == "⺮");
  EXPECT_TRUE(zhan->Comp1 == "毛" || zhan->Comp2 == "毛");
  for (const WordInfo* w : {sun, zhan})
    for (const std::string& part : {w->Comp1, w->Comp2}) {
      // Each part left by a split needs an entry and a picture of its own, or the pieces could not
      // be looked up or drawn.
      EXPECT_NE(lib->FindWordInfo(part), nullptr) << part;
      EXPECT_TRUE(lib->GetWordSprite(part)) << part;
    }
}

TEST_F(CookedWordPackageTest, PicturesDecode) {
  for (const char* name : {"笔", "⺮", "毛", "笋", "毡"}) {
    auto s = lib->GetWordSprite(name);
    ASSERT_TRUE(s && s->valid()) << name;
    EXPECT_EQ(s->texture->width(), 256) << name;
    EXPECT_EQ(s->texture->height(), 256) << name;
  }
}

}  // namespace
