/*
 * Checks the balance puzzle and the ramps, camera and fade of its chapter. The plain rules are
 * tested first with tables of numbers; then a fixture loads a balance whose right pan starts with
 * 6 and puts weights on the left. Two stores matter there: the solutions found, kept in the
 * preferences, and the achievement progress, kept in the player's save. The tests change them
 * separately, because progress is worked out from both.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/chapters/renyan/Balance.h"
#include "game/chapters/renyan/BalanceRules.h"
#include "game/chapters/renyan/RenyanActors.h"
#include "game/chapters/renyan/RenyanRules.h"
#include "game/handbook/AchievementRules.h"
#include "game/save/GameDataManager.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// The tilt equals the weight difference, held between -18 and 18. The lock turns from 90 by 20
// degrees over that range, so a tilt of -6 gives 90 - 6 * 20 / 18 = 83.333, and a difference of 30
// gives the same 110 as 18.
TEST(BalanceRules, TheBeamTiltsWithTheDifferenceUpToItsLimitAndTheLockFollows) {
  struct Case {
    int diff;
    float tilt, lock;
  } cases[] = {{0, 0, 90}, {-6, -6, 83.333f}, {4, 4, 94.444f}, {18, 18, 110}, {30, 18, 110}, {-30, -18, 70}};
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(balance::Tilt(c.diff), c.tilt) << c.diff;
    EXPECT_NEAR(balance::LockAngle(balance::Tilt(c.diff)), c.lock, 1e-3) << c.diff;
  }
}

// An item is built with the right pan first, yet the JSON writes the left one first. Has compares
// the numbers in order, so {4, 2} is not found where {2, 4} was stored; weights must be sorted
// before they are looked up.
TEST(BalanceRules, TheRecordReadsBackWhatItWroteAndRefusesWhatIsNotARecord) {
  balance::Record r;
  r.items.push_back({{6}, {2, 4}});
  r.items.push_back({{6}, {1, 1, 4}});
  EXPECT_EQ(r.Json(), R"({"items":[{"left":[2,4],"right":[6]},{"left":[1,1,4],"right":[6]}]})");
  balance::Record back;
  ASSERT_TRUE(balance::Record::Parse(r.Json(), back));
  EXPECT_EQ(back.items, r.items);
  EXPECT_TRUE(back.Has({{6}, {2, 4}}));
  EXPECT_FALSE(back.Has({{6}, {4, 2}}));
  EXPECT_FALSE(back.Has({{6}, {2, 4, 0}}));
  // A failed Parse also empties the record passed in. At the first bad text it still holds two
  // items from the successful read, so that round proves the clearing.
  for (const char* bad : {"", "[]", "{\"items\":3}", "{\"items\":[{\"left\":[\"a\"]}]}", "{not json"}) {
    EXPECT_FALSE(balance::Record::Parse(bad, back)) << bad;
    EXPECT_TRUE(back.items.empty()) << bad;
  }
}

// Joins the weights added with the one the pan started with and sorts them: 8 and 1 with a start
// of 6 become 1, 6, 8. A start of 0 means an empty pan and adds no entry. The sorting makes one
// solution out of the same weights placed in any order.
TEST(BalanceRules, ThePanStartingWeightIsPartOfTheRecordedSolution) {
  EXPECT_EQ(balance::Recorded({}, 6), (std::vector<int>{6}));
  EXPECT_EQ(balance::Recorded({8, 1}, 6), (std::vector<int>{1, 6, 8}));
  EXPECT_EQ(balance::Recorded({4, 2}, 0), (std::vector<int>{2, 4}));
}

// The device's solutions may be another player's or freshly wiped; the player's own progress is
// what counts, and it only unlocks on reaching the target exactly.
TEST(BalanceRules, TheReportedProgressNeverGoesBackNorPastTheTarget) {
  // The solutions known are capped at the target and reported only if that is more than the
  // current progress; -1 means report nothing. Five known against a target of 3 gives 3, while one
  // known against a progress of 2 gives -1.
  struct Case {
    const char* what;
    int current, known, target, report;
  } cases[] = {
      {"a first solution", 0, 1, 3, 1},
      {"one more", 1, 2, 3, 2},
      {"the last one unlocks", 2, 3, 3, 3},
      {"preferences wiped: nothing goes back", 2, 1, 3, -1},
      {"another player's solutions: held at the target", 0, 5, 3, 3},
      {"already known count", 2, 2, 3, -1},
  };
  for (auto& c : cases) EXPECT_EQ(balance::ProgressToReport(c.current, c.known, c.target), c.report) << c.what;
}

// The result has three outcomes: true raises the ramp, false drops it, and an empty optional
// leaves it as it is. The sideways push decides which ramp a downward one drops: with h at 0 it
// drops Right1 and leaves Right2 alone, with h at 1 the other way round.
TEST(RenyanRules, TheStickRaisesAndDropsEachRamp) {
  using renyan::Ramp;
  struct Case {
    Ramp r;
    float h, v;
    std::optional<bool> on;
  } cases[] = {
      {Ramp::LeftUp, -1, 0, true},       {Ramp::LeftUp, 1, 0, std::nullopt}, {Ramp::LeftUp, 0, -0.5f, false},
      {Ramp::LeftUp, -1, -0.1f, std::nullopt},
      {Ramp::Balance, 1, 0.3f, true},    {Ramp::Balance, -1, 0, std::nullopt}, {Ramp::Balance, 1, -0.3f, false},
      {Ramp::Right1, 0, 0, true},        {Ramp::Right1, 0, -0.2f, false},    {Ramp::Right1, 1, -0.5f, std::nullopt},
      {Ramp::Right2, 1, 0, true},        {Ramp::Right2, 1, -0.3f, false},    {Ramp::Right2, 0, -0.3f, std::nullopt},
  };
  for (auto& c : cases)
    EXPECT_EQ(renyan::RampSwitch(c.r, c.h, c.v), c.on) << int(c.r) << " h " << c.h << " v " << c.v;
}

// The lean grows from 0 to 6.96 across the first range and shrinks back across the second. The
// second begins where the first ends, at 37.65, so the camera does not jump there. 34.325 and
// 41.15 are the two midpoints, each giving half, 3.48.
TEST(RenyanRules, TheCameraLeansTowardsTheBalanceAndBack) {
  yl::Vec2 a{31, 37.65f}, b{37.65f, 44.65f};
  EXPECT_FLOAT_EQ(renyan::CameraLean(30, a, b, 6.96f), 0);
  EXPECT_FLOAT_EQ(renyan::CameraLean(31, a, b, 6.96f), 0);
  EXPECT_NEAR(renyan::CameraLean(34.325f, a, b, 6.96f), 3.48f, 1e-4);
  EXPECT_FLOAT_EQ(renyan::CameraLean(37.65f, a, b, 6.96f), 6.96f);
  EXPECT_NEAR(renyan::CameraLean(41.15f, a, b, 6.96f), 3.48f, 1e-4);
  EXPECT_FLOAT_EQ(renyan::CameraLean(45, a, b, 6.96f), 0);
  EXPECT_FLOAT_EQ(renyan::BabyWalk::Alpha(0.5f), 1);
  EXPECT_NEAR(renyan::BabyWalk::Alpha(0.9f), 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(renyan::BabyWalk::Alpha(1.2f), 0);
}

constexpr const char* kKey = "r3nyan-save-key!";
constexpr const char* kIV = "r3nyan-save-iv!!";

// A balance with its beam, lock and wheel, the player's save holding achievement 103 (target 3).
class BalanceTest : public KitTest {
 protected:
  // The preferences are opened in the test's own folder and emptied before the scene loads, so no
  // solution is known at the start.
  void SetUp() override {
    KitTest::SetUp();
    GameDataManager::ResetSingleton();
    yl::Prefs::Open((dir / "save").string());
    yl::Prefs::DeleteAll();
    LoadBalance();
  }
  void TearDown() override {
    yl::Prefs::DeleteAll();
    KitTest::TearDown();
    GameDataManager::ResetSingleton();
  }
  // Loads the scene afresh and seeds the achievement, but leaves the preferences alone. Calling it
  // again inside a test therefore acts as a later visit, with the recorded solutions still there
  // and the progress set to the given number.
  void LoadBalance(int progress = 0) {
    GameDataManager::ResetSingleton();
    Load(std::string(R"({"objects":[
      {"name":"Data","components":[{"type":"GameDataManager","gameDataEncryptKey":")") + kKey +
         R"(","gameDataEncryptIV":")" + kIV + R"("}]},
      {"name":"Balance","components":[{"type":"BalanceMgr","gang":"beam","suo":"lock","gunlun":"wheel",
         "right_pan":"rp","left_pan":"lp"}],
       "children":[{"id":"beam","name":"Beam"},{"id":"lock","name":"Lock"},{"id":"wheel","name":"Wheel"},
                   {"id":"rp","name":"RightPan"},{"id":"lp","name":"LeftPan"}]},
      {"name":"W1","components":[{"type":"ObjWeight","weight":1}]},
      {"name":"W2","components":[{"type":"ObjWeight","weight":2}]},
      {"name":"W4","components":[{"type":"ObjWeight","weight":4}]},
      {"name":"W5","components":[{"type":"ObjWeight","weight":5}]},
      {"name":"W30","components":[{"type":"ObjWeight","weight":30}]}]})");
    auto* dm = On<GameDataManager>("Data");
    ASSERT_TRUE(dm && dm->SetID("renyan"));
    dm->GameData.list_achievements = {{103, 3, 0, progress}};
    Step(2);
    mgr = On<BalanceMgr>("Balance");
  }
  ObjWeight* W(const char* n) { return On<ObjWeight>(n); }
  int Progress() { return AchievementRules::Find(GameDataManager::Ins()->GameData, 103)->progress; }
  float Z(const char* path) { return yl::World::Get().Find(path, true)->transform()->localEulerAngles().z; }
  BalanceMgr* mgr = nullptr;
};

// With 2 against 6 the difference is -4 and so is the tilt. Adding 4 makes the pans equal, and
// isBalance is true at once, before any step has run. The lock then goes on to 0, not to the 90
// that LockAngle gives for a level beam. Eighty steps, about 1.3 seconds, let the turning finish.
TEST_F(BalanceTest, TwoAndFourAgainstTheSixLevelItAndTheSolutionIsRecordedOnce) {
  ASSERT_TRUE(mgr);
  EXPECT_EQ(mgr->rightW, 6);
  mgr->AddOrRemove(W("W2"), true, false);
  Step(80);
  EXPECT_NEAR(Z("Balance/Beam"), -4, 1e-3);
  EXPECT_NEAR(Z("Balance/Lock"), balance::LockAngle(-4), 1e-2);
  EXPECT_FALSE(mgr->isBalance);
  mgr->AddOrRemove(W("W4"), true, false);
  EXPECT_TRUE(mgr->isBalance);
  Step(80);
  EXPECT_NEAR(Z("Balance/Lock"), 0, 1e-3);
  EXPECT_EQ(yl::Prefs::GetString("BALANCE"), R"({"items":[{"left":[2,4],"right":[6]}]})");
  EXPECT_EQ(Progress(), 1);

  // Once level, nothing more moves it.
  mgr->AddOrRemove(W("W5"), true, false);
  EXPECT_EQ(mgr->leftW, 6);

  // The same way again, in a new visit: nothing new.
  LoadBalance(1);
  // The weights go on in the opposite order this time; the stored text stays the same because the
  // record sorts them.
  mgr->AddOrRemove(W("W4"), true, false);
  mgr->AddOrRemove(W("W2"), true, false);
  Step(80);
  EXPECT_EQ(yl::Prefs::GetString("BALANCE"), R"({"items":[{"left":[2,4],"right":[6]}]})");
  EXPECT_EQ(Progress(), 1);
}

// 30 against 6 is a difference of 24, which the beam shows as 18. The same call made twice first
// puts the weight on and then takes it off.
TEST_F(BalanceTest, ASecondTouchTakesAWeightOffAndAHeavyOneTiltsToTheLimit) {
  ASSERT_TRUE(mgr);
  mgr->AddOrRemove(W("W30"), true, false);
  Step(80);
  EXPECT_NEAR(Z("Balance/Beam"), 18, 1e-3);
  EXPECT_NEAR(Z("Balance/Lock"), 110, 1e-3);
  mgr->AddOrRemove(W("W30"), true, false);
  EXPECT_EQ(mgr->leftW, 0);
  EXPECT_TRUE(mgr->listLeftGos.empty());
  mgr->AddOrRemove(nullptr, true, false);
  mgr->AddOrRemove(W("W1"), false, false);  // not on the pan: nothing to take off
  EXPECT_EQ(mgr->leftW, 0);
}

// Mend: the device's record may hold another player's solutions; the player's own progress is kept
// from running past the target (which would never unlock) and from going back.
TEST_F(BalanceTest, SolutionsOnTheDeviceFromAnotherPlayerNeverPushItPastTheTarget) {
  // None of the four stored ways is 2 and 4, so this solution is the fifth. Five known against a
  // target of 3 moves the progress from 0 straight to 3.
  yl::Prefs::SetString("BALANCE", R"({"items":[{"right":[6],"left":[1,5]},{"right":[6],"left":[6]},)"
                                  R"({"right":[6],"left":[1,1,4]},{"right":[6],"left":[2,2,2]}]})");
  mgr->AddOrRemove(W("W2"), true, false);
  mgr->AddOrRemove(W("W4"), true, false);
  Step(80);
  EXPECT_EQ(Progress(), 3);
  EXPECT_TRUE(AchievementRules::Find(GameDataManager::Ins()->GameData, 103)->IsUnlock());

  // Preferences wiped while the player had two: the first solution found again keeps the two.
  yl::Prefs::DeleteAll();
  // Now one solution is known against a progress of 2, so nothing is reported, but the solution is
  // still written to the emptied preferences.
  LoadBalance(2);
  mgr->AddOrRemove(W("W2"), true, false);
  mgr->AddOrRemove(W("W4"), true, false);
  Step(80);
  EXPECT_EQ(Progress(), 2);
  EXPECT_EQ(yl::Prefs::GetString("BALANCE"), R"({"items":[{"left":[2,4],"right":[6]}]})");
}

}  // namespace
