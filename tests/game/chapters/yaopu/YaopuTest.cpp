/*
 * Checks the Yaopu chapter in two layers: its plain rules, called directly with tables of cases,
 * and its scene script, run in a small shop built from JSON. Each scene test calls LoadShop
 * itself, which resets the save singleton, loads the scene, picks a save and sets the thief's
 * achievement progress before time runs on. Events and drops are then raised by hand, and the
 * clock is moved to points just before or after each effect is due. The fixture's pointers are
 * renewed by each LoadShop, so locals fetched before a reload must not be used after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/chapters/yaopu/SceneManager_Yaopu.h"
#include "game/chapters/yaopu/YaopuActors.h"
#include "game/chapters/yaopu/YaopuRules.h"
#include "game/fx/RendererGroups.h"
#include "game/handbook/AchievementRules.h"
#include "game/save/GameDataManager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

TEST(YaopuRules, TheThiefNeverPicksTheSpotHeJustLeftButReachesEveryOther) {
  struct Case {
    const char* what;
    int count, last;
    std::set<int> reachable;
  } cases[] = {
      {"first appearance: any spot", 3, -1, {0, 1, 2}},
      {"left the first", 3, 0, {1, 2}},
      {"left the middle", 3, 1, {0, 2}},
      {"left the last", 3, 2, {0, 1}},
      {"a single spot is all there is", 1, 0, {0}},
      {"a last index out of range is no spot", 2, 5, {0, 1}},
  };
  // Sweeps the roll from 0 to about 1 and collects each index returned. Comparing whole sets works
  // both ways: a spot that is never reached fails, and so does a repeated or out of range one.
  // With count 3 and last 1 the set must be exactly {0, 2}.
  for (const auto& c : cases) {
    std::set<int> seen;
    for (float roll = 0; roll <= 1.0f; roll += 0.01f) seen.insert(yaopu::PickSpot(c.count, c.last, roll));
    EXPECT_EQ(seen, c.reachable) << c.what;
  }
  EXPECT_EQ(yaopu::PickSpot(0, -1, 0.5f), -1) << "no spots";
}

TEST(YaopuRules, AStationCountsTwoOfItsCharactersWhicheverComeAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<std::string> drops;
    int counted;
    bool complete;
  } cases[] = {
      {"its two, in order", {"黄", "姜"}, 2, true},
      {"its two, the other way round", {"姜", "黄"}, 2, true},
      {"one of them twice", {"黄", "黄"}, 1, false},
      {"a character it has no sprite for", {"草", "黄"}, 1, false},
      {"more after the package is made", {"黄", "姜", "黄"}, 2, true},
  };
  for (const auto& c : cases) {
    // A fresh tally per case, with two accepted characters and nothing dropped so far. It counts
    // distinct accepted characters: offering 黄 twice leaves the count at 1, and 草 is not on the
    // list, so it adds nothing.
    yaopu::StationTally t{{"黄", "姜"}, {}};
    for (const auto& d : c.drops) t.Offer(d);
    EXPECT_EQ(t.Count(), c.counted) << c.what;
    EXPECT_EQ(t.Complete(), c.complete) << c.what;
  }
}

constexpr const char* kKey = "y4opu-save-key!!";
constexpr const char* kIV = "y4opu-save-iv!!!";

// The shop over small stand-ins: the player's save, a hero, three scales with the sprites of
// their two characters, the assistant, the vat with its yellow, the post, rope and horse, the
// thief with three corners, the way on (off) and the scene script.
class YaopuTest : public KitTest {
 protected:
  // Preferences are opened in the test's own directory, which needs the base SetUp first, and are
  // emptied so that no earlier progress is read back.
  void SetUp() override {
    KitTest::SetUp();
    GameDataManager::ResetSingleton();
    yl::Prefs::Open((dir / "save").string());
    yl::Prefs::DeleteAll();
  }
  void TearDown() override {
    yl::Prefs::DeleteAll();
    KitTest::TearDown();
    GameDataManager::ResetSingleton();
  }
  // Builds one scale with its two character sprites and its package. The drop target accepts 草
  // besides a and b, but there are sprites only for a and b, so on S1 a dropped 草 gets through the
  // target and still must not count. The sprites are named by their character, which gives paths
  // such as S1/姜.
  static std::string Scale(const std::string& name, float x, const char* a, const char* b) {
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 2, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": [")" + a + R"(", ")" + b + R"(", "草"]},
        {"type": "AI_Yaopu_Cheng", "srcheng": ")" + name + R"(", "inter_drop": ")" + name + R"(",
         "charSRs": [")" + name + "A" + R"(", ")" + name + "B" + R"("], "packageYao": ")" + name + R"(Pack", "player": "hero"}],
       "children": [{"id": ")" + name + "A" + R"(", "name": ")" + a + R"(", "components": [{"type": "SpriteRenderer"}]},
                    {"id": ")" + name + "B" + R"(", "name": ")" + b + R"(", "components": [{"type": "SpriteRenderer"}]},
                    {"id": ")" + name + R"(Pack", "name": "Pack", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]})";
  }
  // Can be called several times in one test. The singleton is reset first, because the scene being
  // loaded carries a GameDataManager of its own.
  void LoadShop(int thiefProgress = 0) {
    GameDataManager::ResetSingleton();
    Load(std::string(R"({"objects": [
      {"name": "Data", "components": [{"type": "GameDataManager", "gameDataEncryptKey": ")") + kKey +
         R"(", "gameDataEncryptIV": ")" + kIV + R"("}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      )" + Scale("S1", 4, "黄", "姜") + "," + Scale("S2", 6, "媚", "枣") + "," + Scale("S3", 8, "跳", "草") + R"(,
      {"id": "clerk", "name": "Clerk", "components": [{"type": "NPC_Yaopu_Diaoxiao2", "rolename": "Dian2"}]},
      {"id": "movePos", "name": "BeforeCounter", "position": [5, 0, 0]},
      {"id": "way", "name": "WayOn", "active": false},
      {"id": "vat", "name": "Vat", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, {"type": "Interactable_DropObject", "dropStrs": ["土"]}]},
      {"id": "huang", "name": "Yellow", "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "黄", "MustOnGround": false}]},
      {"id": "rope", "name": "Rope", "components": [{"type": "SpriteRenderer"}, {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "Interactable_Object", "charStr": "绳", "MustOnGround": false}]},
      {"id": "post", "name": "Post", "components": [{"type": "Interactable_Object", "charStr": "桩", "MustOnGround": false}]},
      {"id": "horse", "name": "Horse", "position": [10, 0, 0], "components": [
        {"type": "AI_Yaopu_Ma", "transpos": ["w1", "w2"]}]},
      {"id": "w1", "name": "WayOne", "position": [15, 0, 0]},
      {"id": "w2", "name": "WayTwo", "position": [29, 0, 0]},
      {"id": "c0", "name": "Corner0", "position": [0, 3, 0]},
      {"id": "c1", "name": "Corner1", "position": [3, 3, 0]},
      {"id": "c2", "name": "Corner2", "position": [6, 3, 0]},
      {"id": "thief", "name": "Thief", "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "AI_Yaopu_Daoze", "posData": [{"pos": "c0", "sortingLayer": "Background", "orderinLayer": 1},
          {"pos": "c1", "sortingLayer": "SceneGo", "orderinLayer": 2}, {"pos": "c2", "sortingLayer": "SceneGo", "orderinLayer": 3}]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Yaopu", "stageIndex": 10,
        "openFadeDuartion": 0.1, "npc_diaoxiao2": "clerk", "ai_chengs": ["S1", "S2", "S3"], "goDialog3": "way",
        "playerMovePos": "movePos", "inter_Drop_shuigang": "vat", "inter_yellowColor": "huang",
        "inter_muzhuang": "post", "inter_shengzi": "rope", "ai_ma": "horse"}]},
      {"id": "hero", )" + HeroJson(-2, 0).substr(1) + R"(]})");
    auto* dm = On<GameDataManager>("Data");
    ASSERT_TRUE(dm && dm->SetID("yaopu"));
    // Replaces the whole achievement list with the thief's entry, whose last value is his
    // progress: 0 leaves him to be caught, 1 means he already was. It is in place before the wait
    // below lets the scene run on.
    dm->GameData.list_achievements = {{yaopu::kThiefAchievement, 1, 0, thiefProgress}};
    mgr = On<SceneManager_Yaopu>("Chapter");
    clerk = On<NPC_Yaopu_Diaoxiao2>("Clerk");
    hero = TakeHero();
    ASSERT_TRUE(mgr && clerk && hero);
    Seconds(0.5f);
  }
  AI_Yaopu_Cheng* Station(const char* n) { return On<AI_Yaopu_Cheng>(n); }
  void Drop(const char* station, const std::string& ch) {
    On<Interactable_DropObject>(station)->ForceSuccessDrop(ch);
    Seconds(0.1f);
  }
  // Finds switched-off objects too, and answers false for a path that does not exist. A false
  // result therefore covers off, destroyed and misspelled alike, so check the path when expecting
  // false.
  bool Active(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    return go && go->activeSelf();
  }
  SceneManager_Yaopu* mgr = nullptr;
  NPC_Yaopu_Diaoxiao2* clerk = nullptr;
  PlayerCtrl* hero = nullptr;
};

TEST_F(YaopuTest, TheScalesOpenAtTheAssistantsWordAndTheThirdPackageSendsTheHeroToTheCounter) {
  LoadShop();
  auto* s1 = Station("S1");
  ASSERT_TRUE(s1);
  EXPECT_FALSE(s1->isShow);
  EXPECT_FALSE(On<Interactable_DropObject>("S1")->Collider2d()->enabled()) << "nothing can be dropped on it yet";
  clerk->OnEndItemTalk("Dian2_NoYao", 11002004);
  Seconds(0.6f);
  for (const char* n : {"S1", "S2", "S3"}) {
    EXPECT_TRUE(Station(n)->isShow) << n;
    EXPECT_TRUE(On<Interactable_DropObject>(n)->Collider2d()->enabled()) << n;
  }
  EXPECT_NEAR(On<yl::SpriteRenderer>("S1")->color.a, 1, 1e-3) << "the scale faded in";

  // The target accepts this character, but the scale has no sprite for it, so the count stays 0.
  // The two real ones then come in reverse order, to show that order does not matter.
  Drop("S1", "草");
  EXPECT_EQ(s1->charCount, 0) << "no sprite for it on this scale";
  Drop("S1", "姜");
  Seconds(0.4f);
  EXPECT_EQ(s1->charCount, 1);
  EXPECT_NEAR(On<yl::SpriteRenderer>("S1/姜")->color.a, 1, 1e-3);
  Drop("S1", "黄");
  Seconds(1);
  EXPECT_TRUE(s1->Packed());
  EXPECT_NEAR(On<SpriteRendererGroup>("S1/Pack")->color.a, 1, 1e-3) << "the package made";
  EXPECT_FALSE(On<Interactable_DropObject>("S1")->Collider2d()->enabled());
  Drop("S2", "媚");
  Drop("S2", "枣");
  Seconds(1);
  EXPECT_EQ(mgr->count, 2);
  EXPECT_FALSE(Active("WayOn")) << "two packages are not all three";
  EXPECT_NEAR(hero->transform()->position().x, -2, 0.05f);

  // 草 does count here, because it is one of this scale's own two characters; the third package is
  // what sends the hero off.
  Drop("S3", "跳");
  Drop("S3", "草");
  Seconds(1);
  EXPECT_EQ(mgr->count, 3);
  // Time for the hero to walk 7 units, from x -2 to the counter at 5.
  Seconds(3);
  EXPECT_NEAR(hero->transform()->position().x, 5, 0.3f) << "sent to the counter";
  EXPECT_TRUE(Active("WayOn"));

  clerk->OnEndItemTalk("", NPC_Yaopu_Diaoxiao2::kAllYaoDialogue);
  Seconds(1);
  for (const char* n : {"S1", "S2", "S3"}) EXPECT_FALSE(Active(n)) << n << " flew to the hero";
}

TEST_F(YaopuTest, TheVatTurnsYellowBeforeItsYellowCanBeTakenAndTheRopeOrPostSetsTheHorseRunning) {
  LoadShop();
  auto* huang = On<Interactable_Object>("Yellow");
  auto* box = On<yl::BoxCollider2D>("Yellow");
  // The yellow's collider stays off until the vat has finished turning, which is looked at 1
  // second after the drop, too early, and again at 2.2 seconds, when it is done.
  EXPECT_FALSE(box->enabled());
  On<Interactable_DropObject>("Vat")->ForceSuccessDrop("土");
  Seconds(1);
  EXPECT_FALSE(box->enabled()) << "still turning";
  Seconds(1.2f);
  EXPECT_TRUE(box->enabled());
  yl::Color c = On<SpriteRendererGroup>("Vat")->color;
  // Blue alone is compared, as it is the channel that tells the yellow from clear water, where it
  // is back at 1.
  EXPECT_NEAR(c.b, SceneManager_Yaopu::kYellow.b, 1e-3);
  huang->OnSuccessGetEvent.Invoke(huang);
  Seconds(0.9f);
  EXPECT_NEAR(On<SpriteRendererGroup>("Vat")->color.b, 1, 1e-3) << "clear water again";

  struct Case {
    const char* take;
    float ropeGravity;
  } cases[] = {{"Post", 1}, {"Rope", 0}};
  for (const auto& k : cases) {
    // Each way of starting the horse needs a new shop, since the horse is gone at the end of a
    // round. Taking the post lets the rope fall, with gravity 1; taking the rope itself leaves its
    // gravity at 0.
    LoadShop();
    auto* o = On<Interactable_Object>(k.take);
    o->OnSuccessGetEvent.Invoke(o);
    Step(1);
    auto* horse = On<AI_Yaopu_Ma>("Horse");
    EXPECT_TRUE(horse->isrunaway) << k.take;
    EXPECT_FLOAT_EQ(On<yl::Rigidbody2D>("Rope")->gravityScale(), k.ropeGravity) << k.take;
    // 5 units at 5 a second, then 14 at 7: three seconds in all.
    Seconds(1.5f);
    // After 1.5 seconds the first 5 units took 1 second and the other half second at 7 gives 3.5,
    // so the horse is near 18.5.
    EXPECT_NEAR(horse->transform()->position().x, 15 + 0.5f * 7, 0.3f) << k.take;
    Seconds(1.6f);
    EXPECT_FALSE(Active("Horse")) << k.take;
  }
}

TEST_F(YaopuTest, TheThiefHidesAndPeeksNeverTwiceInOneCornerPausesWhilePressedAndOnceCaughtIsGone) {
  LoadShop();
  auto* thief = On<AI_Yaopu_Daoze>("Thief");
  ASSERT_TRUE(thief);
  EXPECT_FALSE(thief->Visible());
  std::vector<int> spots;
  // Watches 5400 single steps and notes the corner each time the appearance count grows. Stepping
  // one at a time keeps an appearance from being missed, and at least six are required below so
  // that comparing neighbours means something.
  for (int f = 0; f < 60 * 90; ++f) {
    Step(1);
    if (thief->Appearances() > int(spots.size())) spots.push_back(thief->lastRandomIndex);
  }
  ASSERT_GE(spots.size(), 6u);
  for (size_t i = 1; i < spots.size(); ++i) EXPECT_NE(spots[i], spots[i - 1]) << "appearance " << i;

  // Wait for him, press him: he stays out as long as the finger is down.
  while (!thief->Visible()) Step(1);
  yl::PointerEventData e;
  thief->OnPointerDown(e);
  // The hiding timer is paused while he is pressed, so he is still out after 3 seconds; releasing
  // him has to let the same timer run on.
  Seconds(3);
  EXPECT_TRUE(thief->Visible()) << "held where he is";
  EXPECT_TRUE(thief->timer2->IsPaused());
  thief->OnPointerUp(e);
  EXPECT_FALSE(thief->timer2->IsPaused());

  while (!thief->Visible()) Step(1);
  thief->OnSuccessGetEvent.Invoke(thief);
  Seconds(0.3f);
  EXPECT_TRUE(thief->isGet);
  EXPECT_EQ(AchievementRules::Find(GameDataManager::Ins()->GameData, yaopu::kThiefAchievement)->progress, 1);
  // The count is taken after the catch and must not change in the next 20 seconds, which catches
  // even a brief return between checks.
  int seen = thief->Appearances();
  Seconds(20);
  EXPECT_EQ(thief->Appearances(), seen) << "caught, he does not come back";
  EXPECT_FALSE(thief->Visible());
}

TEST_F(YaopuTest, WithTheThiefAlreadyCaughtHeNeverShows) {
  LoadShop(1);
  Seconds(10);
  EXPECT_FALSE(Active("Thief"));
}

}  // namespace
