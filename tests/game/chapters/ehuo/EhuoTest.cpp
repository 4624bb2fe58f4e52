/*
 * Tests a shadow puzzle and a time lapse, each over a small scene built from JSON. In the puzzle a
 * raised screen, a perched moth and a fire together cast a shadow, and keeping the fire inside a
 * rectangle fills an outline until the moth flies to the flame. The lapse speeds up the global
 * clock while it slows the hero to match, and must undo both. The last fixture leaves a chapter in
 * the middle of the lapse by four routes and checks the clock after each.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "game/chapters/ehuo/EhuoActors.h"
#include "game/chapters/ehuo/SceneManager_Ehuo.h"
#include "game/core/TagLayerPrefs.h"
#include "game/fx/EffectObjects.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/ChapterFixture.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// A takeable thing at (x, y) holding `ch`, put back anywhere.
std::string Thing(const char* id, const char* name, const char* ch, float x, float y, const char* comps = "",
                  const char* extra = "") {
  // comps goes inside the component array and so must begin with a comma; extra follows the closed
  // array and adds further keys to the object, such as children. The candle uses both, for its
  // MiscFire and for the light which that component names.
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "tag": "InterableObj", "position": [)" +
         std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false})" +
         comps + "]" + extra + "}";
}

// The screen, the perched moth, the candle and the caster between them; the target rectangle is
// (15.5, -2.5) .. (18.5, 0.5) and the caster stands at (19, 0).
class EhuoShadowTest : public KitTest {
 protected:
  // The moth starts exactly on its perch and the blind on the spot where it is to be raised, so no
  // test depends on a flight or a drag. The shadow begins hidden.
  void SetUp() override {
    KitTest::SetUp();
    std::string objs = Thing("lian", "Blind", "帘", 21, 3) + "," + Thing("fire", "Candle", "火", 13, 0, R"(, {"type": "MiscFire", "light": "fl"})", R"(,
        "children": [{"id": "fl", "name": "Light", "components": [{"type": "Light2D", "lightType": "point", "intensity": 1}]}])") +
                       R"(,
      {"id": "area", "name": "ScreenTop", "position": [21, 3, 0]},
      {"id": "moth", "name": "Moth", "position": [19, 0, 0], "components": [{"type": "AI_Ehuo_Moth", "flyTargetPos": "perch"}]},
      {"id": "perch", "name": "Perch", "position": [19, 0, 0]},
      {"id": "a", "name": "RectMin", "position": [15.5, -2.5, 0]},
      {"id": "b", "name": "RectMax", "position": [18.5, 0.5, 0]},
      {"id": "shadow", "name": "Shadow", "active": false, "components": [{"type": "SpriteRenderer"}]},
      {"id": "outline", "name": "Outline", "components": [{"type": "SpriteRenderer"}]},
      {"id": "bloom", "name": "Bloom", "components": [{"type": "SpriteRenderer"}]},
      {"id": "caster", "name": "Caster", "position": [19, 0, 0], "components": [{"type": "AI_Ehuo_ShadowFeie",
        "inter_lian": "lian", "ai_moth": "moth", "inter_Fire": "fire", "shadowMoth": "shadow",
        "scaleCurve": [[0, 1], [4, 0.5]], "hudieOutline": "outline", "hudiebloom": "bloom", "checkTrans": ["a", "b"]}]})";
    Load(R"({"objects": [)" + objs + "]}");
    lian = On<Interactable_Object>("Blind");
    fire = On<Interactable_Object>("Candle");
    moth = On<AI_Ehuo_Moth>("Moth");
    caster = On<AI_Ehuo_ShadowFeie>("Caster");
    ASSERT_TRUE(lian && fire && moth && caster);
    Step(2);
  }
  // Stands in for a drag from the interface that ends over the screen's place. The same event with
  // a null area means it was let go elsewhere.
  void Raise() { lian->OnDragByUIHasAreaEvent.Invoke(lian, yl::World::Get().Find("ScreenTop")); }
  void FireAt(float x, float y) { fire->transform()->SetPosition({x, y, 0}); }
  bool ShadowShown() { return yl::World::Get().Find("Shadow", true)->activeSelf(); }
  // Throws if the outline's property has never been written, so reading it also proves that the
  // caster has set it.
  float Fill() { return On<yl::SpriteRenderer>("Outline")->propertyBlock().floats.at("_Fill"); }
  Interactable_Object *lian = nullptr, *fire = nullptr;
  AI_Ehuo_Moth* moth = nullptr;
  AI_Ehuo_ShadowFeie* caster = nullptr;
};

TEST(EhuoShadowRule, TheShadowFallsOnTheFarSideOfTheMothFromTheFire) {
  struct Case {
    yl::Vec2 moth, fire, shadow;
  };
  // The shadow lies beyond the moth at 1.2 times its distance from the fire. In the second row the
  // fire is 2 to the left and 1.5 below, so the shadow lands at 19 + 2.4 and 0 + 1.8.
  const Case cases[] = {
      {{0, 0}, {-1, 0}, {1.2f, 0}},
      {{19, 0}, {17, -1.5f}, {21.4f, 1.8f}},
      {{2, 2}, {2, 2}, {2, 2}},  // the fire on the moth: no throw at all
  };
  for (const Case& c : cases) {
    yl::Vec2 s = AI_Ehuo_ShadowFeie::ShadowAt(c.moth, c.fire);
    EXPECT_NEAR(s.x, c.shadow.x, 1e-4f);
    EXPECT_NEAR(s.y, c.shadow.y, 1e-4f);
  }
}

// The shadow needs all three: the screen raised on its place, the moth perched, the fire out in
// the world; losing any one takes the shadow away and empties the outline.
TEST_F(EhuoShadowTest, TheShadowIsCastOnlyOnTheRaisedScreenByAPerchedMothAndALitFire) {
  // The first case meets all the conditions and each of the others takes away exactly one, so a
  // failure points at the condition that was ignored.
  struct Case {
    const char* name;
    bool raised, perched, fireOut;
  };
  const Case cases[] = {
      {"all three", true, true, true},
      {"the screen still rolled up", false, true, true},
      {"the moth not yet perched", true, false, true},
      {"the fire taken into the strip", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.raised) Raise();
    // The flag is set by hand after set-up, which makes "perched" independent of what the moth did
    // in its first frames.
    moth->isToDestination = c.perched;
    // This point is also inside the target rectangle, so with all three conditions met the timer
    // must have begun to count within two frames.
    FireAt(17, -1);
    if (!c.fireOut) fire->gameObject()->SetActive(false);
    Step(2);
    bool all = c.raised && c.perched && c.fireOut;
    EXPECT_EQ(ShadowShown(), all);
    EXPECT_EQ(caster->mothInRectTimer() > 0, all);
  }
}

TEST_F(EhuoShadowTest, RaisedTheScreenCanNoLongerBeTakenButPutBackElsewhereItStaysLoose) {
  // A null area must leave the screen both loose and unraised; the same object is then raised
  // properly, which shows that the failed try did no lasting harm.
  lian->OnDragByUIHasAreaEvent.Invoke(lian, nullptr);
  EXPECT_TRUE(lian->CanInteractable) << "put down outside its place it can be picked up again";
  EXPECT_FALSE(caster->Raised());
  Raise();
  EXPECT_FALSE(lian->CanInteractable);
  EXPECT_TRUE(caster->Raised());
}

TEST_F(EhuoShadowTest, TheFireHeldTwoSecondsInTheRectangleSendsTheMothAndMovingOutStartsAgain) {
  Raise();
  moth->isToDestination = true;
  FireAt(17, -1);
  Seconds(1);
  // The timer is a fraction of the two seconds needed, not a time: one second gives 0.5. The
  // outline's fill is the same number.
  EXPECT_NEAR(caster->mothInRectTimer(), 0.5f, 0.03f);
  EXPECT_NEAR(Fill(), caster->mothInRectTimer(), 1e-6f) << "the outline shows the progress";
  // The rectangle begins at x = 15.5, so the fire is outside it by 1.5.
  FireAt(14, -1);  // out, though the shadow still falls
  Step(1);
  EXPECT_TRUE(ShadowShown());
  EXPECT_EQ(caster->mothInRectTimer(), 0) << "out of the rectangle the progress is lost at once";
  EXPECT_EQ(Fill(), 0);
  // The upper right corner is (18.5, 0.5), so the fire is just inside on both axes.
  FireAt(18.4f, 0.4f);  // back in, by its corner
  // Had the earlier second been kept, the match would have come after one more second. It must
  // still be missing at 1.9 s and there at 2.1 s.
  Seconds(1.9f);
  EXPECT_FALSE(caster->Matched()) << "the two seconds start again from nothing";
  Seconds(0.2f);
  // From the match on the player has no more part in it: the caster stops updating, the fire can
  // no longer be picked up and its layer changes, and the moth leaves its perch.
  ASSERT_TRUE(caster->Matched());
  EXPECT_FALSE(caster->IsPlayUpdate);
  EXPECT_FALSE(fire->CanInteractable);
  EXPECT_FALSE(fire->MustOnGround);
  EXPECT_EQ(fire->gameObject()->layer(), Layers::LayerIndexValue(LayerEnums::IgnoreAll));
  EXPECT_FALSE(moth->isToDestination) << "off to the flame";
  Seconds(AI_Ehuo_Moth::kBurnAt + 1);
  EXPECT_TRUE(moth->Burnt());
  EXPECT_FALSE(moth->gameObject()->activeSelf());
  EXPECT_FALSE(fire->gameObject()->activeSelf()) << "the flame went out with it";
}

TEST_F(EhuoShadowTest, TheShadowShrinksAlongItsCurveAsItFallsFarther) {
  Raise();
  moth->isToDestination = true;
  FireAt(18, 0);  // 1 away: the shadow 1.2 beyond
  Step(1);
  float nearScale = On<yl::SpriteRenderer>("Shadow")->transform()->localScale().x;
  // Compared with the curve's own value and not a fixed number, so the test does not depend on how
  // the curve runs between its two keys.
  EXPECT_NEAR(nearScale, caster->scaleCurve.Evaluate(1.2f), 1e-4f);
  EXPECT_LT(nearScale, 1);
  // Now 3 away, so the shadow falls 3.6 beyond the moth, still within the curve's last key at 4.
  FireAt(16, 0);
  Step(1);
  EXPECT_LT(On<yl::SpriteRenderer>("Shadow")->transform()->localScale().x, nearScale);
}

// The time lapse over a hero, the sky's three points and the night light.
class EhuoLapseTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The light curve ends at 3, the length of one day. The moon for tonight starts at (1, 4), off
    // the path, and has a child so that the test can see whether the fade reaches it too.
    Load(R"({"objects": [
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(0, 0).substr(1) + R"(,
      {"id": "light", "name": "Night", "components": [{"type": "Light2D", "lightType": "global", "intensity": 0.55}]},
      {"id": "sun", "name": "Sun", "components": [{"type": "SpriteRenderer"}]},
      {"id": "moon", "name": "Moon", "components": [{"type": "SpriteRenderer"}]},
      {"id": "once", "name": "MoonTonight", "position": [1, 4, 0], "components": [{"type": "SpriteRenderer"}],
       "children": [{"name": "Wisp", "components": [{"type": "SpriteRenderer"}]}]},
      {"id": "p0", "name": "P0", "position": [-3, 0, 0]},
      {"id": "p1", "name": "P1", "position": [0, 5, 0]},
      {"id": "p2", "name": "P2", "position": [3, 0, 0]},
      {"name": "Lapse", "components": [{"type": "AI_Ehuo_DataTime", "sun": "sun", "moon": "moon", "moonOnce": "once",
        "light": "light", "lightCurve": [[0, 0.5], [1.5, 1], [3, 0.5]], "movePath": ["p0", "p1", "p2"]}]}]})");
    lapse = On<AI_Ehuo_DataTime>("Lapse");
    hero = TakeHero();
    ASSERT_TRUE(lapse && hero);
    Step(2);
  }
  // The time scale is global and outlives the scene. It is reset even when a failed assertion
  // leaves a test in the middle of the lapse, or later tests would run at the wrong speed.
  void TearDown() override {
    yl::Time::timeScale = 1;
    KitTest::TearDown();
  }
  AI_Ehuo_DataTime* lapse = nullptr;
  PlayerCtrl* hero = nullptr;
};

TEST_F(EhuoLapseTest, TenDaysRunAtDoubleSpeedWhileTheHeroKeepsHisPaceThenAllIsAsBefore) {
  ASSERT_EQ(lapse->wps.size(), 3u);
  EXPECT_EQ(lapse->wpsonce.size(), 2u) << "the first point left out";
  // Both speeds are taken before the start, because the lapse changes them in place and they are
  // what it must restore.
  const float speed = hero->moveSpeed, base = hero->baseMoveSpeed;
  int calls = 0;
  lapse->ToDoXun([&] { ++calls; });
  lapse->ToDoXun([&] { ++calls; });  // a second start while running changes nothing
  EXPECT_EQ(yl::Time::timeScale, EhuoLapse::kTimeScale);
  // The clock runs twice as fast, so the hero's own speeds are halved and the product stays what
  // it was.
  EXPECT_FLOAT_EQ(hero->moveSpeed * yl::Time::timeScale, speed) << "the hero walks as fast as before";
  EXPECT_FLOAT_EQ(hero->baseMoveSpeed * yl::Time::timeScale, base);
  // 3 s for tonight's moon, ten days of 3 s: 33 s of the world's time, half of it real.
  Seconds(16);
  // 16 real seconds are 32 of the 33 world seconds, so the last day is still running. The next 0.7
  // s brings the total to 33.4 and ends it.
  EXPECT_TRUE(lapse->Running());
  EXPECT_GT(lapse->DaysPassed(), 5);
  Seconds(0.7f);
  EXPECT_FALSE(lapse->Running());
  EXPECT_EQ(lapse->DaysPassed(), EhuoLapse::kDays);
  EXPECT_EQ(yl::Time::timeScale, 1);
  EXPECT_FLOAT_EQ(hero->moveSpeed, speed) << "back to his own speeds";
  EXPECT_FLOAT_EQ(hero->baseMoveSpeed, base);
  EXPECT_NEAR(lapse->moonyunFadeAmount, 0.25f, 1e-4f);
  EXPECT_NEAR(On<yl::SpriteRenderer>("MoonTonight/Wisp")->material()->GetFloat("_FadeAmount"), 0.25f, 1e-4f);
  // The clock and the speeds are already restored here, but the callback comes later; code that
  // waits for it must not take the end of the lapse as its signal.
  EXPECT_EQ(calls, 0) << "not before tonight's moon is back up";
  Seconds(0.5f);
  EXPECT_EQ(calls, 1);
  // The moon stops at P1, the middle point of the path, and does not go on to P2.
  yl::Vec3 up = On<yl::SpriteRenderer>("MoonTonight")->transform()->position();
  EXPECT_NEAR(up.x, 0, 1e-3f);
  EXPECT_NEAR(up.y, 5, 1e-3f);
  // A lapse that has finished refuses to start again, just as a running one did above.
  lapse->ToDoXun([&] { ++calls; });
  Seconds(1);
  EXPECT_EQ(yl::Time::timeScale, 1) << "the days pass once";
}

// However the chapter is left mid-lapse, the next scene runs at the normal pace.
class EhuoExitTest : public ChapterTest {
 protected:
  // Each case calls this by hand as well, so no case can pass on a clock left over from the one
  // before, nor fail because of it.
  void TearDown() override {
    yl::Time::timeScale = 1;
    ChapterTest::TearDown();
  }
};

TEST_F(EhuoExitTest, LeavingDuringTheLapseByAnyWayPutsTheClockBack) {
  enum How { Back, Restart, Finish, SceneChange };
  struct Case {
    const char* name;
    How how;
  };
  const Case cases[] = {
      {"the back button", Back},
      {"a restart", Restart},
      {"the chapter's end", Finish},
      {"another scene loaded (the ending)", SceneChange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Boot(ChapterRecord(3, 20));
    // The lapse gets only a moon and two points; the sun, the light and the hero are left out.
    Chapter({{"stageIndex", 13}}, nlohmann::json::parse(R"([
      {"id": "p0", "name": "P0", "position": [-3, 0, 0]}, {"id": "p1", "name": "P1", "position": [0, 5, 0]},
      {"id": "once", "name": "Moon", "components": [{"type": "SpriteRenderer"}]},
      {"name": "Lapse", "components": [{"type": "AI_Ehuo_DataTime", "moonOnce": "once", "movePath": ["p0", "p1"]}]}])"));
    RunOpening();
    auto* lapse = yl::FindObjectOfType<AI_Ehuo_DataTime>(true);
    ASSERT_TRUE(lapse);
    lapse->ToDoXun({});
    // Thirty frames are far less than the lapse needs, so every exit happens while it is running.
    Step(30);
    // Without this check the test would also pass if the lapse had never touched the clock.
    ASSERT_EQ(yl::Time::timeScale, EhuoLapse::kTimeScale);
    // The first three routes go through the chapter or its interface; the last loads a scene
    // directly, so the clock cannot depend on the chapter being asked to leave.
    switch (c.how) {
      case Back: ui->OnBackClickEvent.Invoke(); break;
      case Restart: ch->RestartCurrentScene(); break;
      case Finish: ch->LoadNextScene(); break;
      case SceneChange: ASSERT_TRUE(LoadScene("99_End", R"({"objects": [{"name": "Ending"}]})")); break;
    }
    // No frame has been stepped since the exit, so the reset must happen within the call itself.
    // The check two seconds later catches a lapse that lives on and speeds the clock up again.
    EXPECT_EQ(yl::Time::timeScale, 1) << "at once, so the way out does not hurry either";
    Seconds(2);
    EXPECT_EQ(yl::Time::timeScale, 1);
  }
}

}  // namespace
