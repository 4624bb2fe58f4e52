/*
 * Plays a chapter's opening frame by frame and checks when it gives control back. The first test
 * builds a scene for each combination of fade, walk and cutscene, notes when each of the three
 * flags is seen up, and compares the latest of those times with the moment the chapter reports its
 * end. It then lets the scene run on to see that the end came once and nothing was saved. The
 * second test replaces the cover colour and the fade length with the scene's own values.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "game/world/PlayerCtrl.h"
#include "tests/game/chapters/ChapterFixture.h"
#include "tests/game/world/WorldFixture.h"

YL_REGISTER_COMPONENT(TestChapter);

namespace {

constexpr float kFrame = 1.f / 60.f;

class ChapterOpeningTest : public ChapterTest {
 protected:
  // The puppet file has to be on disk before a scene is loaded, because the hero's
  // SkeletonAnimation names it. The base set-up runs first.
  void SetUp() override {
    ChapterTest::SetUp();
    yl::Physics2D::ResetSettings();
    Write("data/puppets/p.json", kPuppet);
  }
};

// Control comes back on the frame the last of the three waits (fade, walk, cutscene) ends, and
// not a frame before.
TEST_F(ChapterOpeningTest, ControlComesBackWhenTheFadeTheWalkAndTheCutsceneHaveAllEnded) {
  enum Last { Fade, Walk, Cutscene };
  struct Case {
    const char* name;
    float cutscene;  // seconds, none when negative
    float walkTo;    // start point x (the hero stands at 0), no walk when NaN
    bool startPoint;
    Last last;
    float expected;  // seconds after the opening began
  };
  // NaN marks "no walk", since 0 and negative numbers are valid positions. It compares unequal
  // even to itself, so only std::isnan can detect it.
  const float none = std::nanf("");
  const float speed = 4.f;  // hero speed, units per second
  // Walk targets are speed times seconds: 4 * 3 puts the start point at x = 12, three seconds
  // away. The expected time is the longest of the 2 s fade, the walk and the cutscene, with one
  // frame added when the cutscene is last.
  const Case cases[] = {
      {"no walk, no cutscene", -1, none, false, Fade, 2.f},
      {"cutscene ends before the fade", 1.f, none, false, Fade, 2.f},
      {"cutscene ends after the fade", 3.f, none, false, Cutscene, 3.f + kFrame},
      {"walk ends before the fade", -1, speed * 0.5f, true, Fade, 2.f},
      {"walk ends after the fade", -1, speed * 3.f, true, Walk, 3.f},
      {"walk after the fade, cutscene later still", 4.f, speed * 3.f, true, Cutscene, 4.f + kFrame},
      {"cutscene after the fade, walk later still", 2.5f, speed * 3.5f, true, Walk, 3.5f},
      {"a walk asked for without a start point", -1, 5.f, false, Fade, 2.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework sets the fixture up once per test, so each case rebuilds it by hand. The
    // framework's own TearDown then matches the last SetUp.
    TearDown();
    SetUp();
    Boot(ChapterRecord(0, 20));
    nlohmann::json settings = {{"cutscene", c.cutscene}};
    nlohmann::json extra = {
        {{"name", "Ground"}, {"layer", "Ground"}, {"position", {0, -1, 0}},
         {"components", {{{"type", "BoxCollider2D"}, {"size", {100, 2}}}}}},
        {{"name", "SceneUniversalMgr"}, {"components", {{{"type", "SceneUniversalMgr"}, {"playerCtrl", "hero"}}}}},
        {{"id", "hero"}, {"name", "Hero"}, {"layer", "Player"}, {"position", {0, 0.02, 0}},
         {"components", {{{"type", "SkeletonAnimation"}, {"skeletonData", "puppets/p.json"}},
                         {{"type", "Rigidbody2D"}, {"fixedRotation", true}},
                         {{"type", "BoxCollider2D"}, {"size", {0.5, 1}}, {"offset", {0, 0.5}}, {"friction", 0}},
                         {{"type", "PlayerCtrl"}, {"rolename", "hero"}}}}}};
    if (!std::isnan(c.walkTo)) {
      settings["moveToStartPos"] = true;
      if (c.startPoint) {
        extra.push_back({{"id", "start"}, {"name", "StartPoint"}, {"position", {c.walkTo, 3, 0}}});
        settings["startpos"] = "start";
      }
    }
    Chapter(settings, extra);
    auto* hero = yl::FindObjectOfType<PlayerCtrl>();
    ASSERT_TRUE(hero);
    hero->SetSpeed(speed);
    auto* corner = On<yl::CanvasGroup>("GlobalUI/Canvas/UIRoot/Corner");
    ASSERT_TRUE(corner);

    // When each wait was last seen to end, in seconds after the opening began.
    float fadeAt = -1, walkAt = 0, cutAt = 0;
    // The walk and cutscene times start at 0, so a wait that never begins counts as already over;
    // the fade starts at -1, meaning not seen yet.
    bool walked = false;
    for (int i = 0; i < 6 * 60 && ch->ends == 0; ++i) {
      Step();
      yl::Physics2D::Simulate(kFrame);  // the headless loop runs no physics of its own
      ASSERT_EQ(ch->inits, 1);
      float t = yl::Time::time - ch->initAt;
      if (ch->isFadeEnd && fadeAt < 0) fadeAt = t;
      // While the flag is down the time is held at -1, so the first frame with the flag up again
      // records a new one.
      if (!ch->isMoveToStartPosEnd) walked = true, walkAt = -1;
      else if (walkAt < 0) walkAt = t;
      if (!ch->isCutscenesEnd) cutAt = -1;
      else if (cutAt < 0) cutAt = t;
      if (ch->ends == 0) {
        EXPECT_FALSE(InputOn()) << "input during the opening at " << t;
        EXPECT_FALSE(ui->InChapter()) << "in-scene UI up during the opening at " << t;
        EXPECT_TRUE(ch->IsOpening());
      }
    }
    ASSERT_EQ(ch->ends, 1) << "the opening never ended";
    EXPECT_EQ(ch->skips, 1);
    float end = ch->endAt - ch->initAt;
    float lastWait = std::max({fadeAt, walkAt, cutAt});
    EXPECT_NEAR(fadeAt, 2.f, 2 * kFrame) << "the fade keeps its default length";
    EXPECT_GE(fadeAt, 0.f);
    EXPECT_GE(end, lastWait - 1e-4f) << "control back before every wait ended";
    EXPECT_LE(end, lastWait + kFrame + 1e-4f) << "control back late";
    // Ending on a walk gets the wider tolerance: 0.15 s is 0.6 units at this speed.
    EXPECT_NEAR(end, c.expected, c.last == Walk ? 0.15f : 2 * kFrame);
    // Checks that the wait named by the case really was the last, since the total alone could
    // match by coincidence.
    float byLast = c.last == Fade ? fadeAt : c.last == Walk ? walkAt : cutAt;
    EXPECT_NEAR(byLast, lastWait, 1e-4f) << "another wait ended last";
    EXPECT_EQ(walked, c.startPoint) << "the walk ran or was skipped as set";
    if (c.startPoint) {
      EXPECT_NEAR(hero->transform()->position().x, c.walkTo, 0.2f) << "the hero arrived at the start point";
    }

    // Playing: input on, the UI coming up, the cover gone, and it all stays that way.
    EXPECT_TRUE(InputOn());
    EXPECT_FALSE(ch->IsOpening());
    EXPECT_EQ(ch->startRoutine, 0u);
    Step(30);
    EXPECT_TRUE(ui->InChapter());
    EXPECT_NEAR(corner->alpha, 1.f, 1e-3f);
    EXPECT_NEAR(fade->fadeUI->color.a, 0.f, 1e-3f);
    Step(120);
    EXPECT_EQ(ch->ends, 1);
    EXPECT_EQ(stageLoads, 0);
    EXPECT_EQ(Bytes(), savedBytes) << "the opening writes nothing";
  }
}

// The cover colour is what the screen shows first, and the fade takes the scene's own length.
TEST_F(ChapterOpeningTest, TheOpeningFadesFromTheCoverColourOverItsOwnLength) {
  Boot(ChapterRecord(0, 20));
  Chapter({{"coverColor", "#336699ff"}, {"openFadeDuartion", 0.5}});
  Step();
  // After one frame the colour is still nearly the pure cover: 0x33, 0x66 and 0x99 are 0.2, 0.4
  // and 0.6 of full.
  yl::Color c = fade->fadeUI->color;
  EXPECT_NEAR(c.r, 0x33 / 255.f, 0.02f);
  EXPECT_NEAR(c.g, 0x66 / 255.f, 0.02f);
  EXPECT_NEAR(c.b, 0x99 / 255.f, 0.02f);
  EXPECT_GT(c.a, 0.9f);
  RunOpening();
  EXPECT_NEAR(ch->endAt - ch->initAt, 0.5f, 2 * kFrame);
  EXPECT_NEAR(fade->fadeUI->color.a, 0.f, 1e-3f);
}

}  // namespace
