/*
 * Checks which words the dictionary page records, how its pages and dots grow, and how its
 * explanation card opens and closes. SetUp writes a page template, loads a scene with a save
 * manager and an empty scroll view, and initialises the page. The tests then feed words to
 * AddToDictionaryIfSPZ, which returns false for a newly recorded character and true when there was
 * nothing to add. Each new character raises an event that the fixture counts in `news`.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_HandBook_Dictionary.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The dictionary page with an empty paged scroll view, one dot and a two-cell page template (the
// page size is the template's business; the page only counts pages).
class DictionaryTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    nlohmann::json cells = nlohmann::json::array();
    // The template holds 28 cells, and the paging test multiplies its page count by the same 28,
    // so the two have to change together.
    for (int i = 0; i < 28; ++i) {
      std::string id = "c" + std::to_string(i);
      cells.push_back({{"id", id}, {"name", id},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}},
                                       {{"type", "UI_HandBook_Dictionary_Char"}, {"img", id}, {"btn", id}}}}});
    }
    Write("data/templates/handbook/dictionary_page.json",
          nlohmann::json{{"object", {{"name", "DictionaryPage"}, {"components", {{{"type", "RectTransform"}}}},
                                     {"children", cells}}}}.dump());
    nlohmann::json records = nlohmann::json::array();
    // Achievement 108 is the one these tests look at; its target of 60 is the number of characters
    // that completes it.
    for (auto [aid, target] : std::vector<std::pair<int, int>>{
             {101, 1}, {102, 1}, {103, 3}, {104, 5}, {105, 10}, {106, 20}, {107, 1111111111}, {108, 60}, {109, 1111}, {110, 1}})
      records.push_back({{"ID", aid}, {"targetValue", target}, {"index", 0}, {"progress", 0}});
    nlohmann::json record = {{"unlockStage", 0}, {"playingStage", -1}, {"memory", 0},
                             {"list_SPZWords", nlohmann::json::array()}, {"list_achievements", records}};
    auto rt = nlohmann::json{{"type", "RectTransform"}};
    // Content starts without children, so the page count begins at 0. There is one Dot from the
    // start, which the page copies for further pages.
    nlohmann::json scene = {{"objects",
      {{{"id", "gdm"}, {"name", "GameDataManager"},
        {"components", {{{"type", "GameDataManager"}, {"gameDataEncryptKey", "0123456789abcdef"},
                         {"gameDataEncryptIV", "fedcba9876543210"}, {"GameData", record}, {"NewGameData", record}}}}},
       {{"id", "canvas"}, {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}},
        {"children",
         {{{"id", "dict"}, {"name", "Dictionary"},
           {"components", {rt, {{"type", "CanvasGroup"}},
                           {{"type", "UI_HandBook_Dictionary"}, {"useBlurBG", false}, {"cg_Panel", "dict"},
                            {"scrollView", "sv"}, {"imgDot", "dots/Dot"}, {"cgParaphrase", "card"},
                            {"paraphraseTrans", "card"}, {"textParaphrase", "card/Text"}, {"imgChar", "card/Char"},
                            {"paraphraseHideBtn", "card"}}}},
           {"children",
            {{{"id", "sv"}, {"name", "Pages"},
              {"components", {rt, {{"type", "ScrollRect"}, {"content", "content"}, {"horizontal", true}},
                              {{"type", "ScrollViewSnap"}}}},
              {"children", {{{"id", "content"}, {"name", "Content"}, {"components", {rt}}}}}},
             {{"id", "dots"}, {"name", "Dots"}, {"components", {rt}},
              {"children", {{{"name", "Dot"}, {"components", {rt, {{"type", "Image"}}}}}}}},
             {{"id", "card"}, {"name", "Card"},
              {"components", {rt, {{"type", "CanvasGroup"}}, {{"type", "Image"}}, {{"type", "Button"}}}},
              {"children", {{{"name", "Text"}, {"components", {rt, {{"type", "Text"}}}}},
                            {{"name", "Char"}, {"components", {rt, {{"type", "Image"}}}}}}}}}}}}}}}}};
    ASSERT_TRUE(LoadScene("dict", scene.dump()));
    dm = GameDataManager::Ins();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->SetID("yl123"));
    page = UI_HandBook_Dictionary::Current();
    ASSERT_TRUE(page);
    page->Init();
    // Subscribed after Init, so the counter sees what the tests add and nothing from the setup.
    page->OnGetNewSPZEvent.Subscribe([this] { ++news; });
  }
  // Builds the i-th test character, with the flag that marks it as rare set to true. Different
  // values of i give different names, so none is taken for a repeat.
  static WordInfo Rare(int i) {
    // Consecutive characters from 丁 on: each one 16-bit character.
    char32_t cp = U'\u4e01' + char32_t(i);
    std::string s;
    // Writes the code point as three UTF-8 bytes, the form for U+0800 to U+FFFF. For i = 0, U+4E01
    // gives E4 B8 81.
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
    return WordInfo{s, "", "", true, "dīng", "释义", false, "", ""};
  }
  // Counts the page objects under the scroll view's content, not the characters in them.
  int Pages() { return page->scrollView->GetComponent<yl::ScrollRect>()->content->transform()->childCount(); }
  GameDataManager* dm = nullptr;
  UI_HandBook_Dictionary* page = nullptr;
  int news = 0;
};

// Three kinds of word are turned away with true: one without the rare flag, one with the flag but
// two characters long, and one already in the list.
TEST_F(DictionaryTest, OnlyNewRareCharactersAreRecorded) {
  WordInfo plain{"木", "", "", false, "mù", "", false, "", ""};
  EXPECT_TRUE(page->AddToDictionaryIfSPZ(plain));
  WordInfo two{"木木", "", "", true, "", "", false, "", ""};
  EXPECT_TRUE(page->AddToDictionaryIfSPZ(two)) << "not one 16-bit character";
  EXPECT_FALSE(page->AddToDictionaryIfSPZ(Rare(0)));
  EXPECT_EQ(news, 1);
  EXPECT_TRUE(page->AddToDictionaryIfSPZ(Rare(0))) << "again: nothing";
  EXPECT_EQ(news, 1);
  // The save keeps the name of the character and nothing else of the WordInfo.
  EXPECT_EQ(dm->GameData.list_SPZWords, std::vector<std::string>{Rare(0).Name});
}

// A page is added when the characters no longer fit: 28 fill one page, the 29th opens a second,
// and 59 need a third. At 60 there are three pages with 84 cells and four dots.
TEST_F(DictionaryTest, PagesGrowByTwentyEightAndTheSixtiethCompletesTheAchievement) {
  EXPECT_EQ(Pages(), 0);
  struct Step {
    int count, pages;
    bool unlocked;
  };
  const Step steps[] = {{1, 1, false}, {28, 1, false}, {29, 2, false}, {56, 2, false},
                        {59, 3, false}, {60, 3, true}, {61, 3, true}};
  // Runs on across the steps, so `count` is a total: the step from 28 to 29 adds a single
  // character.
  int added = 0;
  for (const Step& s : steps) {
    while (added < s.count) page->AddToDictionaryIfSPZ(Rare(added++));
    SCOPED_TRACE(s.count);
    EXPECT_EQ(Pages(), s.pages);
    EXPECT_EQ(page->listWordBtn.size(), size_t(s.pages * 28));
    EXPECT_EQ(page->listDot.size(), size_t(1 + s.pages)) << "one dot copied per new page";
    EXPECT_EQ(Achievements::IsUnlock(108), s.unlocked);
  }
  // The 61st character is still recorded and raises its event, but the progress stays at the
  // target of 60.
  EXPECT_EQ(Achievements::Progress(108), 60);
  EXPECT_EQ(news, 61);
  // The comparison is exact, so the colour has to be the same float as 173 divided by 255, about
  // 0.678.
  EXPECT_EQ(page->listDot.back()->color.r, 173 / 255.f) << "new dots are grey";
}

TEST_F(DictionaryTest, TheCardShowsTheReadingAndExplanation) {
  int shown = 0;
  page->OnClickDictoryEvent.Subscribe([&] { ++shown; });
  page->Show();
  // The fifth value is the reading and the sixth the explanation. The card joins them with a line
  // break and puts a label before the reading; the second and third values do not show in its
  // text.
  WordInfo w{"叒", "又", "叕", true, "ruò", "古同“若”。", false, "", ""};
  page->OpenCard({}, &w);
  // Long enough for the card to finish fading in, so the alpha can be compared with 1.
  Seconds(0.4f);
  EXPECT_EQ(page->textParaphrase->text(), "读音：ruò\n古同“若”。");
  EXPECT_FLOAT_EQ(page->cgParaphrase->alpha, 1);
  EXPECT_TRUE(page->cgParaphrase->blocksRaycasts);
  // Pressing the card itself closes it, since the hide button sits on the same object. Afterwards
  // it must be invisible and must not take input.
  page->paraphraseHideBtn->Press();
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(page->cgParaphrase->alpha, 0);
  EXPECT_FALSE(page->cgParaphrase->interactable);

  page->Hide();
  Seconds(0.3f);
  page->Show();
  // The first opening was the Show before the card test and the second the one after Hide, so
  // opening the card in between raises no event of this kind.
  EXPECT_EQ(shown, 2) << "every opening, new or not";
}

}  // namespace
