/*
 * Checks how collected pictures are stored as the decimal digits of one number, where an id is a
 * power of ten and a 1 in its place means recorded. Two tests call the digit rules in
 * AchievementRules directly, and the MemoryTest cases run them through a whole scene. There a
 * pickup event or ShowMemoryCard brings up a viewer, and pressing its button records the id, turns
 * the card and moves the achievement. Build has to run first in a MemoryTest, since it loads the
 * scene and sets dm and page.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/Card_Memory_Qingpu.h"
#include "game/handbook/UI_HandBook_Memory.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/save/SaveCodec.h"
#include "tests/game/core/GameFixture.h"

namespace {

// HasFlag looks at one decimal place of the stored number: 101 has a 1 in the places of 1 and 100
// but a 0 in the place of 10, so ids 1 and 100 are recorded and 10 is not.
TEST(CollectibleFlagsTest, TheDigitOfTheIdDecides) {
  struct Case {
    int stored, id;
    bool recorded;
  };
  // The edges are covered too: an id of 0 is never recorded, 99 has no hundreds place, and
  // 1111111111 with all ten places set still fits a 32-bit int.
  const Case cases[] = {
      {101, 1, true},       {101, 10, false},           {101, 100, true},
      {101, 1000, false},   // above the stored number: never recorded
      {0, 1, false},        {1111111111, 1000000000, true}, {1000000000, 1, false},
      {99, 100, false},     {110, 10, true},            {1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " / " << c.id);
    EXPECT_EQ(AchievementRules::HasFlag(c.stored, c.id), c.recorded);
  }
}

// A name that is no usable id gives 0. "10000000000" is a power of ten but too large for an int,
// and "010" is refused for its leading zero although its value would be 10.
TEST(CollectibleFlagsTest, PicturesAreNamedByPowersOfTen) {
  const std::pair<const char*, int> cases[] = {{"1", 1},       {"10", 10}, {"1000000000", 1000000000},
                                               {"10000000000", 0}, {"0", 0},   {"11", 0},
                                               {"2", 0},       {"", 0},    {"memory", 0}, {"010", 0}};
  for (auto [name, id] : cases) EXPECT_EQ(AchievementRules::FlagIdOfName(name), id) << name;
}

// The memory page under a canvas with the save manager, the viewer template, two memory objects
// in the world (ids 1 and 10) and a score page (100), without an achievement page.
class MemoryTest : public GameTest {
 protected:
  // `memory` is the stored number the test begins with. The function returns void because the
  // ASSERT macros return from the function they stand in.
  void Build(int memory) {
    // The root object carries the button and the canvas group, so "v" serves as both btn and cg,
    // while the picture is a child of its own.
    Write("data/templates/handbook/collectible_viewer.json", R"({"object": {"id": "v", "name": "CollectibleViewer",
      "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "Image"}, {"type": "Button"},
        {"type": "Card_Memory_Qingpu_Mgr", "img": "v/Picture", "btn": "v", "cg": "v"}],
      "children": [{"name": "Picture", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}})");
    nlohmann::json cards = nlohmann::json::array(), refs = nlohmann::json::array();
    // Ten cards, one for each decimal place; refs keeps them in order, so card i stands for the id
    // 10 to the power i.
    for (int i = 0; i < 10; ++i) {
      std::string id = "m" + std::to_string(i);
      refs.push_back(id);
      auto img = [](const char* n) {
        return nlohmann::json{{"name", n}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}};
      };
      cards.push_back({{"id", id}, {"name", id},
                       {"components", {{{"type", "RectTransform"}},
                                       {{"type", "UI_HandBook_Memory_Card"}, {"paiTrans", id}, {"imglock", id + "/Back"},
                                        {"imgcontent", id + "/Face"}}}},
                       {"children", {img("Back"), img("Face")}}});
    }
    nlohmann::json records = nlohmann::json::array();
    // The target of 107 is a number with all ten places set, and that of 109 one with four, so
    // their progress is a digit number like the stored one and not a count.
    for (auto [aid, target] : std::vector<std::pair<int, int>>{
             {101, 1}, {102, 1}, {103, 3}, {104, 5}, {105, 10}, {106, 20}, {107, 1111111111}, {108, 60}, {109, 1111}, {110, 1}})
      records.push_back({{"ID", aid}, {"targetValue", target}, {"index", 0}, {"progress", 0}});
    // The same record goes into both GameData and NewGameData, so the test starts from `memory`
    // under either of them.
    nlohmann::json record = {{"unlockStage", 0}, {"playingStage", -1}, {"memory", memory},
                             {"list_SPZWords", nlohmann::json::array()}, {"list_achievements", records}};
    // The component gets no id field; the number appears in the file name of its picture, such as
    // 10.png.
    auto world = [](const char* id, const char* type, const char* pic) {
      return nlohmann::json{{"id", id}, {"name", id},
                            {"components", {{{"type", "BoxCollider2D"}}, {{"type", type}, {"sp", pic}}}}};
    };
    nlohmann::json scene = {{"objects",
      {{{"id", "gdm"}, {"name", "GameDataManager"},
        {"components", {{{"type", "GameDataManager"}, {"gameDataEncryptKey", "0123456789abcdef"},
                         {"gameDataEncryptIV", "fedcba9876543210"}, {"GameData", record}, {"NewGameData", record}}}}},
       {{"id", "canvas"}, {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}},
        {"children", {{{"id", "page"}, {"name", "Memory"},
                       {"components", {{{"type", "RectTransform"}}, {{"type", "CanvasGroup"}},
                                       {{"type", "UI_HandBook_Memory"}, {"useBlurBG", false}, {"cg_Panel", "page"},
                                        {"cards", refs}}}},
                       {"children", cards}}}}},
       world("mem1", "Card_Memory", "textures/collectibles/memory/1.png"),
       world("mem10", "Card_Memory", "textures/collectibles/memory/10.png"),
       world("q100", "Card_Qingpu", "textures/collectibles/qingpu/100.png")}}};
    ASSERT_TRUE(LoadScene("mem", scene.dump()));
    dm = GameDataManager::Ins();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->SetID("yl123"));
    page = UI_HandBook_Memory::Current();
    ASSERT_TRUE(page);
    page->Init();
    Step();
  }
  // One character per card in card order, lowest place first, so the string reads the stored
  // number backwards: 11 gives "1100000000".
  std::string FaceUp() {
    std::string s;
    for (auto& c : page->cards) s += c->isUnlock ? '1' : '0';
    return s;
  }
  // The second argument lets Find return inactive objects as well. The result is null before the
  // viewer appears and after it has closed.
  yl::GameObject* Viewer() { return yl::World::Get().Find("CollectibleViewer", true); }
  GameDataManager* dm = nullptr;
  UI_HandBook_Memory* page = nullptr;
};

TEST_F(MemoryTest, StoredDigitsTurnTheirCardsAndRemoveTheirObjects) {
  Build(101);
  // 101 has its ones at 1 and 100, which are the first and third cards.
  EXPECT_EQ(FaceUp(), "1010000000");
  EXPECT_TRUE(page->CheckMemoryIsGet(1));
  EXPECT_FALSE(page->CheckMemoryIsGet(10));
  EXPECT_FALSE(page->CheckMemoryIsGet(1000)) << "larger than the stored number";
  EXPECT_FALSE(yl::World::Get().Find("mem1", true)->activeSelf()) << "a recorded memory is gone from its scene";
  EXPECT_TRUE(yl::World::Get().Find("mem10", true)->activeSelf());
}

// Follows one pickup in time: the object vanishes at once, the viewer is there after 0.2 seconds,
// the press records, and 0.3 seconds later the viewer is gone.
TEST_F(MemoryTest, TakingOneShowsTheViewerAndTheCloseRecordsItAtOnce) {
  Build(1);
  int news = 0;
  page->OnGetNewMemoryEvent.Subscribe([&] { ++news; });
  auto* card = On<Card_Memory>("mem10");
  // The event is raised by hand, so no pointer input is needed to take the object.
  card->OnSuccessGetEvent.Invoke(card);
  EXPECT_FALSE(card->gameObject()->activeSelf());
  EXPECT_FALSE(card->boxcollider2D->enabled());
  EXPECT_EQ(Viewer(), nullptr) << "the picture comes a moment later";
  Seconds(0.2f);
  yl::GameObject* v = Viewer();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->transform()->parent()->gameObject()->name(), "Canvas");
  Seconds(0.4f);
  auto* viewer = v->GetComponent<Card_Memory_Qingpu_Mgr>();
  // The stored 1 gains the id 10 and becomes 11, and achievement 107 shows the same number.
  viewer->btn->Press();
  EXPECT_EQ(dm->GameData.memory, 11) << "recorded at the press, before the fade";
  EXPECT_EQ(news, 1);
  EXPECT_EQ(FaceUp(), "1100000000");
  EXPECT_EQ(Achievements::Progress(107), 11);
  EXPECT_FALSE(viewer->btn->interactable());
  // The first press has made the button non-interactable, so a second press during the fade must
  // leave the number at 11.
  viewer->btn->Press();
  EXPECT_EQ(dm->GameData.memory, 11);
  Seconds(0.3f);
  EXPECT_EQ(Viewer(), nullptr);

  auto bytes = yl::Files::ReadBytes(dm->DataPath());
  ASSERT_TRUE(bytes);
  // Decoding the file with the manager's own key and IV shows that the new number reached the disk
  // and not just the record in memory.
  GameData saved = SaveCodec::Decode(*bytes, dm->gameDataEncryptKey, dm->gameDataEncryptIV);
  EXPECT_EQ(saved.memory, 11) << "written to the save file";
  EXPECT_EQ(AchievementRules::Find(saved, 107)->progress, 11);
}

// Starts from 100 and shows 100 again beside a new 10. The result must be 110; adding the old id a
// second time would give 210 and spoil the digits.
TEST_F(MemoryTest, AMemoryIsCountedOnceWhateverShowsItAgain) {
  Build(100);
  page->ShowMemoryCard(100, {});
  page->ShowMemoryCard(10, {});
  // Two viewers are up; closing both records each id once, and the old one not again.
  std::vector<Card_Memory_Qingpu_Mgr*> viewers = yl::FindObjectsOfType<Card_Memory_Qingpu_Mgr>();
  ASSERT_EQ(viewers.size(), 2u);
  for (auto* v : viewers) v->btn->Press();
  EXPECT_EQ(dm->GameData.memory, 110);
  // Record answers false when nothing was added, be it that the digit is already set or that the
  // id is not a power of ten.
  EXPECT_FALSE(UI_HandBook_Memory::Record(10, page));
  EXPECT_FALSE(UI_HandBook_Memory::Record(30, page)) << "not a memory id";
  EXPECT_EQ(dm->GameData.memory, 110);
}

TEST_F(MemoryTest, ScorePagesReportThroughTheirAchievementWithoutAHandbook) {
  Build(0);
  ASSERT_EQ(UI_Handbook_Achievement::Current(), nullptr);
  auto* card = On<Card_Qingpu>("q100");
  ASSERT_TRUE(card);
  card->OnSuccessGetEvent.Invoke(card);
  Seconds(0.2f);
  ASSERT_TRUE(Viewer());
  Viewer()->GetComponent<Card_Memory_Qingpu_Mgr>()->btn->Press();
  // The picture is 100.png, so the progress becomes 100, one of the four places in the target
  // 1111.
  EXPECT_EQ(Achievements::Progress(109), 100);
  EXPECT_EQ(dm->GameData.memory, 0) << "a score page is not a memory";
}

}  // namespace
