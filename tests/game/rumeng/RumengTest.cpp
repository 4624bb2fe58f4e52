#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/kit/ChapterStore.h"
#include "game/chapters/rumeng/RumengActors.h"
#include "game/chapters/rumeng/SceneManager_Rumeng.h"
#include "game/save/GameDataManager.h"
#include "game/world/AI_Base.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/core/GameFixture.h"

namespace {

using nlohmann::json;

// The chapter's own scene file: its reactions are scene data, so the test wires the stand-ins
// with what the file says.
json ChapterScene() {
  // The path is built from the YENLO_SOURCE_DIR macro, so the real content is read and not the
  // test's own data folder.
  std::ifstream f(std::string(YENLO_SOURCE_DIR) + "/content/scenes/01_Rumeng.json");
  return json::parse(f);
}
// Searches depth first, children before the next sibling, and returns the first match or null. The
// pointer leads into the json passed in, so that document must outlive it.
const json* FindObject(const json& objects, const std::string& id) {
  for (auto& o : objects) {
    if (o.value("id", "") == id) return &o;
    if (o.contains("children"))
      if (auto* c = FindObject(o["children"], id)) return c;
  }
  return nullptr;
}
// One component of an object of the chapter's file, without the dialogue lines it also starts.
json Wired(const json& scene, const std::string& id, const std::string& type) {
  const json* o = FindObject(scene["objects"], id);
  // A missing object gives the same empty result as a missing component; add() in SetUp turns both
  // into a test failure that names the id.
  if (!o) return json::object();
  for (auto& c : (*o)["components"])
    if (c["type"] == type) {
      // Erasing on a copy leaves the loaded chapter data untouched for later lookups.
      json out = c;
      out.erase("OnSuccessDrop");
      return out;
    }
  return json::object();
}

// The dream chapter over stand-ins without art: the daylight, two suns, the stone with its shards,
// the bridge with its deck, the butterfly and the end zone, a save and an empty stage scene.
class RumengTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The chapter's ending loads this scene, so it has to exist before a test finishes the
    // chapter.
    Write("data/scenes/00_4StageSelect.json", R"({"objects": [{"name": "StageSelect"}]})");
    json record = {{"unlockStage", 1}, {"playingStage", 0}, {"memory", 0},
                   {"list_SPZWords", json::array()}, {"list_achievements", json::array()}};
    // Ten achievements, 101 to 110, all without progress. Each has a target of 1 except 106, which
    // needs 20.
    for (int id = 101; id <= 110; ++id)
      record["list_achievements"].push_back({{"ID", id}, {"targetValue", id == 106 ? 20 : 1}, {"index", 0}, {"progress", 0}});
    json real = ChapterScene();
    json scene = json::parse(R"({"objects": [
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager",
        "gameDataEncryptKey": "0123456789abcdef", "gameDataEncryptIV": "fedcba9876543210"}]},
      {"id": "sunlight", "name": "Daylight", "components": [{"type": "Light2D", "lightType": "global", "intensity": 1}]},
      {"id": "yang", "name": "Yang"},
      {"id": "ri", "name": "Ri"},
      {"id": "stone", "name": "Stone", "position": [5, -2, 0]},
      {"id": "shards", "name": "Shards", "active": false, "position": [0, -3.3, 0.5], "children": [
        {"name": "A", "components": [{"type": "SpriteRenderer"}]}, {"name": "B", "components": [{"type": "SpriteRenderer"}]}]},
      {"id": "bridge", "name": "Bridge", "position": [11, -4.6, 0],
       "children": [{"id": "deck", "name": "Deck"}]},
      {"id": "butterEnd", "name": "ButterEnd", "position": [8, 5, 0]},
      {"id": "butter", "name": "Butterfly", "position": [0, 1, 0], "components": [
        {"type": "AIRandomPosition", "insideRadius": 1, "outsideRadius": 2},
        {"type": "AI_Rumeng_Butter", "ai_RandomPos": "butter", "endPos": "butterEnd"}]},
      {"id": "end", "name": "End", "components": [{"type": "TriggerEvent"}]},
      {"id": "store", "name": "ChapterStore", "components": [{"type": "ChapterStore"}]},
      {"id": "sceneTips", "name": "SceneTipHelper"},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Rumeng", "stageIndex": 1,
        "openFadeDuartion": 0.1, "sunLight": "sunlight", "ai_butter": "butter", "trigger_PlayerSuccess": "end"}]}]})");
    auto& objs = scene["objects"];
    // Index 0 relies on the GameDataManager object staying first in the list above. The live
    // record and the template start out equal.
    objs[0]["components"][0]["GameData"] = record;
    objs[0]["components"][0]["NewGameData"] = record;
    auto add = [&](const std::string& id, const std::string& type) {
      json c = Wired(real, id, type);
      ASSERT_FALSE(c.empty()) << id << " has no " << type << " in the chapter's scene";
      for (auto& o : objs)
        if (o.value("id", "") == id) o["components"].push_back(c);
    };
    for (auto& o : objs)
      if (!o.contains("components")) o["components"] = json::array();
    add("sunlight", "LightStates");
    add("yang", "Interactable_Object");
    add("ri", "Interactable_Object");
    add("stone", "Interactable_DropObject");
    add("shards", "Crumble");
    add("bridge", "Interactable_DropObject");
    add("sceneTips", "SceneTipHelper");
    // Loaded only after all the grafting, because the scene is handed over as text and later
    // changes to the json would not reach it.
    ASSERT_TRUE(LoadScene("01_Rumeng", scene.dump()));
    ASSERT_TRUE(GameDataManager::Ins());
    ASSERT_TRUE(GameDataManager::Ins()->SetID("yl123"));
    // Looked up by object name, not by the id used for wiring: the id sunlight belongs to the
    // object named Daylight.
    light = On<yl::Light2D>("Daylight");
    yang = On<Interactable_Object>("Yang");
    ri = On<Interactable_Object>("Ri");
    ASSERT_TRUE(light && yang && ri);
    Step(30);  // the opening is over
  }
  // A sun's long press succeeded / its glyph was put back into the sky.
  static void Take(Interactable_Object* sun) { sun->OnSuccessGet.Invoke(); }
  static void PutBack(Interactable_Object* sun) { sun->OnEndDragFromUI(); }
  // The dimmed intensity expected from the LightStates data in the chapter file; the two have to
  // change together.
  static constexpr float kDim = 0.83f;
  yl::Light2D* light = nullptr;
  Interactable_Object *yang = nullptr, *ri = nullptr;
};

// Light changes are read at two moments: after 2.1 s, when they have finished, and after 1 s, when
// they are still under way.
TEST_F(RumengTest, TheDaylightDimsWhileASunIsTakenAndEachChangeStartsFromWhereItIs) {
  Take(yang);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, kDim, 1e-3);
  // Colour channels run from 0 to 1, so 240 of 255 is about 0.941: the dimmed light is also
  // slightly tinted.
  EXPECT_NEAR(light->color.r, 240 / 255.f, 1e-3);
  EXPECT_NEAR(light->color.g, 246 / 255.f, 1e-3);
  EXPECT_NEAR(light->color.b, 245 / 255.f, 1e-3);
  // The second sun leaves it dimmed; putting one back brightens it fully.
  Take(ri);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, kDim, 1e-3);
  // Only one of the two suns returns, yet the light goes back to full: the suns taken are not
  // counted.
  PutBack(yang);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, 1, 1e-3);
  EXPECT_NEAR(light->color.r, 1, 1e-3);

  // Halfway down, a return turns back from there rather than jumping to either end.
  Take(ri);
  Seconds(1);
  float mid = light->intensity;
  // Together the two bounds keep mid between 0.84 and 0.99, so the return below really starts
  // partway.
  EXPECT_LT(mid, 0.99f);
  EXPECT_GT(mid, kDim + 0.01f);
  PutBack(ri);
  Step(1);
  // One frame after the return the light may have moved by at most 0.01; a jump to 1 or to 0.83
  // would fail.
  EXPECT_NEAR(light->intensity, mid, 0.01f);
  Seconds(2.1f);
  EXPECT_NEAR(light->intensity, 1, 1e-3);
}

TEST_F(RumengTest, TheStoneShattersWhereItCameToRestOnceAndTheShardsFadeAway) {
  auto* stone = On<Interactable_DropObject>("Stone");
  // The shards start inactive, and the second argument lets the search find them all the same.
  yl::GameObject* shards = yl::World::Get().Find("Shards", true);
  ASSERT_TRUE(stone && shards);
  // Moves the stone away from its starting point (5, -2), so the shards can only match by taking
  // its position at the moment of the drop.
  stone->transform()->SetPosition({6.5f, -2.4f, 0});  // rolled on after the opening
  stone->ForceSuccessDrop("破");
  Step(1);
  EXPECT_FALSE(stone->gameObject()->activeSelf());
  ASSERT_TRUE(shards->activeSelf());
  EXPECT_NEAR(shards->transform()->position().x, 6.5f, 1e-4);
  EXPECT_NEAR(shards->transform()->position().y, -2.4f, 1e-4);
  EXPECT_NEAR(shards->transform()->position().z, 0.5f, 1e-4) << "keeps its own depth";
  std::string shattered;
  // Reads the manager's field by name and as text, hence the comparison with the string "true".
  yl::QueryDeclaredField(*On<SceneManager_Rumeng>("Chapter"), "stoneShattered", shattered);
  EXPECT_EQ(shattered, "true");
  // At about 1.55 s the shards are fully transparent but still exist; half a second later, past
  // the 2 s mark, the object itself is gone.
  Seconds(1.55f);
  for (auto* sr : shards->GetComponentsInChildren<yl::SpriteRenderer>(true)) EXPECT_NEAR(sr->color.a, 0, 1e-3);
  EXPECT_NE(yl::World::Get().Find("Shards", true), nullptr);
  Seconds(0.5f);
  EXPECT_EQ(yl::World::Get().Find("Shards", true), nullptr) << "gone 2 s after the drop";
}

// The stone drops first to show that it leaves the butterfly alone. Only the bridge's drop ends
// the wandering and sends the butterfly to its end position.
TEST_F(RumengTest, TheButterflyWandersUntilTheBridgeFallsWhateverTheStoneDoes) {
  auto* wander = On<AIRandomPosition>("Butterfly");
  auto* stone = On<Interactable_DropObject>("Stone");
  auto* bridge = On<Interactable_DropObject>("Bridge");
  ASSERT_TRUE(wander && stone && bridge);
  EXPECT_TRUE(wander->enabled() && wander->isPlay);
  stone->ForceSuccessDrop("破");
  Seconds(1);
  EXPECT_TRUE(wander->isPlay);

  bridge->ForceSuccessDrop("坠");
  Step(1);
  EXPECT_FALSE(wander->isPlay);
  yl::GameObject* deck = yl::World::Get().Find("Bridge/Deck", true);
  ASSERT_TRUE(deck);
  // The two checks close in on the moment the deck disappears: still there at about 0.9 s, gone at
  // about 1.1 s.
  Seconds(0.9f);
  EXPECT_TRUE(deck->activeSelf());  // still shaking
  Seconds(0.2f);
  EXPECT_FALSE(deck->activeSelf());  // the deck gives way, the bridge goes down
  Seconds(4.6f);
  // By now about 5.7 s have passed since the drop, and the bridge has sunk from -4.6 to -15.
  EXPECT_NEAR(bridge->transform()->position().y, -15, 1e-3);
  EXPECT_NEAR(On<yl::Transform>("Butterfly")->position().x, 8, 1e-3);
  // A second drop does not shake it again.
  bridge->ForceSuccessDrop("坠");
  // Longer than the shake of about one second, so a restarted sequence would have had time to move
  // the bridge.
  Seconds(1.2f);
  EXPECT_NEAR(bridge->transform()->position().y, -15, 1e-3);
}

TEST_F(RumengTest, EnteringTheEndZoneWhileTheBridgeFallsStillFinishesTheChapter) {
  auto* bridge = On<Interactable_DropObject>("Bridge");
  auto* end = On<TriggerEvent>("End");
  ASSERT_TRUE(bridge && end);
  bridge->ForceSuccessDrop("坠");
  // Half a second in, the bridge is still shaking, so the ending overlaps its fall.
  Seconds(0.5f);
  end->OnPlayerEnterEvent.Invoke(nullptr);
  end->OnPlayerEnterEvent.Invoke(nullptr);  // the hero's second collider: one ending only
  // The checks stand at 0.7 s and 0.9 s after entering, either side of the 0.8 s at which the
  // stage is recorded.
  Seconds(0.7f);
  EXPECT_EQ(GameDataManager::Ins()->GameData.playingStage, 0);  // not before 0.8 s
  Seconds(0.2f);
  // Goes from the 0 in the test's record to 1, the stageIndex of the chapter's manager.
  EXPECT_EQ(GameDataManager::Ins()->GameData.playingStage, 1);
  Seconds(2);
  EXPECT_NE(yl::World::Get().Find("StageSelect"), nullptr);
  // The chapter's manager is gone as well, so the stage scene has replaced the chapter and was not
  // loaded beside it.
  EXPECT_EQ(yl::World::Get().Find("Chapter"), nullptr);
}

}  // namespace
