/*
 * Tests a riverbank chapter in which the camera's travel drives the sun, and the sun's progress
 * sets the time of day for the mayflies. After a table test of the day's stages, one scene serves
 * the rest: moving the camera changes light, animations and what the adults accept, while forced
 * drops hatch an egg, feed a chick and merge the adults into a young mayfly. Drops on the tree go
 * through a real glyph, since the tree must know which world object the character came from. Many
 * checks come in pairs, just before and just after a delay runs out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/chapters/fuyou/FuyouActors.h"
#include "game/chapters/fuyou/SceneManager_Fuyou.h"
#include "game/chars/SingleCharController.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Each stage leaves out its lower bound and includes its upper one: 0.33 is still morning and
// 0.331 is noon, while 0 has no stage and 1 is still evening. Outside the day the larva's size is
// 0.
TEST(FuyouDay, TheDaysStagesAndTheLarvasSizeFollowTheProgress) {
  struct Case {
    float t;
    LifeType stage;
    float larva;
  } cases[] = {
      {0, LifeType::None, 0},          {0.01f, LifeType::Morning, 0.52f}, {0.33f, LifeType::Morning, 0.52f},
      {0.331f, LifeType::Noon, 0.68f}, {0.66f, LifeType::Noon, 0.68f},     {0.661f, LifeType::Evening, 0.8f},
      {1, LifeType::Evening, 0.8f},    {1.01f, LifeType::None, 0},         {-0.2f, LifeType::None, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FuyouDay::StageAt(c.t), c.stage) << c.t;
    EXPECT_FLOAT_EQ(FuyouDay::LarvaScale(FuyouDay::StageAt(c.t)), c.larva) << c.t;
  }
}

// A riverbank over small stand-ins: a camera the test moves, the sun with a straight height curve
// (y = x / 10), a gradient from red to blue and a light whose intensity runs 1 -> 0; two adult
// mayflies on a three-animation puppet with their drop targets, a larva as the young one, the
// egg, the chick and the big bird, the flushed mayfly, and the great tree with its thicket.
class FuyouTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Each animation turns a single bone, which is enough to give it a name and a length. The
    // lengths matter: the bird's "eat" and the tree's animations last 0.5 s, and the tests below
    // time their waits by that.
    Write("data/puppets/fly.json", R"({"name": "fly", "bones": [{"name": "root"}, {"name": "w", "parent": "root"}],
      "animations": {"idle": {"bones": {"w": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
      "idle2": {"bones": {"w": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]}}},
      "change2": {"bones": {"w": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": -40}]}}}}})");
    Write("data/puppets/bird.json", R"({"name": "bird", "bones": [{"name": "root"}, {"name": "h", "parent": "root"}],
      "animations": {"idle": {"bones": {"h": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
      "eat": {"bones": {"h": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -40}]}}}}})");
    Write("data/puppets/tree.json", R"({"name": "tree", "bones": [{"name": "root"}, {"name": "c", "parent": "root"}],
      "animations": {"yin": {"bones": {"c": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 1}]}}},
      "xian": {"bones": {"c": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 2}]}}},
      "talk": {"bones": {"c": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 3}]}}},
      "idle": {"bones": {"c": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 4}]}}}}})");
    // Returns one object with a trailing comma, so it can only stand before another object in the
    // list. Both adults watch the same sun and accept the same character, and differ in x and
    // isGong.
    auto adult = [](const char* id, float x, bool gong) {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
             R"(, 1, 0], "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/fly.json"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["蜉"]},
        {"type": "AI_Fuyou_fuyou", "isGong": )" + (gong ? "true" : "false") + R"(, "ai_fuyou_sun": "sun"}]},)";
    };
    // Gravity is 0, so these objects stay where they are placed without any ground. Extra
    // components go in through more, which must begin with a comma; this is how the young one
    // becomes a mayfly as well as something to pick up.
    auto held = [](const char* id, const char* ch, float x, const std::string& more) {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
             R"(, 1, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false})" +
             more + "]},";
    };
    // The height curve has slope 0.1 at both keys, which makes it a straight line, so a test can
    // work out the sun's height by hand. The intensity keys have slope -1 for the same reason.
    Load(R"({"objects": [
      {"id": "cam", "name": "Cam", "position": [0, 0, -10]},
      {"id": "halo", "name": "Halo", "components": [{"type": "SpriteRenderer"}]},
      {"id": "sun", "name": "Sun", "position": [6.56, 0, 5], "components": [{"type": "SpriteRenderer"},
        {"type": "Light2D", "lightType": "global"},
        {"type": "AI_Fuyou_Sun", "cameraTrans": "cam", "sr": "sun", "sr_Riyuan": "halo", "sunLight": "sun",
         "moveYCurve": [[0, 0, 0.1, 0.1], [100, 10, 0.1, 0.1]],
         "sr_sunColor": [[0, "#ff0000"], [1, "#0000ff"]], "sunIntensity": [[0, 1, -1, -1], [1, 0, -1, -1]],
         "sunColor": [[0, "#ffffff"], [1, "#000000"]]}]},
      )" + adult("male", 30, true) + adult("female", 32, false) +
         held("young", "蝣", 40, R"(, {"type": "AI_Fuyou_fuyou", "isYouchong": true, "ai_fuyou_sun": "sun"})") +
         held("fu", "蜉", 12, "") + held("worm", "虫", 14, "") + R"(
      {"id": "egg", "name": "Egg", "position": [10, 1, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, {"type": "Interactable_DropObject", "dropStrs": ["孵"]}]},
      {"id": "spot", "name": "BirdSpot", "position": [10, 2, 0], "children": [
        {"id": "small", "name": "Small", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/bird.json"},
          {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, {"type": "Interactable_DropObject", "dropStrs": ["虫"]}]},
        {"id": "big", "name": "Big", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/bird.json"}]}]},
      {"id": "thicket", "name": "Thicket", "position": [55, 0, 0]},
      {"id": "tree", "name": "Tree", "position": [52, 0, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/tree.json", "animation": "yin", "loop": false},
        {"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["蝣", "虫"]},
        {"type": "AI_Fuyou_Dashu", "rolename": "Dashu", "inter_tree": "tree", "wayBlock": "thicket"}]},
      {"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform"}, {"type": "SingleCharController"}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Fuyou", "stageIndex": 12,
        "openFadeDuartion": 0.1, "inter_fu": "fu", "inter_fuyouSmall": "young", "inter_smallBrid": "small",
        "inter_dropEgg": "egg", "inter_dropFuyou_Male": "male", "inter_dropFuyou_FeMale": "female",
        "skelSmallBrid": "small", "skelBigBrid": "big"}]}]})");
    sun = On<AI_Fuyou_Sun>("Sun");
    male = On<AI_Fuyou_fuyou>("male");
    female = On<AI_Fuyou_fuyou>("female");
    young = On<AI_Fuyou_fuyou>("young");
    mgr = On<SceneManager_Fuyou>("Chapter");
    tree = On<AI_Fuyou_Dashu>("Tree");
    glyph = On<SingleCharController>("Glyph");
    ASSERT_TRUE(sun && male && female && young && mgr && tree && glyph);
    // Lets the 0.1 s opening fade pass and the components start, so a test begins with the birds
    // already hidden.
    Seconds(0.3f);
  }
  // The camera moves to x and the sun follows in the next frame.
  void CameraTo(float x) {
    // The one frame is needed because the sun reads the camera's position during its update; a
    // check made straight after the move would see the old day.
    On<yl::Transform>("Cam")->SetPosition({x, 0, -10});
    Step(1);
  }
  yl::Vec3 SunAt() { return sun->transform()->position(); }
  // Looks only at the object's own flag and not at its parents'. A missing object also counts as
  // inactive, so a false result does not tell hidden from gone.
  bool Active(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    return go && go->activeSelf();
  }
  // A glyph of `ch` linked to the world object `from` (or none), let go over `target`.
  void DropOn(const std::string& target, const std::string& ch, const std::string& from) {
    // The glyph is given the address of word, which is a field and not a local so that the address
    // stays valid after this helper returns.
    word = WordInfo{ch};
    glyph->SetWordInfo(&word);
    glyph->linkInterableGo = yl::Ref<CharHolder>(from.empty() ? nullptr : On<Interactable_Object>(from));
    // Puts the glyph in the state of a drag in progress that has not yet landed on anything.
    glyph->isDraging = true;
    glyph->isAttachedGo = false;
    glyph->selfRectTrans->SetAnchoredPosition({0, 50});
    yl::PointerEventData e;
    e.pointerDrag = yl::Ref<yl::GameObject>(glyph->gameObject());
    // The target receives the drop before the glyph's drag ends, the order in which an interface
    // delivers the two events.
    On<Interactable_DropObject>(target)->OnDrop(e);
    glyph->OnEndDrag(e);
  }
  std::string Anim(const std::string& path) { return On<yl::SkeletonAnimation>(path)->AnimationName(); }
  // Tells whether the adult would accept a character at present.
  bool Open(AI_Fuyou_fuyou* f) { return f->inter_drop->canBeDrop; }

  AI_Fuyou_Sun* sun = nullptr;
  AI_Fuyou_fuyou *male = nullptr, *female = nullptr, *young = nullptr;
  SceneManager_Fuyou* mgr = nullptr;
  AI_Fuyou_Dashu* tree = nullptr;
  SingleCharController* glyph = nullptr;
  WordInfo word{"蝣"};
};

TEST_F(FuyouTest, TheCamerasTravelCarriesTheSunAndTheDayBothWays) {
  // The sun travels from x = 6.56 to 54.28, a length of 47.72, while the camera travels 62.58. It
  // therefore moves about 0.76 units for each unit of the camera.
  EXPECT_FLOAT_EQ(sun->moveLength, 47.72f);
  EXPECT_NEAR(sun->cameraRate, 47.72f / 62.58f, 1e-6);
  // 31.29 of camera travel: half the sun's way, noon.
  CameraTo(31.29f);
  EXPECT_NEAR(SunAt().x, 6.56f + 23.86f, 1e-3);
  // The curve is read at the old x of 6.56, giving 0.656. Read at the new x of 30.42 it would give
  // about 3.04, so the order of the two steps shows in this number.
  EXPECT_NEAR(SunAt().y, 0.656f, 0.01f) << "the height is the curve at the sun's x before the move";
  EXPECT_FLOAT_EQ(SunAt().z, 5);
  EXPECT_NEAR(sun->LastProgress(), 0.5f, 1e-4);
  auto* light = On<yl::Light2D>("Sun");
  // Halfway through the day both straight ramps are at their middle: the intensity between 1 and
  // 0, and the colour between red and blue.
  EXPECT_NEAR(light->intensity, 0.5f, 0.01f);
  yl::Color c = On<yl::SpriteRenderer>("Sun")->color;
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
  EXPECT_EQ(On<yl::SpriteRenderer>("Halo")->color, c) << "the glow is tinted like the sun";
  EXPECT_EQ(male->LiftType(), LifeType::Noon);
  EXPECT_EQ(Anim("male"), "idle2");
  EXPECT_TRUE(Open(male) && Open(female));
  EXPECT_NEAR(young->transform()->localScale().x, 0.68f, 1e-5);

  // Further right: evening; the adults play their change once and take nothing.
  CameraTo(50);
  // 50 of 62.58 is a progress of about 0.8, past the 0.66 where evening begins.
  EXPECT_EQ(female->LiftType(), LifeType::Evening);
  EXPECT_EQ(Anim("female"), "change2");
  EXPECT_FALSE(Open(male) || Open(female));
  EXPECT_NEAR(young->transform()->localScale().x, 0.8f, 1e-5);

  // Back to the left: noon again, and the adults accept characters again.
  CameraTo(31.29f);
  // The stage follows the position and not the time played, so going back has to undo the
  // evening's animation and open the drops again.
  EXPECT_EQ(male->LiftType(), LifeType::Noon);
  EXPECT_EQ(Anim("male"), "idle2");
  EXPECT_TRUE(Open(male) && Open(female));

  // Far beyond the end: the sun goes on, but the light, its colour and the stages stay.
  float before = light->intensity;
  // This is nearly twice the full travel, a progress of about 1.9. The last valid progress is the
  // 0.5 of the step before, and light and stage keep to that instead of jumping to the end of the
  // day.
  CameraTo(120);
  EXPECT_GT(SunAt().x, 54.28f);
  // A second move beyond the end shows that the values hold from frame to frame, not just in the
  // frame that crossed the limit.
  CameraTo(125);
  EXPECT_FLOAT_EQ(light->intensity, before);
  EXPECT_NEAR(sun->LastProgress(), 0.5f, 1e-4);
  EXPECT_EQ(male->LiftType(), LifeType::Noon);
}

TEST_F(FuyouTest, TheEggHatchesAndTheFedChickGrowsIntoTheBigBirdThatBringsFu) {
  // The scene leaves both birds active, so their being hidden here is the work of the chapter's
  // start.
  EXPECT_FALSE(Active("BirdSpot/Small"));
  EXPECT_FALSE(Active("BirdSpot/Big"));
  std::vector<int> raised;
  auto sub = mgr->OnCustomHelptipEvent.Listen([&](int id) { raised.push_back(id); });
  On<Interactable_DropObject>("Egg")->ForceSuccessDrop("孵");
  // One check at 0.2 s and one at 0.4 s lie on either side of the 0.3 s fade. The chick must not
  // appear without the egg having gone.
  Seconds(0.2f);
  EXPECT_TRUE(Active("Egg")) << "the egg fades for 0.3 s first";
  Seconds(0.2f);
  EXPECT_FALSE(Active("Egg"));
  EXPECT_TRUE(Active("BirdSpot/Small"));

  On<Interactable_DropObject>("BirdSpot/Small")->ForceSuccessDrop("虫");
  Step(1);
  EXPECT_EQ(Anim("BirdSpot/Small"), "eat");
  // The whole change takes 0.5 + 0.2 + 0.4 = 1.1 s. The big bird must be absent at 0.6 s and
  // present at 1.2 s.
  Seconds(0.6f);  // eat (0.5 s) + 0.2 s, then a 0.4 s fade
  EXPECT_FALSE(Active("BirdSpot/Big"));
  Seconds(0.6f);
  EXPECT_FALSE(Active("BirdSpot/Small"));
  EXPECT_TRUE(Active("BirdSpot/Big"));
  // The position is relative to the spot both birds share, so the big one sits a quarter of a unit
  // below it.
  EXPECT_EQ(On<yl::Transform>("BirdSpot/Big")->localPosition(), (yl::Vec3{0, -0.25f, 0}));
  EXPECT_EQ(Anim("BirdSpot/Big"), "idle");
  EXPECT_TRUE(Active("fu"));

  auto* fu = On<Interactable_Object>("fu");
  // Raises the event of a successful pick-up directly. The list must then hold exactly one id, so
  // a tip raised earlier, during the hatching or the feeding, would also fail the test.
  fu->OnSuccessGetEvent.Invoke(fu);
  EXPECT_EQ(raised, std::vector<int>{112001});
}

TEST_F(FuyouTest, ADropOnEitherAdultMakesTheYoungOneWhereItWasAndTheAdultsGo) {
  auto* youngObj = On<Interactable_Object>("young");
  Seconds(0.2f);
  EXPECT_FALSE(youngObj->CanInteractable) << "the larva keeps out of sight until the adults become it";
  On<Interactable_DropObject>("female")->ForceSuccessDrop("蜉");
  Step(1);
  // The female stands at 32, the male at 30 and the larva began at 40, so 32 can only come from
  // the adult that took the drop.
  EXPECT_NEAR(youngObj->transform()->position().x, 32, 1e-4) << "the young one comes where the drop was";
  EXPECT_TRUE(youngObj->CanInteractable);
  // The adults do not vanish in the same frame as the drop; the check half a second later shows
  // that both go, including the one that took nothing.
  EXPECT_TRUE(Active("male"));
  Seconds(0.5f);
  EXPECT_FALSE(Active("male"));
  EXPECT_FALSE(Active("female"));
  // The male is already hidden, but the drop is forced on it all the same. A second merge would
  // move the young one to 30.
  On<Interactable_DropObject>("male")->ForceSuccessDrop("蜉");
  EXPECT_NEAR(youngObj->transform()->position().x, 32, 1e-4) << "the merge happens once";
}

TEST_F(FuyouTest, OnlyTheYoungMayflyWakesTheTreeWhichHidesAgainAtTheEndOfItsTalk) {
  auto* worm = On<Interactable_Object>("worm");
  auto* youngObj = On<Interactable_Object>("young");
  // Something else dropped: the tree stays a shadow; its object comes back 0.3 s after the drop's
  // success (itself 0.15 s after the drop).
  worm->SetInteractAble(false);
  // The worm was made untouchable first, so that its becoming touchable again is a visible change.
  // It is due 0.15 + 0.3 = 0.45 s after the drop, and the checks fall at 0.35 s and 0.5 s.
  DropOn("Tree", "虫", "worm");
  Seconds(0.35f);
  EXPECT_FALSE(tree->Woken());
  EXPECT_FALSE(worm->CanInteractable);
  Seconds(0.15f);
  EXPECT_TRUE(worm->CanInteractable);
  // A 蝣 made in the centre has no world object: not the larva either.
  DropOn("Tree", "蝣", "");
  // The character is the right one here and only the link to a world object is missing, so the
  // tree cannot be judging by the character alone.
  Seconds(0.3f);
  EXPECT_FALSE(tree->Woken());

  DropOn("Tree", "蝣", "young");
  // The success comes 0.15 s after the drop, so at 0.2 s the tree has just begun to show itself.
  Seconds(0.2f);
  EXPECT_TRUE(tree->Woken());
  EXPECT_EQ(Anim("Tree"), "xian");
  Seconds(0.3f);
  EXPECT_TRUE(youngObj->CanInteractable);
  // 0.8 s after the drop the 0.5 s "xian" animation, begun at about 0.15 s, has ended and the tree
  // has changed its resting state.
  Seconds(0.3f);
  EXPECT_EQ(tree->baseState, "idle") << "after showing itself the tree rests awake";

  // The end of some other talk must leave the tree visible. Only the second call, with its own
  // name and id, sends it back.
  tree->OnEndItemTalk("Other", 11203001);
  EXPECT_FALSE(tree->Hidden());
  tree->OnEndItemTalk("Talk_End", 11203003);
  EXPECT_TRUE(tree->Hidden());
  EXPECT_EQ(Anim("Tree"), "yin");
  // The thicket is the tree's wayBlock, so the way past it opens when the talk is over and not
  // when the tree wakes.
  EXPECT_FALSE(Active("Thicket"));
  EXPECT_TRUE(tree->list_State.empty());
}

TEST_F(FuyouTest, TheMaleFlickersAndTurnsAsTheHeroComesAndGoes) {
  auto* sk = On<yl::SkeletonAnimation>("male");
  male->Flicker(true);
  // The turn must come between 0.15 s and 0.4 s after the start, so a male that flipped at once
  // would fail the first check.
  Seconds(0.15f);
  EXPECT_FALSE(sk->FlipX()) << "it turns after the first half";
  Seconds(0.25f);
  EXPECT_TRUE(sk->FlipX());
  // Leaves the first flicker time to finish, so that the second starts from rest and is counted by
  // itself.
  Seconds(0.4f);
  male->Flicker(false);
  Seconds(0.7f);
  // The argument decides the facing: true ends flipped and false ends unflipped, whichever way the
  // male looked before.
  EXPECT_FALSE(sk->FlipX());
  EXPECT_EQ(male->Flickers(), 2);
}

}  // namespace
