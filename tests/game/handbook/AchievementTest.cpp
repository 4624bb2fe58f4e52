/*
 * Covers achievements from the rules up to the screen. The first tests call the rules on a bare
 * record: when an entry unlocks, how entries are ordered and how digit flags are counted. The page
 * tests build a scene with ten cards and a save manager, report progress through the page or past
 * it, and read back the cards, the unlock effect and the save. The last part opens and closes the
 * handbook shell and follows which tab and page are active.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_HandBook.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Builds a record whose entries are all locked and without progress. Ids are narrowed to eight
// bits, so they must not exceed 255.
GameData Record(std::vector<std::pair<int, int>> idsAndTargets) {
  GameData d;
  for (auto [id, target] : idsAndTargets) d.list_achievements.push_back({std::uint8_t(id), target, 0, 0});
  return d;
}

// The common set of ten, also used for the page's scene and text tables, so all three stay in
// step. The targets of 107 and 109 consist of ones only: each digit stands for one thing to find,
// ten for 107 and four for 109.
GameData TenAchievements() {
  return Record({{101, 1}, {102, 1}, {103, 3}, {104, 5}, {105, 10}, {106, 20}, {107, 1111111111}, {108, 60},
                 {109, 1111}, {110, 1}});
}

TEST(AchievementRulesTest, UnlocksOnlyAtTheExactTargetAndFreezesAfterwards) {
  GameData d = Record({{104, 5}, {103, 3}});
  using R = AchievementRules::Report;
  // A report sets the progress and does not add to it. Entry 104 has the target 5, so 4 merely
  // progresses, 5 unlocks it, and the later 6 is refused as frozen.
  EXPECT_EQ(AchievementRules::SetProgress(d, 104, 4), R::Progressed);
  EXPECT_EQ(AchievementRules::SetProgress(d, 104, 5), R::Unlocked);
  EXPECT_EQ(AchievementRules::Find(d, 104)->index, 1);
  EXPECT_EQ(AchievementRules::SetProgress(d, 104, 6), R::Frozen);
  EXPECT_EQ(AchievementRules::Find(d, 104)->progress, 5) << "an unlocked counter never moves again";

  // Entry 103 has the target 3. A report of 4 jumps over it and leaves the entry locked, and going
  // back to 3 still unlocks it.
  EXPECT_EQ(AchievementRules::SetProgress(d, 103, 4), R::Progressed) << "past the target is not the target";
  EXPECT_FALSE(AchievementRules::Find(d, 103)->IsUnlock());
  EXPECT_EQ(AchievementRules::SetProgress(d, 103, 3), R::Unlocked);
  // The index is the rank of unlocking, starting at 1; 104 came first, so 103 gets 2. Locked
  // entries have 0.
  EXPECT_EQ(AchievementRules::Find(d, 103)->index, 2) << "second to unlock";

  EXPECT_EQ(AchievementRules::SetProgress(d, 199, 1), R::Missing);
}

TEST(AchievementRulesTest, DisplayPutsUnlockedFirstInUnlockOrderThenLockedInListOrder) {
  GameData d = TenAchievements();
  // Reporting each entry's own target unlocks it at once, so the loop's order 110, 101, 103
  // becomes the unlock order that the display must follow.
  for (int id : {110, 101, 103}) AchievementRules::SetProgress(d, id, AchievementRules::Find(d, id)->targetValue);
  auto order = AchievementRules::DisplayOrder(d);
  ASSERT_EQ(order.size(), 10u);
  std::vector<int> ids;
  for (auto* a : order) ids.push_back(a->ID);
  EXPECT_EQ(ids, (std::vector<int>{110, 101, 103, 102, 104, 105, 106, 107, 108, 109}));
}

TEST(AchievementRulesTest, DigitFlagsCountOnesAndTestTheDigitOfTheId) {
  GameData d = TenAchievements();
  AchievementRules::SetProgress(d, 109, 1);
  // Adding 100 to the stored 1 gives 101, which marks the ones and the hundreds as found and
  // leaves the tens open.
  AchievementRules::SetProgress(d, 109, AchievementRules::Find(d, 109)->progress + 100);
  const AchievementData& q = *AchievementRules::Find(d, 109);
  EXPECT_EQ(q.progress, 101);
  EXPECT_FALSE(AchievementRules::HasFlag(q.progress, 10));
  EXPECT_TRUE(AchievementRules::HasFlag(q.progress, 100));
  EXPECT_TRUE(AchievementRules::HasFlag(q.progress, 1));
  EXPECT_FALSE(AchievementRules::HasFlag(q.progress, 1000)) << "an id above the stored number was never found";
  // For digit targets the text counts ones: 101 has two of them and 1111 has four.
  EXPECT_EQ(AchievementRules::ProgressText(q), "2/4");
  EXPECT_EQ(AchievementRules::ProgressText(*AchievementRules::Find(d, 107)), "0/10");
  // The same text as for 107, but for another reason: the target 10 is an ordinary number and is
  // shown as it is, while 107 counts the ten ones of its target.
  EXPECT_EQ(AchievementRules::ProgressText(*AchievementRules::Find(d, 105)), "0/10");
  // All four scores found: 1111 is the target.
  AchievementRules::SetProgress(d, 109, 1111);
  EXPECT_TRUE(AchievementRules::Find(d, 109)->IsUnlock());
}

// The page in a scene: ten bare cards, the save manager and the unlock effect template.
class AchievementPageTest : public GameTest {
 protected:
  // Order matters here: the effect template is written first, then the scene is loaded, the save
  // manager gets its id, and last the page is initialised, given its tables and told to fill the
  // cards. If an ASSERT fails in SetUp, the test body is not run, so the tests may use dm and page
  // without checking them.
  void SetUp() override {
    GameTest::SetUp();
    Write("data/templates/handbook/achievement_unlock.json", R"({"object": {"id": "fx", "name": "FXUnlock",
      "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
        {"type": "UI_Handbook_Achievement_FXUnlock", "imgIcon": "fx/Icon", "text": "fx/Text", "cg": "fx"}],
      "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                   {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})");
    nlohmann::json cards = nlohmann::json::array(), refs = nlohmann::json::array();
    // Each id serves twice: as the card object's id and as an entry in refs, which the page's
    // cards field takes. The order of refs therefore fixes the card positions.
    for (int i = 0; i < 10; ++i) {
      std::string id = "card" + std::to_string(i);
      refs.push_back(id);
      auto text = [](const char* n) {
        return nlohmann::json{{"name", n}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}};
      };
      // The card's fields refer to its parts by paths that begin with its own id, such as
      // card3/Front/Desc, so renaming a child below means changing its path here as well. The
      // doubled braces matter too: nlohmann turns a brace list of pairs that start with a string
      // into an object, and the extra level keeps components and children arrays.
      cards.push_back({{"id", id}, {"name", "Card" + std::to_string(i)},
                       {"components",
                        {{{"type", "RectTransform"}},
                         {{"type", "UI_Handbook_Achievement_Card"}, {"paiTrans", id}, {"lockCg", id + "/Front"},
                          {"unlockCg", id + "/Back"}, {"text_lockcontent", id + "/Front/Desc"},
                          {"txt_Progress", id + "/Front/Progress"}, {"text_unlockTitle", id + "/Back/Title"},
                          {"text_unlockcontent", id + "/Back/Story"}}}},
                       {"children",
                        {{{"name", "Front"},
                          {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}}}},
                          {"children", {text("Desc"), text("Progress")}}},
                         {{"name", "Back"},
                          {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}}}},
                          {"children", {text("Title"), text("Story")}}}}}});
    }
    // Generated from the same ten entries as the rules tests, all locked, so the record has
    // exactly one entry for each card.
    nlohmann::json records = nlohmann::json::array();
    for (auto& a : TenAchievements().list_achievements)
      records.push_back({{"ID", a.ID}, {"targetValue", a.targetValue}, {"index", 0}, {"progress", 0}});
    nlohmann::json record = {{"unlockStage", 0}, {"playingStage", -1}, {"memory", 0},
                             {"list_SPZWords", nlohmann::json::array()}, {"list_achievements", records}};
    // The same record is used as the current data and as the data for a new game, so the ten
    // entries are there whichever of the two the manager starts from.
    nlohmann::json scene = {{"objects",
      {{{"id", "gdm"}, {"name", "GameDataManager"},
        {"components", {{{"type", "GameDataManager"}, {"gameDataEncryptKey", "0123456789abcdef"},
                         {"gameDataEncryptIV", "fedcba9876543210"}, {"GameData", record}, {"NewGameData", record}}}}},
       {{"id", "canvas"}, {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}},
        {"children",
         {{{"id", "page"}, {"name", "Achievement"},
           {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}},
                           {{"type", "UI_Handbook_Achievement"}, {"useBlurBG", false}, {"cg_Panel", "page"},
                            {"globalCancans", "canvas"}, {"cards", refs}}}},
           {"children", cards}}}}}}}};
    ASSERT_TRUE(LoadScene("ach", scene.dump()));
    dm = GameDataManager::Ins();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->SetID("yl123"));
    page = UI_Handbook_Achievement::Current();
    ASSERT_TRUE(page);
    nlohmann::json al = nlohmann::json::array(), story = nlohmann::json::array();
    // The two tables are keyed differently: the descriptions carry an achievement id, while the
    // stories have no id and are told apart by their position from 1 to 10. The texts contain that
    // id or position, so a test can see which row a card took.
    for (auto& a : TenAchievements().list_achievements) al.push_back({{"ID", a.ID}, {"al", "成就" + std::to_string(a.ID)}});
    for (int i = 1; i <= 10; ++i) story.push_back({{"al_story", "故事" + std::to_string(i)}});
    page->Init();
    ASSERT_TRUE(page->LoadTables(al.dump(), story.dump()));
    page->UpdateCardView();
  }
  // Takes a display position and not an achievement id; the card at a position changes its
  // achievement as entries unlock.
  UI_Handbook_Achievement_Card* Card(int pos) { return page->cards[size_t(pos)].Get(); }
  GameDataManager* dm = nullptr;
  UI_Handbook_Achievement* page = nullptr;
};

TEST_F(AchievementPageTest, StoryPartsFollowUnlockOrderWhateverTheIds) {
  int newOnes = 0;
  // Counts unlocks only. Four reports follow, but the one that sets 104 to 3 is below its target
  // of 5, so the count ends at 3.
  page->OnGetNewAchievementEvent.Subscribe([&] { ++newOnes; });
  page->SetAchievementData(110, 1);
  page->SetAchievementData(104, 3);
  page->SetAchievementData(102, 1);
  // 104 was reported before 102 but reaches its target only now, so it ranks third. Unlocking
  // decides the order, not the first progress.
  page->SetAchievementData(104, 5);
  EXPECT_EQ(newOnes, 3);

  // Position, id, title and story expected on the unlocked cards. Title and story follow the
  // position: 110 unlocked first and so shows the first story, whatever its id.
  std::vector<std::tuple<int, int, const char*, const char*>> expected = {
      {0, 110, "壹", "故事1"}, {1, 102, "贰", "故事2"}, {2, 104, "叁", "故事3"}};
  for (auto [pos, id, title, story] : expected) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(Card(pos)->CardID, id);
    EXPECT_TRUE(Card(pos)->IsUnlock);
    EXPECT_EQ(Card(pos)->text_unlockTitle->text(), title);
    EXPECT_EQ(Card(pos)->text_unlockcontent->text(), story);
  }
  // Three cards are taken by unlocked entries, so position 3 shows the first locked one of the
  // list, which is 101.
  EXPECT_EQ(Card(3)->CardID, 101) << "locked ones follow in list order";
  EXPECT_FALSE(Card(3)->IsUnlock);
  EXPECT_EQ(Card(3)->text_lockcontent->text(), "成就101");
  EXPECT_EQ(Card(2)->txt_Progress->text(), "5/5");

  EXPECT_TRUE(yl::Files::Exists(dm->DataPath())) << "each report is saved";
  // Reads the data back from the save, so the ranks checked below are the stored ones.
  ASSERT_TRUE(dm->LoadData());
  EXPECT_EQ(AchievementRules::Find(dm->GameData, 104)->index, 3);
  EXPECT_EQ(AchievementRules::Find(dm->GameData, 110)->index, 1);
}

TEST_F(AchievementPageTest, UnlockEffectAppearsOnTheCanvasAndGoesAway) {
  // The target of 106 is 20, so this single report unlocks it and brings up the effect.
  page->SetAchievementData(106, 20);
  yl::GameObject* fx = yl::World::Get().Find("FXUnlock", true);
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->transform()->parent()->gameObject()->name(), "Canvas");
  EXPECT_EQ(fx->GetComponent<UI_Handbook_Achievement_FXUnlock>()->text->text(), "成就106");
  // 144 steps, or 2.4 seconds, after which the effect must have removed its own object.
  Step(int(2.4f * 60));
  EXPECT_EQ(yl::World::Get().Find("FXUnlock", true), nullptr);

  // Reporting it again does nothing: no second effect, progress frozen.
  page->SetAchievementData(106, 21);
  EXPECT_EQ(yl::World::Get().Find("FXUnlock", true), nullptr);
  // The report of 21 was refused, so the progress is still the 20 that unlocked it.
  EXPECT_EQ(page->GetAchievementData(106)->progress, 20);
}

TEST_F(AchievementPageTest, QingpuScoresAreFoundByTheirDigit) {
  // Each score is named by its digit, and finding one adds that number to the progress of 109: 1
  // and 100 make 101. Adding the 100 a second time would give 201 and spoil the digits, so a
  // repeat must leave the number alone.
  page->ShowQingpuImage(1, {});
  page->ShowQingpuImage(100, {});
  page->ShowQingpuImage(100, {});  // already found: counted once
  EXPECT_EQ(page->GetAchievementData(109)->progress, 101);
  EXPECT_FALSE(page->CheckQingpuIsGet(10));
  EXPECT_TRUE(page->CheckQingpuIsGet(100));
  // The cards are refreshed explicitly so that the text checked below shows the new progress.
  page->UpdateCardView();
  // The card is searched by id instead of assuming a position. Without this flag the loop would
  // pass silently if no card showed 109.
  bool seen = false;
  for (int i = 0; i < 10; ++i)
    if (Card(i)->CardID == 109) {
      EXPECT_EQ(Card(i)->txt_Progress->text(), "2/4");
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST_F(AchievementPageTest, ReportsWithoutThePageStillReachTheSave) {
  // The Step lets the destruction take effect, so the report below finds no page and has to go
  // straight to the save manager's data.
  yl::Destroy(page->gameObject());
  Step();
  // 60 is the target of 108, so it unlocks, and as the first one it gets index 1.
  Achievements::Report(108, 60);
  EXPECT_TRUE(Achievements::IsUnlock(108));
  EXPECT_EQ(AchievementRules::Find(dm->GameData, 108)->index, 1);
  EXPECT_TRUE(yl::Files::Exists(dm->DataPath()));
}

// The shell: three tabs, one page each.
class HandbookShellTest : public GameTest {
 protected:
  // Builds the shell with a tab and an empty page for each of its three sections. The toggles
  // share one group, and that group allows all of them to be off, which is the state expected once
  // the handbook is closed.
  void SetUp() override {
    GameTest::SetUp();
    auto page = [](const char* id) {
      return nlohmann::json{{"id", id}, {"name", id},
                            {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}},
                                            {{"type", "UI_HandBook_EmptyPage"}, {"useBlurBG", false}, {"cg_Panel", id}}}}};
    };
    auto tog = [](const char* id) {
      return nlohmann::json{{"id", id}, {"name", id},
                            {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}},
                                            {{"type", "Toggle"}, {"group", "tabs"}}}}};
    };
    nlohmann::json scene = {{"objects", {{{"id", "canvas"}, {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}},
      {"children", {{{"id", "hb"}, {"name", "Handbook"},
        {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}},
                        {{"type", "UI_HandBook"}, {"useBlurBG", false}, {"dictionary", "dict"}, {"achievement", "ach"},
                         {"memory", "mem"}, {"cg_panel", "hb"}, {"toggleGroup", "tabs"}, {"tog_Dict", "tDict"},
                         {"tog_Achievement", "tAch"}, {"tog_Memory", "tMem"}, {"btn_Hide", "close"}}}},
        {"children", {{{"id", "tabs"}, {"name", "Tabs"},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "ToggleGroup"}, {"allowSwitchOff", true}}}},
                       {"children", {tog("tDict"), tog("tAch"), tog("tMem")}}},
                      page("dict"), page("ach"), page("mem"),
                      {{"id", "close"}, {"name", "Close"},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}}}}}}}}}}}}};
    ASSERT_TRUE(LoadScene("hb", scene.dump()));
    hb = yl::FindObjectOfType<UI_HandBook>(true);
    ASSERT_TRUE(hb);
    // Called by hand before the first step and before any Show, as the tests open the handbook
    // right after SetUp.
    hb->Init();
    Step();
  }
  UI_HandBook* hb = nullptr;
};

TEST_F(HandbookShellTest, EveryOpeningStartsOnTheDictionaryAndTheOpenTabStaysOn) {
  hb->Show();
  // A third of a second, so that fades are over before the state is read; the other waits in this
  // test serve the same purpose.
  Step(20);
  EXPECT_TRUE(hb->dictionary->IsActive());
  // Switching this toggle on must also turn the dictionary's off through the shared group, and
  // with it the page.
  hb->tog_Achievement->SetIsOn(true);
  Step(20);
  EXPECT_TRUE(hb->achievement->IsActive());
  EXPECT_FALSE(hb->dictionary->IsActive());
  EXPECT_TRUE(hb->achievement->gameObject()->activeSelf());
  EXPECT_FALSE(hb->dictionary->gameObject()->activeSelf()) << "the page left fades out and goes inactive";

  // The group itself would allow this, as allowSwitchOff is true in the scene, so it is the shell
  // that has to turn the tab back on.
  hb->tog_Achievement->SetIsOn(false);
  EXPECT_TRUE(hb->tog_Achievement->isOn()) << "the tab that is on cannot be switched off while open";

  // Closing clears the tab as well as the page. The panel also stops taking raycasts, since at
  // alpha 0 it would still catch clicks meant for what lies behind it.
  hb->btn_Hide->Press();
  Step(20);
  EXPECT_FALSE(hb->achievement->IsActive());
  EXPECT_FALSE(hb->tog_Achievement->isOn());
  EXPECT_FLOAT_EQ(hb->cg_panel->alpha, 0);
  EXPECT_FALSE(hb->cg_panel->blocksRaycasts);

  // Achievements was the last tab used, so this shows that the choice is not remembered from one
  // opening to the next.
  hb->Show();
  Step(20);
  EXPECT_TRUE(hb->dictionary->IsActive());
  EXPECT_FALSE(hb->achievement->IsActive());
}

}  // namespace
