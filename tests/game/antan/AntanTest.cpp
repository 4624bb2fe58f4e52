/*
 * Plays the cave chapter in a small game world and checks what SceneManager_Antan does as its
 * story events arrive. SetUp builds a save record and a JSON scene whose parts refer to one
 * another by id, loads it and lets the opening run out, so a test begins with a hero who can move.
 * The tests fire events themselves, through ForceSuccessDrop, OnSuccessGetEvent or
 * OnPlayerEnterEvent, instead of walking and dragging, then let game time run with Step and
 * Seconds before looking at the result. Tests with a table of cases rebuild the whole fixture for
 * each case.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/antan/AntanActors.h"
#include "game/chapters/antan/SceneManager_Antan.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/TweenLift.h"
#include "game/save/GameDataManager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/core/GameFixture.h"

namespace {

using nlohmann::json;

// The cave chapter over stand-ins without art: the hero with his candle, the candle, the fire and
// its lamp, the big stone with two parts, three insects, the lever and its bridge, the moth and the
// lift with its zone; a save with the ten achievements and an empty stage scene.
class AntanTest : public GameTest {
 protected:
  // The singleton is cleared before the scene brings a new GameDataManager, and the stage
  // selection scene is written before a test can leave the chapter for it. Test bodies also call
  // SetUp by hand, so it has to build everything anew and rely on nothing left by an earlier call.
  void SetUp() override {
    GameTest::SetUp();
    GameDataManager::ResetSingleton();
    Write("data/scenes/00_4StageSelect.json", R"({"objects": [{"name": "StageSelect"}]})");
    // The save stands at stage 1, so the lift test can see the chapter write its own stageIndex,
    // 2, into playingStage.
    json record = {{"unlockStage", 2}, {"playingStage", 1}, {"memory", 0},
                   {"list_SPZWords", json::array()}, {"list_achievements", json::array()}};
    // All ten achievements start at progress 0; the target is 20 for ID 106 and 1 for the other
    // nine.
    for (int id = 101; id <= 110; ++id)
      record["list_achievements"].push_back({{"ID", id}, {"targetValue", id == 106 ? 20 : 1}, {"index", 0}, {"progress", 0}});
    // Builds an object that can be picked up. Its ch is the character a drop target lists in
    // dropStrs: 烛 for the hero, 火 for the lamp. Gravity is off both in the body and in
    // Interactable_Object, so the object stays where pos puts it until something moves it.
    auto holder = [](const char* name, const char* ch, json pos) {
      return json{{"name", name}, {"position", pos}, {"components", {
          {{"type", "SpriteRenderer"}, {"sortingLayer", "SceneGo"}},
          {{"type", "BoxCollider2D"}, {"size", {1, 1}}},
          {{"type", "Rigidbody2D"}, {"gravityScale", 0}},
          {{"type", "SpriteRendererGroup"}}, {{"type", "ColliderGroup"}},
          {{"type", "Interactable_Object"}, {"charStr", ch}, {"useRigidGravity", false}}}}};
    };
    // The heights fit together. The floor is centred at -5 and 2 high, so its top is at -4, just
    // under the hero's start at -3.99. The bridge turns about x 9, y -4.3; at angle 0 its ground
    // piece reaches from x 3 to 9 with its top at -4.3 + 0.1 + 0.2 = -4, level with the floor.
    // Moving one of these means moving the others.
    json scene = json::parse(R"({"objects": [
      {"id": "gdm", "name": "GameDataManager", "components": [{"type": "GameDataManager",
        "gameDataEncryptKey": "0123456789abcdef", "gameDataEncryptIV": "fedcba9876543210"}]},
      {"id": "floor", "name": "Floor", "layer": "Ground", "position": [0, -5, 0],
       "components": [{"type": "BoxCollider2D", "size": [60, 2]}]},
      {"id": "hero", "name": "Hero", "tag": "Player", "layer": "Player", "position": [-10, -3.99, 0], "components": [
        {"type": "Rigidbody2D", "fixedRotation": true},
        {"type": "CapsuleCollider2D", "size": [0.5, 1.3], "offset": [0, 0.68]},
        {"type": "PlayerCtrl"},
        {"type": "Interactable_DropObject", "dropStrs": ["烛"]}],
       "children": [{"name": "CarriedCandle", "active": false}]},
      {"id": "services", "name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "start1", "name": "Start1", "position": [-10, -4, 0]},
      {"id": "lamp", "name": "Lamp", "position": [11.4, 0.6, 0], "components": [
        {"type": "BoxCollider2D", "size": [1.5, 1.5], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["火"], "isDropEndHideGo": false}]},
      {"id": "stone", "name": "BigStone", "position": [0, -4, 0], "components": [
        {"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [3, 4], "offset": [0, 2]},
        {"type": "Interactable_DropObject", "dropStrs": ["碎"]}],
       "children": [
        {"name": "Part0", "position": [0, 1, 0], "components": [{"type": "SpriteRenderer"}, {"type": "Rigidbody2D", "simulated": false}]},
        {"name": "Part1", "position": [0, 2, 0], "components": [{"type": "SpriteRenderer"}, {"type": "Rigidbody2D", "simulated": false}]}]},
      {"id": "bridge", "name": "Bridge", "position": [9, -4.3, 0], "components": [
        {"type": "Animator", "defaultState": "out", "states": {
          "out": {"tracks": [{"path": "", "property": "rotation", "keys": [{"time": 0, "value": 80}]}]},
          "shiqiaoIN": {"duration": 2, "tracks": [{"path": "", "property": "rotation", "keys": [{"time": 0, "value": 80}, {"time": 2, "value": 0}]}]},
          "shiqiaoOUT": {"duration": 2, "tracks": [{"path": "", "property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 2, "value": 80}]}]}}}],
       "children": [{"id": "bridgeGround", "name": "BridgeGround", "layer": "Ground", "position": [-3, 0.1, 0],
                     "components": [{"type": "BoxCollider2D", "size": [6, 0.4]}, {"type": "RideCarrier"}]}]},
      {"id": "lever", "name": "Lever", "position": [2, -4, 0], "components": [
        {"type": "AI_Antan_Switch", "switch_trans": "handle", "bridgeAnimator": "bridge", "tipQiao": "tip", "isOpen": true}],
       "children": [{"id": "handle", "name": "LeverHandle", "components": [{"type": "BoxCollider2D", "size": [1, 2]}]}]},
      {"id": "tip", "name": "BridgeTip", "active": false},
      {"id": "mothAway", "name": "MothAway", "position": [24, 8, 0]},
      {"id": "moth", "name": "Moth", "position": [14, -1, 0], "components": [
        {"type": "AIRandomPosition", "insideRadius": 1, "outsideRadius": 2},
        {"type": "AI_Antan_Butter", "ai": "moth", "endPos": "mothAway"}]},
      {"id": "lift", "name": "Lift", "position": [16, -4.4, 0], "components": [
        {"type": "RideCarrier", "carryHero": false},
        {"type": "TweenLift", "stops": [{"name": "bottom"}, {"name": "top", "y": 9, "delay": 0.5, "duration": 3, "ease": "InSine"}],
         "route": ["top"]}],
       "children": [{"id": "liftZone", "name": "LiftZone", "position": [0, 1.9, 0], "components": [
         {"type": "BoxCollider2D", "size": [1.4, 3], "isTrigger": true}, {"type": "TriggerEvent", "dirTrigger": 0}]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Antan", "stageIndex": 2,
        "openFadeDuartion": 0.1, "triggerDianti": "liftZone", "inter_lazhu": "candle", "inter_fire": "fire",
        "interDrop_BigStore": "stone", "interDrop_player": "hero", "interDrop_fire": "lamp",
        "qiaoGround": "bridgeGround", "start1Pos": "start1", "butterAI_2": "moth",
        "inter_chongs": ["chong0", "chong1", "chong2"]}]}]})");
    auto& objs = scene["objects"];
    // Object 0 is the GameDataManager. It gets the same record as GameData and as NewGameData, so
    // the starting values do not depend on which of the two is used.
    objs[0]["components"][0]["GameData"] = record;
    objs[0]["components"][0]["NewGameData"] = record;
    json candle = holder("Candle", "烛", json::array({-8, -4, 0}));
    candle["id"] = "candle";
    json fire = holder("Fire", "火", json::array({-6, -4, 0}));
    fire["id"] = "fire";
    // The index counts the entries of the literal above: four objects come first, so the candle
    // lands at 4 and the fire at 5. The insects all go in at 6, each pushing back the one before,
    // which leaves them in the order 2, 1, 0. The chapter object refers to them by id, not by
    // place.
    objs.insert(objs.begin() + 4, candle);
    objs.insert(objs.begin() + 5, fire);
    for (int i = 0; i < 3; ++i) {
      json c = holder(("Insect" + std::to_string(i)).c_str(), "虫", json::array({-4.f + i, -1, 0}));
      c["id"] = "chong" + std::to_string(i);
      objs.insert(objs.begin() + 6, c);
    }
    ASSERT_TRUE(LoadScene("02_Antan", scene.dump()));
    ASSERT_TRUE(GameDataManager::Ins());
    // SetID has to follow LoadScene, because the GameDataManager it is called on is an object of
    // that scene.
    ASSERT_TRUE(GameDataManager::Ins()->SetID("yl123"));
    mgr = On<SceneManager_Antan>("Chapter");
    hero = On<PlayerCtrl>("Hero");
    ASSERT_TRUE(mgr && hero);
    Seconds(1);  // on the ground, walked in, the opening over
  }
  void TearDown() override {
    GameTest::TearDown();
    GameDataManager::ResetSingleton();
  }
  // Returns -1 for an ID missing from the save, which can't be mistaken for an achievement still
  // at 0.
  int Progress(int id) {
    for (auto& a : GameDataManager::Ins()->GameData.list_achievements)
      if (a.ID == id) return a.progress;
    return -1;
  }
  // Both pointers belong to the scene loaded by SetUp. After a chapter reload they must not be
  // used; look the objects up again, as the pool test does.
  SceneManager_Antan* mgr = nullptr;
  PlayerCtrl* hero = nullptr;
};

// Checks the state that the one second at the end of SetUp has to reach: opening over, control
// given back, and the hero within 0.2 of Start1 at x -10.
TEST_F(AntanTest, TheHeroWalksInAndGetsTheStickBack) {
  EXPECT_TRUE(mgr->isCutscenesEnd);
  EXPECT_FALSE(mgr->IsOpening());
  EXPECT_TRUE(hero->IsCanMove);
  EXPECT_NEAR(hero->transform()->position().x, -10, 0.2f);
}

// What is taken (+) and put back into the world (-), in order, and whether three were ever held.
TEST_F(AntanTest, ThreeInsectsHeldAtOnceEarnTheAchievement) {
  struct Case {
    const char* moves;
    bool unlocked;
  };
  // "++-++" holds 1, 2, 1, 2, 3 and so unlocks, while "++-+" picks up three times but never holds
  // more than 2. "+-+-+-" takes the same insect three times and ends at 0. Counting pickups
  // without subtracting the returns would wrongly pass the last two.
  const Case cases[] = {{"+++", true}, {"++-++", true}, {"++-+", false}, {"+-+-+-", false}};
  for (const Case& c : cases) {
    // Progress is kept in the save, so a case that unlocks would spoil the next one without a
    // fresh fixture.
    SetUp();
    std::vector<Interactable_Object*> insects{On<Interactable_Object>("Insect0"), On<Interactable_Object>("Insect1"),
                                              On<Interactable_Object>("Insect2")};
    std::vector<Interactable_Object*> held, loose = insects;
    for (const char* m = c.moves; *m; ++m) {
      if (*m == '+') {
        held.push_back(loose.back());
        loose.pop_back();
        // The event stands for a successful pickup and OnEndDragFromUI for letting go over the
        // world. Both lists work from the back, so the insect put down last is the next one taken.
        held.back()->OnSuccessGetEvent.Invoke(held.back());
      } else {
        loose.push_back(held.back());
        held.pop_back();
        loose.back()->OnEndDragFromUI();
      }
      Step(1);
    }
    EXPECT_EQ(mgr->chongCount, int(held.size())) << c.moves;
    EXPECT_EQ(Progress(SceneManager_Antan::kInsectAchievement), c.unlocked ? 1 : 0) << c.moves;
    TearDown();
  }
  // GoogleTest runs its own TearDown after the body, and the loop has already torn down its last
  // case, so a live fixture is set up for it.
  SetUp();
}

// Clicks at these gaps after the first: how many the lever takes. The first one counts at once,
// however early in the game it comes.
TEST_F(AntanTest, TheLeverTakesAClickOnlyWhenTheLastSwingHasHadItsTime) {
  struct Case {
    float gap;
    int taken;
  };
  // The shortest accepted gap lies above 2.4 s and at or below 2.5 s. A click after 2.4 s is
  // dropped and leaves the count at 1.
  const Case cases[] = {{2.0f, 1}, {2.4f, 1}, {2.5f, 2}};
  for (const Case& c : cases) {
    SetUp();
    auto* lever = On<AI_Antan_Switch>("Lever");
    auto* bridge = On<yl::Animator>("Bridge");
    ASSERT_TRUE(lever && bridge);
    // The lever starts with isOpen true, so the first click turns it to false, plays shiqiaoIN and
    // shows the tip. An accepted second click reverses all three.
    EXPECT_TRUE(lever->Click()) << "first click";
    EXPECT_FALSE(lever->isOpen);
    EXPECT_EQ(bridge->CurrentState(), "shiqiaoIN");
    EXPECT_TRUE(On<yl::Transform>("BridgeTip")->gameObject()->activeSelf());
    Seconds(c.gap);
    lever->Click();
    EXPECT_EQ(lever->acceptedClicks, c.taken) << c.gap;
    if (c.taken == 2) {
      EXPECT_TRUE(lever->isOpen);
      EXPECT_EQ(bridge->CurrentState(), "shiqiaoOUT");
      EXPECT_FALSE(On<yl::Transform>("BridgeTip")->gameObject()->activeSelf());
      // The handle needs time to swing before its angle is read: back to 0 after two accepted
      // clicks, still at kHandleAngle when the second was dropped.
      Seconds(1.05f);
      EXPECT_NEAR(On<yl::Transform>("LeverHandle")->localEulerAngles().z, 0, 1e-3);
    } else {
      Seconds(1.05f);
      EXPECT_NEAR(On<yl::Transform>("LeverHandle")->localEulerAngles().z, AI_Antan_Switch::kHandleAngle, 1e-3);
      EXPECT_FALSE(lever->isOpen);
    }
    TearDown();
  }
  SetUp();
  // With minus infinity as the time of the last click the gap is infinite, so a click 0.1 s into
  // the game passes whatever the waiting time is.
  EXPECT_TRUE(AI_Antan_Switch::Accepts(0.1f, -std::numeric_limits<float>::infinity()));
}

// Dragging moves the candle's sprite to the OverPlayer layer, and letting go must restore the
// layer it had in the scene, SceneGo. Giving it to the hero then swaps objects: the scene candle
// is hidden and the hero's inactive child CarriedCandle is switched on.
TEST_F(AntanTest, TheHeroCarriesTheCandleAndTheCandleIsDrawnOverHimWhileDragged) {
  auto* candle = On<Interactable_Object>("Candle");
  auto* sprite = On<yl::SpriteRenderer>("Candle");
  ASSERT_TRUE(candle && sprite);
  candle->OnDragFromUI({-9, -3, 0});
  EXPECT_EQ(sprite->sortingLayerName, "OverPlayer");
  candle->OnEndDragFromUI();
  EXPECT_EQ(sprite->sortingLayerName, "SceneGo");
  // The speed is read before the drop, since the drop itself cuts it to 0.8 of this value.
  float walk = hero->moveSpeed;
  On<Interactable_DropObject>("Hero")->ForceSuccessDrop("烛");
  Step(1);
  EXPECT_TRUE(hero->IsGetCandel());
  EXPECT_NEAR(hero->moveSpeed, walk * 0.8f, 1e-4);
  EXPECT_TRUE(yl::World::Get().Find("Hero/CarriedCandle", true)->activeSelf());
  EXPECT_FALSE(candle->gameObject()->activeSelf());
}

// The drop acts in two stages. The collider goes off and the parts begin to be simulated within a
// frame, while the stone itself stays in the world until its delay has passed.
TEST_F(AntanTest, TheStoneLetsThroughFadesItsPartsFallAndItIsGone) {
  auto* stone = On<Interactable_DropObject>("BigStone");
  auto* part = On<yl::Rigidbody2D>("BigStone/Part0");
  ASSERT_TRUE(stone && part);
  stone->ForceSuccessDrop("碎");
  Step(1);
  EXPECT_FALSE(stone->Collider2d()->enabled());
  EXPECT_TRUE(part->simulated());
  Seconds(0.5f);
  EXPECT_LT(part->transform()->position().y, -3 + 1 - 0.1f) << "the parts fall";
  // This second drop comes about 0.5 s after the first. If it restarted the 1.5 s delay, the stone
  // would last until about 2 s and still be there at the check near 1.57 s.
  stone->ForceSuccessDrop("碎");  // once only
  Seconds(1.05f);
  EXPECT_EQ(yl::World::Get().Find("BigStone", true), nullptr) << "gone 1.5 s after the drop";
}

// The lamp's collider is off while the fire sits in it and comes back on when the fire is picked
// up, so the lamp can take a fire again.
TEST_F(AntanTest, TheFireGoesIntoTheLampAndTheLampOpensAgainWhenTheFireIsTaken) {
  auto* fire = On<Interactable_Object>("Fire");
  auto* lamp = On<Interactable_DropObject>("Lamp");
  ASSERT_TRUE(fire && lamp);
  // A flame made in the strip while the fire itself is in it too: the one fire still goes up.
  fire->Hide(0);
  Step(1);
  lamp->ForceSuccessDrop("火");
  Seconds(0.2f);
  EXPECT_FALSE(lamp->Collider2d()->enabled());
  EXPECT_TRUE(fire->IsActive && fire->gameObject()->activeSelf());
  EXPECT_TRUE(fire->CanInteractable);
  EXPECT_NEAR(fire->transform()->position().x, SceneManager_Antan::kFirePlace.x, 1e-3);
  EXPECT_NEAR(fire->transform()->position().y, SceneManager_Antan::kFirePlace.y, 1e-3);
  EXPECT_NEAR(fire->Rigidbody2d->gravityScale(), 0, 1e-6);
  // A full second would show a fire that had started to fall from kFirePlace.
  Seconds(1);
  EXPECT_NEAR(fire->transform()->position().y, SceneManager_Antan::kFirePlace.y, 1e-3) << "it stays up";
  fire->OnSuccessGetEvent.Invoke(fire);
  EXPECT_TRUE(lamp->Collider2d()->enabled());
}

TEST_F(AntanTest, TheLiftCarriesTheHeroUpOnceAndTheChapterEnds) {
  auto* zone = On<TriggerEvent>("Lift/LiftZone");
  auto* lift = On<yl::Transform>("Lift");
  auto* bridge = On<RideCarrier>("Bridge/BridgeGround");
  auto* body = On<yl::Rigidbody2D>("Hero");
  ASSERT_TRUE(zone && lift && bridge && body);
  zone->OnPlayerEnterEvent.Invoke(nullptr);
  // The ride must start once however many enter events arrive, because a second start would begin
  // the wait again.
  zone->OnPlayerEnterEvent.Invoke(nullptr);  // a second collider of the hero: one ride
  Step(1);
  EXPECT_FALSE(hero->IsCanMove);
  EXPECT_FALSE(body->simulated());
  EXPECT_FALSE(bridge->enabled()) << "no more bridge riding";
  EXPECT_TRUE(On<RideCarrier>("Lift")->IsRiding(hero->gameObject()));
  EXPECT_TRUE(On<AI_Antan_Butter>("Moth")->Flown());
  // The top stop has a delay of 0.5 s and a duration of 3 s. With the one frame before it, this
  // wait ends at about 0.47 s, just before the lift moves; the next 3.1 s end at about 3.57 s,
  // just after it arrives.
  Seconds(0.45f);
  EXPECT_NEAR(lift->position().y, -4.4f, 1e-3) << "still waiting";
  // The hero's rise is compared, not his height, as the test never walks him to the lift. From
  // -4.4 to 9 makes 13.4.
  float heroY = hero->transform()->position().y;
  Seconds(3.1f);
  EXPECT_NEAR(lift->localPosition().y, 9, 1e-3);
  EXPECT_NEAR(hero->transform()->position().y - heroY, 9 + 4.4f, 0.05f) << "the hero went up with it";
  EXPECT_TRUE(mgr->IsQuitting());
  EXPECT_EQ(GameDataManager::Ins()->GameData.playingStage, 2) << "recorded as the chapter leaves";
  Seconds(2);
  EXPECT_NE(yl::World::Get().Find("StageSelect"), nullptr);
}

TEST_F(AntanTest, FallingIntoThePoolRestartsTheChapterButNotDuringTheLiftRide) {
  int loads = 0;
  // Subscribed after SetUp, so the first load of the chapter is not counted and loads shows
  // reloads alone.
  int sub = yl::World::Get().sceneLoaded.Subscribe([&](const std::string& n) { loads += n == "02_Antan"; });
  mgr->RestartByZone(nullptr);
  EXPECT_TRUE(mgr->IsQuitting());
  Seconds(1.6f);
  EXPECT_EQ(loads, 1);
  // The reload has replaced the scene, so mgr is no longer valid and the new chapter object is
  // looked up.
  auto* again = On<SceneManager_Antan>("Chapter");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->chongCount, 0);
  Seconds(1);
  On<TriggerEvent>("Lift/LiftZone")->OnPlayerEnterEvent.Invoke(nullptr);
  again->RestartByZone(nullptr);
  // The same wait that was long enough for the first restart, yet shorter than the 3.5 s of the
  // ride, so the lift is still on its way when the count is checked.
  Seconds(1.6f);
  EXPECT_EQ(loads, 1) << "the ride goes on";
  // The handler holds a reference to the local loads, so it must be gone before the test returns.
  yl::World::Get().sceneLoaded.Unsubscribe(sub);
}

}  // namespace
