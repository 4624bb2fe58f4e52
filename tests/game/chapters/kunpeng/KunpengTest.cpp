/*
 * Checks the fish-and-bird chapter in two layers. The first tests call plain functions in the
 * kunpeng namespace with numbers and need no scene. The later ones load a JSON scene through one
 * of two fixtures, fire the events a player's drag would fire, let game time pass, and read back
 * which objects are active and where they stand. One fixture holds the net, salt pan and cat
 * together with a save manager, which is a singleton and so is reset around each of its tests; the
 * other holds only the ride on the fish and the bird.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Rigidbody2D.h"
#include "game/chapters/kunpeng/KunpengActors.h"
#include "game/chapters/kunpeng/KunpengRules.h"
#include "game/chapters/kunpeng/SceneManager_Kunpeng.h"
#include "game/handbook/AchievementRules.h"
#include "game/save/GameDataManager.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Each key pairs an x along the coast with a value. kFlat holds the height at -5 from end to end,
// so the steering cases can ignore y; kRise climbs from -5 to -3 and kShrink falls from 0.6 to
// 0.4, so a value read at the wrong x shows up as a different number.
const kunpeng::Curve kFlat{{{25.33f, -5}, {78.07f, -5}}};
const kunpeng::Curve kRise{{{25.33f, -5}, {78.07f, -3}}};
const kunpeng::Curve kShrink{{{25.33f, 0.6f}, {78.07f, 0.4f}}};
// Start and far end of the swim, held as x and y of one vector; they match the first and last keys
// of the curves above.
constexpr yl::Vec2 kCoast{25.33f, 78.07f};

// Values between two keys are interpolated linearly: 5 lies halfway up the first slope and 15
// halfway down the second, so both give 5. Outside the keys the nearest end value holds instead of
// the slope running on, which would give -5 at x -5.
TEST(KunpengCurve, StraightBetweenKeysAndFlatBeyond) {
  kunpeng::Curve c{{{0, 0}, {10, 10}, {20, 0}}};
  EXPECT_FLOAT_EQ(c.Evaluate(-5), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(5), 5);
  EXPECT_FLOAT_EQ(c.Evaluate(15), 5);
  EXPECT_FLOAT_EQ(c.Evaluate(30), 0);
  EXPECT_FLOAT_EQ(kunpeng::Curve{}.Evaluate(3), 0) << "no keys, no height";
}

TEST(KunpengSwim, TheStickSteersTheFishAlongTheCoast) {
  struct Case {
    const char* what;
    float x, h;
    bool forward;
    bool moved, dismount, target, base, forwardAfter;
    float xAfter;
  };
  const Case cases[] = {
      {"a push inside the dead zone leaves it", 40, 0.3f, true, false, false, false, false, true, 40},
      {"pushed right it swims forward", 40, 1, true, true, false, false, false, true, 40 + 2 * 0.5f},
      {"pushed left it turns back", 40, -1, true, true, false, false, false, false, 40 - 2 * 0.5f},
      {"it stops at the far end", 77.9f, 1, true, true, false, true, false, true, 78.07f},
      {"within two of the end counts as there", 76.2f, 0.34f, true, true, false, true, false, true, 76.2f + 0.34f},
      {"back past the start the hero gets off", 25.5f, -1, false, true, true, false, true, false, 25.33f},
      {"idle at the start: nobody gets off", 25.33f, 0, false, false, false, false, true, false, 25.33f},
  };
  // All rows share one test, so the text after each check is what tells a reader which row failed.
  for (const Case& c : cases) {
    kunpeng::SwimStep s = kunpeng::Swim(c.x, c.h, 0.5f, 2, kCoast, c.forward, kFlat, kShrink);
    EXPECT_EQ(s.moved, c.moved) << c.what;
    EXPECT_EQ(s.dismount, c.dismount) << c.what;
    EXPECT_EQ(s.isTargetPos, c.target) << c.what;
    EXPECT_EQ(s.isBasePos, c.base) << c.what;
    EXPECT_EQ(s.forward, c.forwardAfter) << c.what;
    EXPECT_NEAR(s.x, c.xAfter, 1e-4) << c.what;
  }
}

// The two curves are read at different moments of the same step. Swimming right from 50 to 52, y
// comes from the height at 50, about -4.06, while the size comes from 52, about 0.499. Swimming
// left ends at 48, where the size is about 0.514. The sign of scaleX carries the direction,
// negative for forward, so the last check negates the right-hand scale before comparing sizes.
TEST(KunpengSwim, HeightFromWhereItWasSizeFromWhereItIsMirroredToItsWay) {
  kunpeng::SwimStep right = kunpeng::Swim(50, 1, 1, 2, kCoast, true, kRise, kShrink);
  EXPECT_NEAR(right.y, kRise.Evaluate(50), 1e-5) << "the height is read before the move";
  EXPECT_NEAR(right.scaleX, -kShrink.Evaluate(52), 1e-5) << "forward, the artwork is mirrored";
  kunpeng::SwimStep left = kunpeng::Swim(50, -1, 1, 2, kCoast, true, kRise, kShrink);
  EXPECT_NEAR(left.scaleX, kShrink.Evaluate(48), 1e-5);
  EXPECT_GT(left.scaleX, -right.scaleX) << "nearer the start, bigger";
}

TEST(KunpengSwim, AnimationSpeedFollowsThePushBetweenItsBounds) {
  EXPECT_FLOAT_EQ(kunpeng::SwimSpeed(0.5f, 0.3f), 0.7f) << "raised to |h| + 0.2";
  EXPECT_FLOAT_EQ(kunpeng::SwimSpeed(0.5f, 0.9f), 0.9f) << "already faster: kept";
  EXPECT_FLOAT_EQ(kunpeng::SwimSpeed(1, 0.5f), 1) << "never past 1";
  EXPECT_FLOAT_EQ(kunpeng::SwimSpeed(0.2f, 1.4f), 1);
  EXPECT_TRUE(kunpeng::Idles(0.2f, false));
  EXPECT_TRUE(kunpeng::Idles(1, true)) << "at the far end it rests";
  EXPECT_FALSE(kunpeng::Idles(0.25f, false));
}

// Progress is the share of the coast already covered, and the flight start is that share of 35
// seconds: 0.4 * 35 = 14. A share of 1.2 would give 42 and is held at 35.
TEST(KunpengFlight, TheBirdPicksTheHeroUpAtTheFishsProgress) {
  EXPECT_FLOAT_EQ(kunpeng::Progress(25.33f, kCoast), 0);
  EXPECT_FLOAT_EQ(kunpeng::Progress(78.07f, kCoast), 1);
  float forty = kCoast.x + 0.4f * (kCoast.y - kCoast.x);
  EXPECT_NEAR(kunpeng::FlightStartAt(kunpeng::Progress(forty, kCoast)), 14, 1e-4);
  EXPECT_FLOAT_EQ(kunpeng::FlightStartAt(0), 0);
  EXPECT_FLOAT_EQ(kunpeng::FlightStartAt(1.2f), 35) << "never past the flight's end";
}

// Casts count from 0 and cast k brings fish 2k and 2k + 1, so cast 4 brings the last two of ten.
// Indexes outside 0 to 4 give an empty list, not an error. Meals count from 1, with the first set
// apart from the fifth and the sixth refused.
TEST(KunpengRules, FiveCastsOfTwoFishAndFiveMeals) {
  EXPECT_EQ(kunpeng::CatchOf(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(kunpeng::CatchOf(4), (std::vector<int>{8, 9}));
  EXPECT_TRUE(kunpeng::CatchOf(5).empty()) << "the sixth cast brings nothing";
  EXPECT_TRUE(kunpeng::CatchOf(-1).empty());
  EXPECT_EQ(kunpeng::MealOf(1), kunpeng::Meal::FirstMeal);
  EXPECT_EQ(kunpeng::MealOf(5), kunpeng::Meal::Eats);
  EXPECT_EQ(kunpeng::MealOf(6), kunpeng::Meal::Refuses);
}

// Builds the JSON of one object that can be picked up. The id is also the name, so scene
// references and lookups by name use the same word. It returns a bare object without a comma,
// leaving the separators to the caller.
std::string Item(const std::string& id, const char* ch, float x, bool active) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "tag": "InterableObj", "position": [)" + std::to_string(x) +
         R"(, 3, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
          {"type": "Rigidbody2D"}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": true}]})";
}

constexpr const char* kKey = "kunpeng-save-k!!";
constexpr const char* kIV = "kunpeng-save-iv!";

// The net and its ten fish, the sun over the salt pan, the cat with its gift, on stand-ins.
class KunpengTest : public KitTest {
 protected:
  // The singleton is cleared before the scene loads, so the manager in this scene does not meet
  // one left by an earlier test. The puppet file has to be on disk before Load, because the cat's
  // skeleton refers to it. Only "eat" and "yaotou" have keyframes, ending at 0.5 and 0.3 seconds;
  // the waits in the cat's test depend on those lengths.
  void SetUp() override {
    KitTest::SetUp();
    GameDataManager::ResetSingleton();
    Write("data/puppets/cat.json", R"({"name": "cat", "bones": [{"name": "root"}], "slots": [],
      "animations": {"sit_idle": {}, "idle": {}, "jump": {}, "talk": {}, "walk": {},
        "eat": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 5}]}}},
        "yaotou": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.3, "angle": 5}]}}}}})");
    // Two strings grow side by side: the fish objects, each followed by a comma because more
    // objects come after them, and the quoted id list for the chapter's inter_fishs, with commas
    // only between entries. The order of the ids ties cast k to fish 2k and 2k + 1.
    std::string fish, fishIds;
    for (int i = 0; i < 10; ++i) {
      fish += Item("fish" + std::to_string(i), "鱼", float(i), false) + ",";
      fishIds += std::string(i ? ", " : "") + "\"fish" + std::to_string(i) + "\"";
    }
    // The scene is one JSON text glued from raw strings. HeroJson returns a whole object, so
    // substr(1) drops its opening brace and the text in front supplies a new one with the id
    // "hero", which playerCtrl refers to.
    Load(std::string(R"({"objects": [
      {"name": "Data", "components": [{"type": "GameDataManager", "gameDataEncryptKey": ")") + kKey +
         R"(", "gameDataEncryptIV": ")" + kIV + R"("}]},
      {"id": "light", "name": "Light", "components": [{"type": "Light2D", "lightType": "global", "intensity": 0.75}]},
      {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [60, 1]}]},
      )" + fish + Item("net", "网", 20, false) + "," + Item("sunObj", "日", -10, true) + "," +
         Item("salt", "盐", -14, false) + "," + Item("bug", "昆", 14, false) + R"(,
      {"id": "sea", "name": "Sea", "position": [30, 0, 0], "components": [{"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["网"]}]},
      {"id": "castNet", "name": "CastNet", "active": false},
      {"id": "water", "name": "Water", "position": [-14, 0, 0], "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"},
        {"type": "AI_Kunpeng_Haishui", "inter_yan": "salt", "totalDuration": 2}]},
      {"id": "cat", "name": "Cat", "position": [6, 0, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/cat.json", "animation": "sit_idle"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["鱼"]},
        {"type": "NPC_Kunpeng_Cat", "rolename": "Mao", "inter_dropYu": "cat", "intet_bizao": "bug"}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Kunpeng", "stageIndex": 16, "openFadeDuartion": 0.1,
        "inter_Sun": "sunObj", "inter_Wang": "net", "inter_fishs": [)" + fishIds + R"(], "interDrop_wang": "sea",
        "sun": "light", "ai_haishui": "water", "wangAnimator": "castNet", "cat": "cat", "netBack": [24, 4, 0]}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-20, 0).substr(1) + "]}");
    // The achievement list is replaced by a single entry, number 104 with target 5 and progress 0,
    // once the save has its id. Progress104 reads this entry.
    auto* dm = On<GameDataManager>("Data");
    ASSERT_TRUE(dm && dm->SetID("kunpeng"));
    dm->GameData.list_achievements = {{104, 5, 0, 0}};
    mgr = On<SceneManager_Kunpeng>("Chapter");
    ASSERT_TRUE(mgr);
    // Twenty steps are a third of a second, enough for the 0.1 second opening fade to be over
    // before a test acts.
    Step(20);
  }
  void TearDown() override {
    KitTest::TearDown();
    GameDataManager::ResetSingleton();
  }
  Interactable_Object* Obj(const std::string& n) { return On<Interactable_Object>(n); }
  // Counts fish by their own active flag, adding each bool as 0 or 1. The lookup has to find
  // inactive objects too, since the fish start inactive.
  int Shown() {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += Obj("fish" + std::to_string(i))->gameObject()->activeSelf();
    return n;
  }
  // Forces the drop on the sea without any dragging, then waits 0.2 seconds beyond the cast so the
  // catch has been shown when it returns.
  void Cast() {
    On<Interactable_DropObject>("Sea")->ForceSuccessDrop("网");
    Seconds(SceneManager_Kunpeng::kCastTime + 0.2f);
  }
  // Reads through the result of Find directly, so it relies on SetUp having put entry 104 in the
  // list.
  int Progress104() { return AchievementRules::Find(GameDataManager::Ins()->GameData, 104)->progress; }
  SceneManager_Kunpeng* mgr = nullptr;
};

// The first cast is played by hand instead of through Cast, because the test has to look at the
// scene while the net is still out. Fish stay up between casts, so after cast k the total is 2k.
TEST_F(KunpengTest, EachCastBringsUpItsOwnTwoFishAndTheSixthNoneButTheNetComesBack) {
  auto* castNet = yl::World::Get().Find("CastNet", true);
  On<Interactable_DropObject>("Sea")->ForceSuccessDrop("网");
  Step(2);
  EXPECT_TRUE(castNet->activeSelf()) << "the net is seen flying out";
  EXPECT_EQ(Shown(), 0) << "nothing before the net is drawn in";
  Seconds(SceneManager_Kunpeng::kCastTime + 0.2f);
  EXPECT_FALSE(castNet->activeSelf());
  EXPECT_TRUE(Obj("fish0")->gameObject()->activeSelf() && Obj("fish1")->gameObject()->activeSelf());
  EXPECT_EQ(Shown(), 2);
  for (int k = 2; k <= 5; ++k) {
    Cast();
    EXPECT_EQ(Shown(), 2 * k) << "cast " << k;
  }
  EXPECT_TRUE(Obj("fish9")->gameObject()->activeSelf());
  // The net is hidden first, so that finding it active afterwards proves the sixth cast itself
  // brought it back even with no fish left.
  Obj("net")->Hide(0.1f);
  Seconds(0.3f);
  Cast();
  EXPECT_EQ(Shown(), 10) << "the sixth cast brings nothing";
  // The counter goes on past the five casts that bring fish, so it reads 6 and not 5.
  std::string n;
  mgr->DriverGet("buYuCount", n);
  EXPECT_EQ(n, "6");
  auto* net = Obj("net");
  EXPECT_TRUE(net->gameObject()->activeSelf()) << "the net still comes back";
  // The position is the chapter's netBack value from the scene. Gravity has to be zero for the net
  // to stay there, although the object was built with useRigidGravity on.
  EXPECT_NEAR(net->transform()->position().x, 24, 0.05f);
  EXPECT_NEAR(net->transform()->position().y, 4, 0.05f) << "it waits in the air";
  EXPECT_FLOAT_EQ(net->Rigidbody2d->gravityScale(), 0);
}

// OnSuccessGetEvent stands for taking the sun and OnEndDragByUIEvent for putting it back. The
// water needs two seconds of drying in all, set by totalDuration, and the waits are chosen so that
// pausing, resuming and restarting each give a different result.
TEST_F(KunpengTest, TakingTheSunPausesTheDryingAndPuttingItBackResumesIt) {
  auto* water = On<AI_Kunpeng_Haishui>("Water");
  auto* sun = Obj("sunObj");
  float start = water->transform()->localPosition().y;
  float level = start;
  sun->OnSuccessGetEvent.Invoke(sun);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(water->transform()->localPosition().y, start) << "no sun, no drying started";
  sun->OnEndDragByUIEvent.Invoke(sun);
  Seconds(1);
  level = water->transform()->localPosition().y;
  // One second of two has passed, so the level should be somewhere in the middle; the wide bounds
  // of 20 and 80 percent leave room for easing. They can only both hold if kDriedY lies above the
  // start, so drying raises the local y.
  EXPECT_GT(level, start + 0.2f * (AI_Kunpeng_Haishui::kDriedY - start));
  EXPECT_LT(level, start + 0.8f * (AI_Kunpeng_Haishui::kDriedY - start));
  sun->OnSuccessGetEvent.Invoke(sun);
  // The wait is longer than the whole two seconds of drying, so a drying that was not paused would
  // have finished and shown the salt.
  Seconds(2.1f);
  EXPECT_NEAR(water->transform()->localPosition().y, level, 0.05f) << "paused where it was";
  EXPECT_FALSE(Obj("salt")->gameObject()->activeSelf());
  EXPECT_NEAR(On<yl::Light2D>("Light")->intensity, 0.75f, 1e-3);
  // About one second of drying is left. After 0.4 seconds it is not done, and after 1.6 in all it
  // is. A drying started again from the beginning would need 2 seconds and fail the second check.
  sun->OnEndDragByUIEvent.Invoke(sun);
  Seconds(0.4f);
  EXPECT_FALSE(water->Dried()) << "resumed, not restarted to its end";
  Seconds(1.2f);
  EXPECT_TRUE(water->Dried());
  EXPECT_TRUE(Obj("salt")->gameObject()->activeSelf()) << "the salt is left";
  Seconds(0.5f);
  EXPECT_FALSE(water->gameObject()->activeSelf()) << "the water is gone";
  EXPECT_NEAR(On<yl::Light2D>("Light")->intensity, 0.9f, 1e-3);
  sun->OnEndDragByUIEvent.Invoke(sun);
  Seconds(0.5f);
  EXPECT_FALSE(water->gameObject()->activeSelf()) << "dried once, it stays dry";
}

// Follows six meals through one cat. The waits rest on the eating animation of 0.5 seconds: 0.7 is
// past its end, and the further 1.1 takes the first meal past the extra second before the gift.
TEST_F(KunpengTest, TheCatEatsFiveFishGivesItsGiftOnceAndTurnsTheSixthAwayCountingEvery) {
  auto* cat = On<NPC_Kunpeng_Cat>("Cat");
  auto* drop = On<Interactable_DropObject>("Cat");
  for (int i = 0; i < 6; ++i) Obj("fish" + std::to_string(i))->Show(true);
  Step(2);
  // Feeds one fish as a drag from the bag would: the fish is hidden, its own event reports it,
  // then the drop target accepts. The drop passes only the character, which all ten fish share, so
  // the event before it is what says which fish is meant.
  auto feed = [&](int i) {
    auto* f = Obj("fish" + std::to_string(i));
    f->Hide(0.05f);
    Seconds(0.1f);
    f->OnDropByUIEvent.Invoke(f);
    drop->ForceSuccessDrop("鱼");
    Step(2);
  };
  feed(0);
  EXPECT_FALSE(drop->canBeDrop) << "closed while it eats";
  EXPECT_FALSE(cat->isEatFish);
  Seconds(0.7f);
  EXPECT_TRUE(drop->canBeDrop) << "open again after the meal";
  EXPECT_TRUE(cat->isEatFish);
  Seconds(1.1f);
  EXPECT_TRUE(Obj("bug")->gameObject()->activeSelf()) << "its gift a second after the first meal";
  // The gift is put away so that a second one, given after any of the next four meals, would be
  // seen.
  Obj("bug")->Hide(0.05f);
  for (int i = 1; i < 5; ++i) {
    feed(i);
    Seconds(0.7f);
  }
  EXPECT_FALSE(Obj("bug")->gameObject()->activeSelf()) << "the gift comes once";
  EXPECT_FALSE(Obj("fish4")->gameObject()->activeSelf()) << "eaten";
  EXPECT_EQ(Progress104(), 5);
  // A save from before, where earlier meals were not all counted: the refused fish counts too.
  AchievementRules::Find(GameDataManager::Ins()->GameData, 104)->progress = 1;
  feed(5);
  Seconds(0.3f);
  EXPECT_EQ(cat->eatCount, 6);
  EXPECT_TRUE(Obj("fish5")->gameObject()->activeSelf()) << "the sixth is given back";
  EXPECT_TRUE(drop->canBeDrop);
  EXPECT_EQ(Progress104(), 2);
}

// The great fish with its rider's back, and the bird with its flight along four points.
class KunpengRideTest : public KitTest {
 protected:
  // The ground spans x 10 to 30, so the hero at 24 stands on it close to the fish's start at
  // 25.33. Fish and bird each have a child with a RideCarrier as the seat, with carryHero off, so
  // a hero who merely touches it is not the case under test. The bird's four points lie 20 apart,
  // from 25 to 85.
  void SetUp() override {
    KitTest::SetUp();
    Load(std::string(R"({"objects": [
      {"id": "ground", "name": "Ground", "layer": "Ground", "position": [20, -1, 0], "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
      {"id": "kun", "name": "Kun", "position": [25.33, 0, 0], "components": [
        {"type": "AI_Kunpeng_kun", "kunBone": "back", "moveSpeed": 10, "curveY": [[25.33, 0], [78.07, 2]],
         "curveScale": [[25.33, 1], [78.07, 0.5]]}],
       "children": [{"id": "back", "name": "Back", "position": [0, 1, 0], "components": [{"type": "RideCarrier", "carryHero": false}]}]},
      {"id": "p0", "name": "P0", "position": [25, 3, 0]}, {"id": "p1", "name": "P1", "position": [45, 3, 0]},
      {"id": "p2", "name": "P2", "position": [65, 3, 0]}, {"id": "p3", "name": "P3", "position": [85, 3, 0]},
      {"id": "peng", "name": "Peng", "active": false, "position": [25, 3, 0], "components": [
        {"type": "AI_Kunpeng_Peng", "bone": "seat", "ai_Kunpeng_Kun": "kun", "paths": ["p0", "p1", "p2", "p3"]}],
       "children": [{"id": "seat", "name": "Seat", "position": [0, 1, 0], "components": [{"type": "RideCarrier", "carryHero": false}]}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )") + HeroJson(24, 0).substr(1) + "]}");
    kun = On<AI_Kunpeng_kun>("Kun");
    peng = On<AI_Kunpeng_Peng>("Peng");
    hero = TakeHero();
    ASSERT_TRUE(kun && peng && hero);
    Step(5);
  }
  AI_Kunpeng_kun* kun = nullptr;
  AI_Kunpeng_Peng* peng = nullptr;
  PlayerCtrl* hero = nullptr;
};

// Goes the whole way through Steer, with no stick input. The scene loads the fish active, so the
// first check also shows that it hides itself at the start.
TEST_F(KunpengRideTest, RiddenOutAndBackTheFishLetsTheHeroOffAtTheStart) {
  EXPECT_FALSE(kun->gameObject()->activeSelf()) << "it waits unseen";
  kun->Show();
  Step(2);
  kun->Mount();
  Step(2);
  EXPECT_TRUE(kun->isPlayerOnKunCenter);
  EXPECT_FALSE(hero->IsCanMove) << "the stick steers the fish, not the hero";
  // The limit of 400 calls makes a fish that never arrives fail the next check instead of hanging
  // the test.
  for (int i = 0; i < 400 && !kun->isTargetPos; ++i) kun->Steer(1, 0.05f);
  EXPECT_TRUE(kun->isTargetPos);
  EXPECT_TRUE(kun->isAddTip) << "the far end's tip once reached";
  // Steer was called without stepping the world, so two steps let the progress and the hero catch
  // up. The loop may stop up to two units short of the end, which is 2 / 52.74, or about 0.04 of
  // the coast; the tolerance of 0.05 covers that.
  Step(2);
  EXPECT_NEAR(kun->Fullpostion, 1, 0.05f);
  EXPECT_NEAR(hero->transform()->position().x, kun->transform()->position().x, 0.3f) << "he rode along";
  for (int i = 0; i < 400 && kun->isPlayerOnKunCenter; ++i) kun->Steer(-1, 0.05f);
  EXPECT_FALSE(kun->isPlayerOnKunCenter) << "back past the start he gets off";
  EXPECT_TRUE(hero->IsCanMove);
  EXPECT_NEAR(kun->transform()->position().x, 25.33f, 1e-3);
}

// The fish is set straight to x 46.43, which is 40 percent of the coast, and the flight should
// then begin at 0.4 * 35 = 14 seconds.
TEST_F(KunpengRideTest, TurnedIntoTheBirdAtFortyPercentTheFlightStartsFourteenSecondsIn) {
  kun->Show();
  Step(2);
  kun->Mount();
  kun->transform()->SetPosition({25.33f + 0.4f * (78.07f - 25.33f), 0, 0});
  Step(2);
  ASSERT_NEAR(kun->Fullpostion, 0.4f, 1e-3);
  // The bird is shown and given the hero while the fish is still there, and only then is the fish
  // hidden. The progress is read from the fish before that, as it decides where the flight starts.
  peng->Show(false);
  peng->SetPlayerToPeng(kun->Fullpostion);
  kun->Hide();
  Step(2);
  ASSERT_TRUE(peng->twPath);
  // Two steps have passed since the handover, about 0.03 seconds, so the tolerance of 0.1 holds
  // whether or not the flight is already running.
  EXPECT_NEAR(peng->twPath->Elapsed(), 14, 0.1f);
  EXPECT_TRUE(peng->Carrying());
  EXPECT_FALSE(kun->isPlayerOnKunCenter) << "the fish has handed him over";
  Seconds(1);
  EXPECT_TRUE(peng->Flying()) << "off once he has faded in";
  EXPECT_NEAR(hero->transform()->position().x, peng->bone->position().x, 1) << "on the bird's back";
  Seconds(1.2f);
  EXPECT_FALSE(kun->gameObject()->activeSelf()) << "the fish is gone";
}

}  // namespace
