/*
 * Plays the chapter of the mother and her son on a small scene, with drops forced on four targets
 * in place of dragging. The chapter manager keeps a step number, and most checks pair a drop with
 * that number and with which figures are active or faded in. Delays are tested from both sides:
 * one look shortly before the effect is due and one shortly after. Each forced drop also runs two
 * steps, so the time since a drop is slightly longer than the waits add up to.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Particles.h"
#include "game/chapters/kit/RainEffect.h"
#include "game/chapters/muqing/MuqingActors.h"
#include "game/chapters/muqing/SceneManager_Muqing.h"
#include "game/fx/EffectObjects.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Builds one object that can be picked up. Gravity is zero and MustOnGround is off, so it stays
// exactly where the scene puts it and its position can be compared. Id and name are the same word.
std::string Held(const char* id, const char* ch, bool active, float x = 0, float y = 0) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "tag": "InterableObj", "active": )" +
         (active ? "true" : "false") + R"(, "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
         {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
         {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false}]})";
}

// Builds a figure with a skeleton; every figure shares one puppet file, since only its active
// flag, colour and position matter here.
std::string Figure(const char* id, bool active) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/mq.json", "animation": "idle"}]})";
}

// Builds a drop target. The characters come as JSON array text and are pasted in unquoted, so the
// caller writes the brackets. A target can be out of use in two ways: the cure is open but
// inactive, while the gate is active but closed by canBeDrop.
std::string Target(const char* id, const char* chars, bool open = true, bool active = true) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
         {"type": "Interactable_DropObject", "dropStrs": )" + chars + R"(, "canBeDrop": )" + (open ? "true" : "false") + "}]}";
}

// The tableaux over small stand-ins: the four figures and the grown man, the held objects, the
// four drop targets, rain, snow and the boy with his bubble.
class MuqingTest : public KitTest {
 protected:
  // The puppet file is written before the scene that refers to it. The cloud is placed at (1, 2),
  // so its own place can be told apart from the one the chapter gives it. The object list ends
  // with the hero, whose opening brace is cut off to put an id in front, and Load adds the closing
  // brackets.
  void SetUp() override {
    KitTest::SetUp();
    Write("data/puppets/mq.json", R"({"name": "mq", "bones": [{"name": "root"}], "slots": [],
      "animations": {"idle": {}, "run": {}, "move": {}}})");
    std::string objs = Held("yun", "孕", true) + "," + Held("mamaCut", "妈", false) + "," + Held("fuCut", "妇", false) +
                       "," + Held("yuCut", "妪", false) + "," + Held("rainObj", "雨", false, 1, 2) + "," +
                       Held("portrait", "她", false) + "," + Figure("yunfu", true) + "," + Figure("mama", false) + "," +
                       Figure("funv", false) + "," + Figure("laofu", false) + "," + Figure("man", false) + "," +
                       Figure("manIll", false) + "," + Target("mother", R"(["子", "奶"])") + "," +
                       Target("sky", R"(["水", "雪", "雨"])") + "," + Target("cure", R"(["药"])", true, false) + "," +
                       Target("gate", R"(["她"])", false) + R"(,
      {"id": "tipNai", "name": "tipNai", "components": [{"type": "MiscTip", "tipSR": "tipNai/Bubble"}],
       "children": [{"name": "Bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]},
      {"id": "rain", "name": "Rain", "components": [{"type": "RainEffect"}]},
      {"id": "snow", "name": "Snow", "components": [{"type": "ParticleSystem", "playOnAwake": true}]},
      {"id": "boy", "name": "Boy", "active": false, "components": [
        {"type": "AI_Muqin_Xiaoliaomu", "skel_xiaoliaomu": "boySkel", "tipXue": "tipXue"}],
       "children": [{"id": "boySkel", "name": "Puppet", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/mq.json"}]},
         {"id": "tipXue", "name": "TipXue", "components": [{"type": "MiscTip", "tipSR": "tipXue/Bubble"}],
          "children": [{"name": "Bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Muqing", "stageIndex": 20, "openFadeDuartion": 0.1,
        "inter_yun": "yun", "inter_mama": "mamaCut", "inter_fu": "fuCut", "inter_yu": "yuCut", "inter_rain": "rainObj",
        "inter_Ta_nv": "portrait", "inter_dropMuqin": "mother", "inter_dropShui": "sky", "inter_dropYi": "cure",
        "inter_dropTa": "gate", "tipNai": "tipNai", "yunfu": "yunfu", "mama": "mama", "funv": "funv", "laofu": "laofu",
        "liaomu_zhong": "man", "liaomu_Shengbing": "manIll", "goRain": "rain", "goSnow": "snow", "AI_xiaoliaomu": "boy",
        "endPVScene": "ending"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-12, 0).substr(1);
    Load(R"({"objects": [)" + objs + "]}");
    mgr = On<SceneManager_Muqing>("Chapter");
    ASSERT_TRUE(mgr);
    Step(20);
  }
  // Forces a drop and runs two steps, so that what the chapter does in response is visible to the
  // next check.
  void Drop(const char* target, const std::string& ch) {
    On<Interactable_DropObject>(target)->ForceSuccessDrop(ch);
    Step(2);
  }
  // Reads the object's own flag and not its parents', and finds inactive objects too, which most
  // of these checks need.
  bool Active(const char* id) { return yl::World::Get().Find(id, true)->activeSelf(); }
  float Alpha(const char* id) { return On<yl::SkeletonAnimation>(id)->color().a; }
  SceneManager_Muqing* mgr = nullptr;
};

// Rain is shown at once at the chapter's own position, while water brings the cloud a second later
// at the place it was loaded, x 1. The looks at about 0.5 and 1.2 seconds lie on either side of
// that second.
TEST_F(MuqingTest, TheSkyTakesRainAndWaterDifferently) {
  struct Case {
    const char* ch;
    bool shownAtOnce;
  };
  for (const Case c : {Case{"雨", true}, Case{"水", false}}) {
    SCOPED_TRACE(c.ch);
    // Gives each case a fresh chapter. The framework has already run SetUp before the body, so the
    // first pass takes that scene down as well, and the scene of the last pass is left for the
    // framework's own TearDown.
    TearDown();
    SetUp();
    auto* rain = On<RainEffect>("Rain");
    auto* cloud = On<Interactable_Object>("rainObj");
    EXPECT_FALSE(rain->IsRaining()) << "the chapter starts dry";
    Drop("sky", c.ch);
    Seconds(0.5f);
    EXPECT_TRUE(rain->IsRaining());
    EXPECT_NEAR(rain->intensity, SceneManager_Muqing::kRainIntensity, 1e-4f);
    EXPECT_EQ(Active("rainObj"), c.shownAtOnce);
    Seconds(0.7f);
    EXPECT_TRUE(Active("rainObj")) << "shown at the latest a second after the drop";
    yl::Vec3 p = cloud->transform()->position();
    if (c.shownAtOnce) EXPECT_NEAR(p.x, SceneManager_Muqing::kRainDropPos.x, 1e-4f);
    else EXPECT_NEAR(p.x, 1, 1e-4f) << "water's rain shows where the cloud was placed";
    cloud->OnSuccessGetEvent.Invoke(cloud);
    Seconds(1.5f);
    EXPECT_FALSE(rain->IsRaining()) << "the cloud taken stops the rain";
  }
}

// The tableaux follow one another only in their order: a character given out of turn changes
// nothing, and the chapter leaves for its ending only 2.5 s after "她" reaches the gate.
TEST_F(MuqingTest, TheTableauxComeInTheirOrderAndTheLastLeavesForTheEnding) {
  // The particle system has playOnAwake set, so it is the chapter that must have stopped it. Both
  // drops that follow use characters their open targets accept, which leaves the chapter's step
  // number as the thing that holds them back.
  EXPECT_FALSE(On<yl::ParticleSystem>("Snow")->isEmitting()) << "no snow at the start";
  Drop("mother", "奶");
  Drop("sky", "雪");
  EXPECT_EQ(mgr->step, 0);
  EXPECT_FALSE(On<yl::ParticleSystem>("Snow")->isEmitting());

  Drop("mother", "子");
  EXPECT_EQ(mgr->step, 1);
  EXPECT_TRUE(Active("mamaCut"));
  // The bubble is due 1.5 seconds after the drop: at about 1.0 it must be absent and at about 1.7
  // present, while the change from one woman to the next is already complete at the first look.
  Seconds(1);
  EXPECT_FALSE(Active("yunfu")) << "the pregnant woman gone once faded";
  EXPECT_NEAR(Alpha("mama"), 1, 1e-3f);
  EXPECT_FALSE(On<MiscTip>("tipNai")->IsShow);
  Seconds(0.7f);
  EXPECT_TRUE(On<MiscTip>("tipNai")->IsShow) << "the milk bubble 1.5 s after the child";

  Drop("mother", "奶");
  EXPECT_EQ(mgr->step, 2);
  Seconds(0.5f);
  EXPECT_FALSE(Active("Boy"));
  Seconds(0.7f);
  EXPECT_TRUE(Active("Boy")) << "the boy a second after the milk";

  // From here the story moves on by time alone, from step 3 to step 4 without another drop. The
  // waits add up from the snow: about 4.8 seconds and he is still there, 5.2 and he runs, 8.4 and
  // the grown man and old woman are shown, 11.6 and he is ill with the cure's target open.
  Drop("sky", "雪");
  EXPECT_EQ(mgr->step, 3);
  EXPECT_TRUE(On<yl::ParticleSystem>("Snow")->isEmitting());
  Seconds(4.8f);
  EXPECT_FALSE(On<AI_Muqin_Xiaoliaomu>("Boy")->RanOff());
  Seconds(0.4f);
  EXPECT_TRUE(On<AI_Muqin_Xiaoliaomu>("Boy")->RanOff()) << "he runs off five seconds into the snow";
  Seconds(3.2f);
  EXPECT_FALSE(Active("Boy"));
  EXPECT_TRUE(Active("man"));
  EXPECT_TRUE(Active("yuCut"));
  EXPECT_TRUE(Active("laofu"));
  Seconds(3.2f);
  EXPECT_EQ(mgr->step, 4);
  EXPECT_FALSE(Active("mother")) << "the mother's target goes with the grown son";
  EXPECT_TRUE(Active("cure"));
  EXPECT_TRUE(Active("manIll"));

  Drop("gate", "她");
  EXPECT_EQ(mgr->step, 4) << "the gate is closed until 她 has been taken";
  Drop("cure", "药");
  EXPECT_EQ(mgr->step, 5);
  EXPECT_TRUE(Active("portrait"));
  EXPECT_FALSE(On<yl::ParticleSystem>("Snow")->isEmitting());
  // Two seconds let the ill figure fade out and the healthy one fade back in, so the first is
  // inactive and the second fully opaque.
  Seconds(2);
  EXPECT_FALSE(Active("manIll"));
  EXPECT_NEAR(Alpha("man"), 1, 1e-3f);

  // Taking the portrait does two things: it opens the gate at once, and after a delay it fades the
  // old woman.
  auto* her = On<Interactable_Object>("portrait");
  her->OnSuccessGetEvent.Invoke(her);
  EXPECT_TRUE(On<Interactable_DropObject>("gate")->canBeDrop);
  Seconds(1.5f);
  EXPECT_NEAR(Alpha("laofu"), 0, 1e-3f) << "she fades a second after 她 is taken";
  // The start is read before the drop, so the two steps inside Drop count as walking too: about
  // 0.07 units at two units a second, well inside the tolerance of 0.2.
  float x0 = On<yl::SkeletonAnimation>("man")->transform()->position().x;
  Drop("gate", "她");
  EXPECT_EQ(mgr->step, 6);
  Seconds(2.3f);
  EXPECT_FALSE(mgr->IsQuitting());
  float x1 = On<yl::SkeletonAnimation>("man")->transform()->position().x;
  EXPECT_NEAR(x1 - x0, 2.3f * SceneManager_Muqing::kWalkSpeed, 0.2f) << "he walks away at two units a second";
  Seconds(0.4f);
  EXPECT_TRUE(mgr->IsQuitting()) << "the ending's way out 2.5 s after the last drop";
}

}  // namespace
