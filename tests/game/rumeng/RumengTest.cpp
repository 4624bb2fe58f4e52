#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Light2D.h"
#include "game/chapters/rumeng/RumengActors.h"
#include "game/chapters/rumeng/SceneManager_Rumeng.h"
#include "game/save/GameDataManager.h"
#include "game/world/AI_Base.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The dream chapter's script over stand-ins without art: the daylight, two suns, the stone, the
// bridge with its deck, the butterfly and the end zone, a save and an empty stage scene.
class RumengTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Write("data/scenes/00_4StageSelect.json", R"({"objects": [{"name": "StageSelect"}]})");
    nlohmann::json record = {{"unlockStage", 1}, {"playingStage", 0}, {"memory", 0},
                             {"list_SPZWords", nlohmann::json::array()},
                             {"list_achievements", nlohmann::json::array()}};
    for (int id = 101; id <= 110; ++id)
      record["list_achievements"].push_back({{"ID", id}, {"targetValue", id == 106 ? 20 : 1}, {"index", 0}, {"progress", 0}});
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager",
        "gameDataEncryptKey": "0123456789abcdef", "gameDataEncryptIV": "fedcba9876543210"}]},
      {"id": "light", "name": "Daylight", "components": [{"type": "Light2D", "lightType": "global", "intensity": 1}]},
      {"id": "yang", "name": "Yang", "components": [{"type": "Interactable_Object", "charStr": "阳"}]},
      {"id": "ri", "name": "Ri", "components": [{"type": "Interactable_Object", "charStr": "日"}]},
      {"id": "stone", "name": "Stone", "components": [{"type": "Interactable_DropObject", "dropStrs": ["破"]}]},
      {"id": "bridge", "name": "Bridge", "position": [11, -4.6, 0],
       "components": [{"type": "Interactable_DropObject", "dropStrs": ["坠"]}],
       "children": [{"name": "Deck"}]},
      {"id": "butterEnd", "name": "ButterEnd", "position": [8, 5, 0]},
      {"id": "butter", "name": "Butterfly", "position": [0, 1, 0], "components": [
        {"type": "AIRandomPosition", "insideRadius": 1, "outsideRadius": 2},
        {"type": "AI_Rumeng_Butter", "ai_RandomPos": "butter", "endPos": "butterEnd"}]},
      {"id": "end", "name": "End", "components": [{"type": "TriggerEvent"}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Rumeng", "stageIndex": 1,
        "openFadeDuartion": 0.1, "sunLight": "light", "ai_butter": "butter", "trigger_PlayerSuccess": "end",
        "inter_yang": "yang", "inter_Ri": "ri", "interDrop_Stone": "stone", "interDrop_zhuiqiao": "bridge"}]}]})");
    scene["objects"][0]["components"][0]["GameData"] = record;
    scene["objects"][0]["components"][0]["NewGameData"] = record;
    ASSERT_TRUE(LoadScene("01_Rumeng", scene.dump()));
    ASSERT_TRUE(GameDataManager::Ins());
    ASSERT_TRUE(GameDataManager::Ins()->SetID("yl123"));
    light = On<yl::Light2D>("Daylight");
    yang = On<Interactable_Object>("Yang");
    ri = On<Interactable_Object>("Ri");
    ASSERT_TRUE(light && yang && ri);
    Step(30);  // the opening is over
  }
  void Seconds(float s) { Step(int(s * 60 + 0.5f)); }
  yl::Light2D* light = nullptr;
  Interactable_Object *yang = nullptr, *ri = nullptr;
};

TEST_F(RumengTest, TheDaylightDimsWhileASunIsTakenAndEachChangeStartsFromWhereItIs) {
  yang->OnSuccessGetEvent.Invoke(yang);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, SceneManager_Rumeng::kDimIntensity, 1e-3);
  EXPECT_NEAR(light->color.g, SceneManager_Rumeng::kDimColor.g, 1e-3);
  // The second sun leaves it dimmed; putting one back brightens it fully.
  ri->OnSuccessGetEvent.Invoke(ri);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, SceneManager_Rumeng::kDimIntensity, 1e-3);
  yang->OnEndDragByUIEvent.Invoke(yang);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, 1, 1e-3);
  EXPECT_NEAR(light->color.r, 1, 1e-3);

  // Halfway down, a return turns back from there rather than jumping to either end.
  ri->OnSuccessGetEvent.Invoke(ri);
  Seconds(1);
  float mid = light->intensity;
  EXPECT_LT(mid, 0.99f);
  EXPECT_GT(mid, SceneManager_Rumeng::kDimIntensity + 0.01f);
  ri->OnEndDragByUIEvent.Invoke(ri);
  Step(1);
  EXPECT_NEAR(light->intensity, mid, 0.01f);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, 1, 1e-3);
}

TEST_F(RumengTest, TheButterflyWandersUntilTheBridgeFallsWhateverTheStoneDoes) {
  auto* wander = On<AIRandomPosition>("Butterfly");
  auto* stone = On<Interactable_DropObject>("Stone");
  auto* bridge = On<Interactable_DropObject>("Bridge");
  ASSERT_TRUE(wander && stone && bridge);
  EXPECT_TRUE(wander->isPlay);
  stone->OnSuccessDropEvent.Invoke(stone, "破");
  Seconds(1);
  EXPECT_TRUE(wander->isPlay);

  bridge->OnSuccessDropEvent.Invoke(bridge, "坠");
  Step(1);
  EXPECT_FALSE(wander->isPlay);
  yl::GameObject* deck = yl::World::Get().Find("Bridge/Deck", true);
  ASSERT_TRUE(deck);
  Seconds(0.9f);
  EXPECT_TRUE(deck->activeSelf());  // still shaking
  Seconds(0.2f);
  EXPECT_FALSE(deck->activeSelf());  // the deck gives way, the bridge goes down
  Seconds(4.6f);
  EXPECT_NEAR(bridge->transform()->position().y, -15, 1e-3);
  EXPECT_NEAR(On<yl::Transform>("Butterfly")->position().x, 8, 1e-3);
  // A second drop does not shake it again.
  bridge->OnSuccessDropEvent.Invoke(bridge, "坠");
  Seconds(1.2f);
  EXPECT_NEAR(bridge->transform()->position().y, -15, 1e-3);
}

TEST_F(RumengTest, EnteringTheEndZoneWhileTheBridgeFallsStillFinishesTheChapter) {
  auto* bridge = On<Interactable_DropObject>("Bridge");
  auto* end = On<TriggerEvent>("End");
  ASSERT_TRUE(bridge && end);
  bridge->OnSuccessDropEvent.Invoke(bridge, "坠");
  Seconds(0.5f);
  end->OnPlayerEnterEvent.Invoke(nullptr);
  end->OnPlayerEnterEvent.Invoke(nullptr);  // the hero's second collider: one ending only
  Seconds(0.7f);
  EXPECT_EQ(GameDataManager::Ins()->GameData.playingStage, 0);  // not before 0.8 s
  Seconds(0.2f);
  EXPECT_EQ(GameDataManager::Ins()->GameData.playingStage, 1);
  Seconds(2);
  EXPECT_NE(yl::World::Get().Find("StageSelect"), nullptr);
  EXPECT_EQ(yl::World::Get().Find("Chapter"), nullptr);
}

}  // namespace
