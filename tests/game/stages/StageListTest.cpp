/*
 * Checks what the stage list does when a player returns to it: where it scrolls, which lock opens,
 * whether the save is written and which buttons lead to a chapter. StageReturnPlan::Make is tried
 * alone on a table of numbers. The other tests load a scene built from JSON with a save record
 * inside, step frames, then read the buttons, the scroll target and the save file. Build has to
 * come first in each of them, because it sets the dm and mgr pointers that the checks and Locked
 * use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "game/flow/BtnStageItem.h"
#include "game/flow/StageSelectManager.h"
#include "game/save/GameDataManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Sizes the scene's lists and is passed to the plan, but the expected values in the plan's table
// are written out for five and must change with it.
constexpr int kButtons = 5;

// The stage scene without art: a list of five buttons over a save with the given two numbers.
class StageListTest : public GameTest {
 protected:
  // Returns void because the ASSERT macros need a function they can leave with a plain return.
  void Build(int unlockStage, int playingStage) {
    Write("data/templates/stages/stage_button.json", R"({"object": {"id": "b", "name": "StageButton",
      "components": [{"type": "RectTransform", "size": [300, 400]}, {"type": "Image"},
        {"type": "ButtonPlus", "useCustomClick": true}, {"type": "BtnStageItem", "btn": "b", "imgLock": "b/Lock"}],
      "children": [{"name": "Lock", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}})");
    nlohmann::json record = {{"unlockStage", unlockStage}, {"playingStage", playingStage}, {"memory", 0},
                             {"list_SPZWords", nlohmann::json::array()},
                             {"list_achievements", nlohmann::json::array()}};
    // A save file needs the full achievement list to read back.
    for (int id = 101; id <= 110; ++id)
      record["list_achievements"].push_back({{"ID", id}, {"targetValue", 1}, {"index", 0}, {"progress", 0}});
    nlohmann::json sps = nlohmann::json::array(), names = nlohmann::json::array();
    // Button i gets the scene name chapter(i + 1), so button 1 leads to "chapter2".
    for (int i = 0; i < kButtons; ++i) {
      sps.push_back(nlohmann::json::object());
      names.push_back("chapter" + std::to_string(i + 1));
    }
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager",
        "gameDataEncryptKey": "0123456789abcdef", "gameDataEncryptIV": "fedcba9876543210"}]},
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "list", "name": "List", "components": [{"type": "RectTransform", "size": [1200, 500]},
          {"type": "ScrollRect", "content": "list/Content", "vertical": false}, {"type": "ScrollViewSnap"}],
         "children": [{"name": "Content", "components": [{"type": "RectTransform"},
           {"type": "HorizontalLayoutGroup", "spacing": 40}, {"type": "ContentSizeFitter", "horizontalFit": 2}]}]}]},
      {"id": "mgr", "name": "StageSelect", "components": [{"type": "StageSelectManager", "scrollView": "list"}]}]})");
    // The indexes 0 and 2 follow the order of the top-level objects above, with the canvas between
    // them; moving an object there means changing them here.
    auto& g = scene["objects"][0]["components"][0];
    // Current data and new-game template get the same record, so both hold the two numbers under
    // test.
    g["GameData"] = record;
    g["NewGameData"] = record;
    auto& m = scene["objects"][2]["components"][0];
    m["stageSps"] = sps;
    m["sceneName"] = names;
    ASSERT_TRUE(LoadScene("stages", scene.dump()));
    dm = GameDataManager::Ins();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->SetID("yl123"));
    mgr = yl::FindObjectOfType<StageSelectManager>(true);
    ASSERT_TRUE(mgr);
  }
  // Needs the buttons to exist already; at() throws on a bad index instead of reading past the
  // list.
  bool Locked(int i) { return mgr->btnLevels.at(size_t(i))->isLocked; }
  GameDataManager* dm = nullptr;
  StageSelectManager* mgr = nullptr;
};

// Stages count from one and buttons from zero, so after chapter 3 (3, 3) the button to open is
// index 3, chapter 4. An unlock of -1 means nothing opens: the two numbers differ, or no button
// follows. Out-of-range stages are clamped: 37 gives 5 and -1 gives 0.
TEST(StageReturnPlanTest, NextChapterFromTheLastOneFinished) {
  struct Case {
    int unlockStage, playingStage;
    int jumpTo, scrollTo, unlock;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0},    // the tutorial done: the first chapter opens
      {3, 3, 3, 4, 3},    // chapter 3 done, chapter 4 still shut
      {5, 2, 2, 3, -1},   // replayed an old chapter: nothing to open
      {5, 5, 5, 5, -1},   // the last chapter of the list done: no button after it
      {0, -1, 0, 1, -1},  // never finished anything
      {20, 37, 5, 5, -1}, // a number from nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unlockStage << "/" << c.playingStage);
    StageReturnPlan p = StageReturnPlan::Make(c.unlockStage, c.playingStage, kButtons);
    EXPECT_EQ(p.jumpTo, c.jumpTo);
    EXPECT_EQ(p.scrollTo, c.scrollTo);
    EXPECT_EQ(p.unlock, c.unlock);
  }
}

TEST_F(StageListTest, FinishingTheTutorialUnlocksTheFirstChapterAndSaves) {
  Build(0, 0);
  Step();
  ASSERT_EQ(int(mgr->btnLevels.size()), kButtons);
  for (int i = 0; i < kButtons; ++i) EXPECT_TRUE(Locked(i)) << i;
  Step(10);
  EXPECT_EQ(dm->GameData.unlockStage, 1);
  // The number is raised and saved while the lock is still on screen; the save does not wait for
  // the animation.
  EXPECT_TRUE(yl::Files::Exists(dm->DataPath()));
  EXPECT_TRUE(Locked(0)) << "the lock stays until its animation ends";
  Step(3 * 60);
  EXPECT_FALSE(Locked(0));
  EXPECT_FALSE(mgr->btnLevels[0]->imgLock->gameObject()->activeSelf());
  EXPECT_TRUE(Locked(1));
  // Loading again makes the next check read the saved number, not the one left in memory.
  ASSERT_TRUE(dm->LoadData());
  EXPECT_EQ(dm->GameData.unlockStage, 1);
}

// With four chapters open and chapter 1 just played, the numbers differ, so no unlock and no save
// follow. Indexes 0 to 3 are open and 4 is locked.
TEST_F(StageListTest, ComingBackToAnOpenChapterWritesNothing) {
  Build(4, 1);
  Step(3 * 60);
  EXPECT_EQ(dm->GameData.unlockStage, 4);
  EXPECT_FALSE(yl::Files::Exists(dm->DataPath()));
  EXPECT_EQ(mgr->scrollView->TargetMoveIndex(), 1) << "still scrolls to the chapter after the one finished";
  EXPECT_FALSE(Locked(3));
  EXPECT_TRUE(Locked(4));
}

// After chapter 5 the next index would be 5, past the end of the list, so the scroll stays on the
// last button, index 4.
TEST_F(StageListTest, APlayingStageOutsideTheListUnlocksNothing) {
  Build(kButtons, kButtons);
  Step(3 * 60);
  EXPECT_EQ(dm->GameData.unlockStage, kButtons);
  EXPECT_FALSE(yl::Files::Exists(dm->DataPath()));
  EXPECT_EQ(mgr->scrollView->TargetMoveIndex(), kButtons - 1);
}

TEST_F(StageListTest, OnlyUnlockedButtonsLeaveAndOnlyForAChapterThatExists) {
  Build(2, 1);
  Step(10);
  int clicks = 0;
  mgr->btnLevels[3]->OnClick.Subscribe([&] { ++clicks; });
  // Raises the button's event directly, without a touch, so only the item's own lock check can
  // stop the click.
  mgr->btnLevels[3]->btn->OnCustomClick.InvokeWith({});
  EXPECT_EQ(clicks, 0) << "a locked chapter does not answer";
  EXPECT_FALSE(mgr->Leaving());

  // Chapter 1 has no scene in this build: the list stays.
  mgr->btnLevels[0]->btn->OnCustomClick.InvokeWith({});
  EXPECT_FALSE(mgr->Leaving());

  // Only now does button 1 have a scene to go to.
  Write("data/scenes/chapter2.json", R"({"objects": [{"name": "Chapter2Marker"}]})");
  mgr->btnLevels[1]->btn->OnCustomClick.InvokeWith({});
  EXPECT_TRUE(mgr->Leaving());
  mgr->btnLevels[0]->btn->OnCustomClick.InvokeWith({});  // a second tap while leaving
  // 132 frames, enough for the switch to finish; finding the marker shows the second tap did not
  // replace the first choice.
  Step(int(2.2f * 60));
  EXPECT_NE(yl::World::Get().Find("Chapter2Marker"), nullptr);
}

}  // namespace
