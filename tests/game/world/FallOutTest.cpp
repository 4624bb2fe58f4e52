#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerToReborn.h"
#include "tests/game/world/WorldFixture.h"

namespace {

// A level with no floor above a fall-out zone: the hero, a crate and a ghost the zone lets
// through start inside it; a save whose achievement 105 has the given state.
class FallOut : public WorldFixture {
 protected:
  void Build(bool ignoreHero, int progress105, bool unlocked105) {
    Write("data/puppets/p.json", kPuppet);
    nlohmann::json record = {{"unlockStage", 1}, {"playingStage", 0}, {"memory", 0},
                             {"list_SPZWords", nlohmann::json::array()}, {"list_achievements", nlohmann::json::array()}};
    for (int id = 101; id <= 110; ++id)
      record["list_achievements"].push_back({{"ID", id}, {"targetValue", id == 105 ? 3 : 1},
                                             {"index", id == 105 && unlocked105 ? 1 : 0},
                                             {"progress", id == 105 ? progress105 : 0}});
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager",
        "gameDataEncryptKey": "0123456789abcdef", "gameDataEncryptIV": "fedcba9876543210"}]},
      {"id": "back", "name": "Back", "position": [3, -2, 0]},
      {"name": "FallZone", "position": [0, -10, 0], "components": [{"type": "BoxCollider2D", "size": [100, 4], "isTrigger": true},
        {"type": "TriggerToReborn", "backPos": "back", "ignoreGos": ["ghost"]}]},
      {"name": "Hero", "layer": "Player", "position": [0, -9.5, 0], "rotation": [0, 0, 30], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "Rigidbody2D", "fixedRotation": true}, {"type": "BoxCollider2D", "size": [0.5, 1]},
        {"type": "PlayerCtrl", "rolename": "hero"}]},
      {"name": "Crate", "position": [-5, -7, 0], "rotation": [0, 0, 30], "components": [
        {"type": "Rigidbody2D", "fixedRotation": true}, {"type": "BoxCollider2D", "size": [1, 1]}]},
      {"id": "ghost", "name": "Ghost", "position": [5, -9.5, 0], "components": [
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 1]}]}]})");
    scene["objects"][0]["components"][0]["GameData"] = record;
    scene["objects"][0]["components"][0]["NewGameData"] = record;
    scene["objects"][2]["components"][1]["isIgnorePlayerAchienement"] = ignoreHero;
    Load(scene.dump());
    ASSERT_TRUE(GameDataManager::Ins()->SetID("yl123"));
  }
  // Frames with their physics steps (the tests have no physics system of their own).
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      yl::Physics2D::Simulate(0.02f);
      Step();
    }
  }
  yl::Vec3 Pos(const char* name) { return yl::World::Get().Find(name)->transform()->position(); }
};

TEST_F(FallOut, EverythingComesBackAboveTheReturnPointAndOnlyTheHerosFallsCount) {
  struct Case {
    const char* what;
    bool ignoreHero;
    int progress;
    bool unlocked;
    int after;            // progress after the first fall
    const char* logLine;  // the count's log line, if any
  };
  const Case cases[] = {
      {"a first fall", false, 0, false, 1, "[玩家掉落成就]:1"},
      {"the fall that reaches the target", false, 2, false, 3, "[玩家掉落成就]:3"},
      {"the zone ignores the hero's falls", true, 0, false, 0, nullptr},
      {"already unlocked", false, 3, true, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Build(c.ignoreHero, c.progress, c.unlocked);
    LogCapture log;
    Run(3);
    // Put back at x of the return point, height 8; the hero upright, the crate as it was turned.
    EXPECT_NEAR(Pos("Hero").x, 3, 1e-3);
    EXPECT_GT(Pos("Hero").y, 7.5f);
    EXPECT_NEAR(yl::World::Get().Find("Hero")->transform()->localEulerAngles().z, 0, 1e-3);
    // The crate, above the zone, falls in later, away from the hero.
    for (int i = 0; i < 60 && Pos("Crate").x < 0; ++i) Run(1);
    EXPECT_NEAR(Pos("Crate").x, 3, 1e-3);
    EXPECT_GT(Pos("Crate").y, 7.5f);
    EXPECT_NEAR(yl::World::Get().Find("Crate")->transform()->localEulerAngles().z, 30, 1e-3);
    EXPECT_NEAR(Pos("Ghost").y, -9.5f, 1e-3) << "let through";
    EXPECT_EQ(Achievements::Progress(TriggerToReborn::kFallAchievement), c.after);
    EXPECT_EQ(Achievements::IsUnlock(TriggerToReborn::kFallAchievement), c.after == 3);
    if (c.logLine) EXPECT_TRUE(log.Has(yl::LogType::Log, c.logLine));
    for (auto& line : log.Of(yl::LogType::Log))
      if (!c.logLine) EXPECT_EQ(line.find("[玩家掉落成就]"), std::string::npos) << line;
    for (auto& e : log.Of(yl::LogType::Error)) EXPECT_EQ(e.find("成就"), std::string::npos) << e;
  }
}

TEST_F(FallOut, EachFallIsOneStep) {
  Build(false, 0, false);
  // Three seconds of falling from 8 bring everything back into the zone once more.
  for (int i = 0; i < 60 * 4 && Achievements::Progress(TriggerToReborn::kFallAchievement) < 2; ++i) Run(1);
  EXPECT_EQ(Achievements::Progress(TriggerToReborn::kFallAchievement), 2);
  EXPECT_NEAR(Pos("Hero").x, 3, 1e-3) << "the second fall comes back to the same place";
}

}  // namespace
