#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/chapters/rushi/RushiActors.h"
#include "game/chapters/rushi/SceneManager_Rushi.h"
#include "game/chars/SingleCharController.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/CameraFollow.h"
#include "game/world/TriggerEvent.h"
#include "engine/render/Camera.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// The line at 19.3 itself still counts as the near side, so the comparison is strict: 19.3 stays
// closed and 19.31 opens. Being far enough over does not help while the wall is whole, as the case
// at 25 shows.
TEST(RushiWallRule, TheBrokenWallOpensOnlyBeyondItsFarSideAndTheClosedWallSaysWhichTip) {
  struct Case {
    const char* what;
    bool broken;
    float x;
    bool open;
  } cases[] = {
      {"whole, far side", false, 25, false},
      {"broken, near side", true, 15, false},
      {"broken, on the line", true, 19.3f, false},
      {"broken, just beyond", true, 19.31f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(RushiWallRule::OpenForDrops(c.broken, c.x), c.open) << c.what;
  // The first argument is the list of characters the wall waits for now, the second the one let go
  // on it. A match gives the tip for that stage, and 0 means that no tip is due.
  EXPECT_EQ(RushiWallRule::ClosedTip({"锤"}, "锤"), 106003);
  EXPECT_EQ(RushiWallRule::ClosedTip({"补"}, "补"), 106004);
  EXPECT_EQ(RushiWallRule::ClosedTip({"补"}, "锤"), 0) << "a character the wall does not wait for";
}

// The village over small stand-ins: a hero, the dog with its mat, far point and barrier, the
// wall on a one-bone puppet whose "po" pushes the bone 100 px right in 0.3 s, its barriers, the
// lane's bar, the scholar, and scene tips that go once shown (so the test sees which came).
class RushiTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Write("data/puppets/wall.json", R"({"name": "wall", "pixelsPerUnit": 100, "bones": [{"name": "root"},
      {"name": "mid", "parent": "root"}], "slots": [], "animations": {"po": {"bones": {"mid": {"translate": [
      {"time": 0, "x": 0, "y": 0}, {"time": 0.3, "x": 100, "y": 0}]}}}}})");
    // The distances matter to the tests. The dog lies at 4 with its far point at 2 and its barrier
    // at 3, so a hero at -6 is already behind both. RunTo is a child of the yard, which puts it at
    // 21.8 - 12.5 = 9.3 in the world. The hero's entry writes its own brace and id, so substr(1)
    // drops the brace that HeroJson starts with.
    Load(R"({"objects": [
      {"id": "services", "name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero",
        "cameraFollow": "rig"}]},
      {"id": "cam", "name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 5}]},
      {"id": "rig", "name": "Rig", "components": [{"type": "CameraFollow", "camera": "cam", "followTarget": "hero",
        "isFollowY": true}]},
      {"id": "wellZone", "name": "WellZone", "position": [33, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [0.5, 0.5], "isTrigger": true}, {"type": "TriggerEvent"}]},
      {"id": "wellPoint", "name": "WellPoint", "position": [33.2, 0, 0]},
      {"id": "shaft", "name": "Shaft", "active": false, "position": [33.2, -2.3, 0]},
      {"id": "climber", "name": "Climber", "active": false, "position": [33.2, 0.2, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"}]},
      {"name": "Tips", "components": [{"type": "SceneTipHelper", "sceneTipDatas": [
        {"type": "Custom", "sceneTipID": 106002}, {"type": "Custom", "sceneTipID": 106003},
        {"type": "Custom", "sceneTipID": 106004}]}]},
      {"id": "mat", "name": "Mat", "position": [-3, 0, 0], "components": [
        {"type": "Interactable_Object", "charStr": "睡", "MustOnGround": false}]},
      {"id": "far", "name": "DogFar", "position": [2, 0, 0]},
      {"id": "barrier", "name": "DogBarrier", "active": false, "position": [3, 0, 0]},
      {"id": "dog", "name": "Dog", "position": [4, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [1, 1], "offset": [0, 0.5]},
        {"type": "Interactable_DropObject", "dropStrs": ["肉"]},
        {"type": "FleeCreature", "points": [[-2.41, 0]], "duration": 5, "disappear": false},
        {"type": "NPC_Rushi_Dog", "playerCtrl": "hero", "dogfarpoint": "far", "obstacleDog": "barrier", "boxCollider": "dog"}]},
      {"id": "wall", "name": "Wall", "position": [17.5, 0, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/wall.json"},
        {"type": "BoxCollider2D", "size": [3, 3], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["锤"], "canBeDrop": false}]},
      {"id": "wallL", "name": "WallLeft", "position": [15.7, 0, 0]},
      {"id": "wallR", "name": "WallRight", "active": false, "position": [19.25, 0, 0]},
      {"id": "bar", "name": "Bar", "position": [30, 0, 0]},
      {"name": "Yard", "position": [21.8, 0, 0], "children": [
        {"id": "runTo", "name": "RunTo", "position": [-12.5, 0, 0]},
        {"id": "ss", "name": "Scholar", "components": [{"type": "NPC_Rushi_Shusheng", "rolename": "Shusheng",
          "skelAnima_zuo": "seated", "skelAnima_zhan": "standing", "interWall": "wall"},
          {"type": "FleeCreature", "path": ["runTo"], "duration": 8}], "children": [
          {"id": "seated", "name": "Seated", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"}]},
          {"id": "standing", "name": "Standing", "active": false, "components": [
            {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"}]}]}]},
      {"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform"}, {"type": "SingleCharController"}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Rushi", "stageIndex": 6,
        "openFadeDuartion": 0.1, "interactable_DropObject_Wall": "wall", "interactable_DropObject_Dog": "dog",
        "inter_Shui": "mat", "wallSkel": "wall", "npc_shusheng": "ss", "npc_dog": "dog",
        "obstacleWallLeft": "wallL", "obstacleWallRight": "wallR", "obstacleGang": "bar",
        "sceneUniversalMgr": "services", "trigger_well": "wellZone", "jingPos1": "wellPoint", "skelPa": "climber",
        "wellShaft": "shaft"}]},
      {"id": "hero", )" + HeroJson(-6, 0).substr(1) + R"(]})");
    mgr = On<SceneManager_Rushi>("Chapter");
    dog = On<NPC_Rushi_Dog>("Dog");
    dogDrop = On<Interactable_DropObject>("Dog");
    wall = On<Interactable_DropObject>("Wall");
    mat = On<Interactable_Object>("Mat");
    tips = On<SceneTipHelper>("Tips");
    glyph = On<SingleCharController>("Glyph");
    hero = TakeHero();
    ASSERT_TRUE(mgr && dog && dogDrop && wall && mat && tips && glyph && hero);
    // Half a second outlasts the opening fade of 0.1 s, so the tests start in a chapter that has
    // settled.
    Seconds(0.5f);
  }
  // Reads a field of the chapter manager as text, which is why the tests compare with "broken" or
  // "true" rather than with an enum or a bool.
  std::string Field(const std::string& n) {
    std::string out;
    yl::QueryDeclaredField(*mgr, n, out);
    return out;
  }
  // The second argument makes Find see switched-off objects too. A missing object also gives
  // false, so a mistyped path would satisfy an EXPECT_FALSE.
  bool Active(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    return go && go->activeSelf();
  }
  // Which of the scene tips have been shown (each goes once shown).
  bool TipShown(int id) {
    // A tip counts as shown once its entry has left the list, so ask only for ids that SetUp put
    // there: an id that was never listed would read as shown.
    for (const auto& t : tips->sceneTipDatas)
      if (t.sceneTipID == id) return false;
    return true;
  }
  // The short wait lets the chapter see the new position, since the wall's canBeDrop depends on
  // the hero's x.
  void PlaceHero(float x) {
    hero->transform()->SetPosition({x, 0, 0});
    Seconds(0.1f);
  }
  // The strip's glyph of `ch` let go over the wall, through the drop path.
  void DropOnWall(const std::string& ch) {
    // The glyph is given the address of this word, so it is kept in the fixture and not in a local
    // that would be gone when the function returns.
    word = WordInfo{ch};
    glyph->SetWordInfo(&word);
    // These flags stand in for the start of a drag, which is not played here. The wall gets its
    // OnDrop before the glyph's OnEndDrag, so it judges a glyph that is still being dragged.
    glyph->isDraging = true;
    glyph->isAttachedGo = false;
    glyph->selfRectTrans->SetAnchoredPosition({0, 50});
    yl::PointerEventData e;
    e.pointerDrag = yl::Ref<yl::GameObject>(glyph->gameObject());
    wall->OnDrop(e);
    glyph->OnEndDrag(e);
    Seconds(0.3f);
  }
  // The order counts: the sleeping dog has canBeDrop off, and waking it is what switches that on.
  // The meat goes in by ForceSuccessDrop, without a glyph or a drag.
  void FeedTheDog() {
    mat->OnSuccessGetEvent.Invoke(mat);
    Seconds(0.2f);
    dogDrop->ForceSuccessDrop("肉");
    Seconds(0.2f);
  }
  // The value is in the puppet's pixels, 0 at rest and 100 when fully broken. A missing puppet or
  // bone gives -1, which lies outside that range and fails the checks.
  float MidX() {
    auto* sk = On<yl::SkeletonAnimation>("Wall");
    yl::Bone* b = sk ? sk->FindBone("mid") : nullptr;
    return b ? b->local.x : -1;
  }
  SceneManager_Rushi* mgr = nullptr;
  NPC_Rushi_Dog* dog = nullptr;
  Interactable_DropObject* dogDrop = nullptr;
  Interactable_DropObject* wall = nullptr;
  Interactable_Object* mat = nullptr;
  SceneTipHelper* tips = nullptr;
  SingleCharController* glyph = nullptr;
  PlayerCtrl* hero = nullptr;
  WordInfo word{"补"};
};

TEST_F(RushiTest, TakingSleepWakesTheDogThatBarksAtRandomAndBarsTheLaneUntilItIsFed) {
  EXPECT_FALSE(dogDrop->canBeDrop) << "asleep, the dog takes nothing";
  EXPECT_FALSE(dogDrop->Collider2d()->enabled());
  mat->OnSuccessGetEvent.Invoke(mat);
  Step(1);
  EXPECT_TRUE(dog->IsAwake());
  EXPECT_TRUE(dogDrop->canBeDrop);
  EXPECT_TRUE(dogDrop->Collider2d()->enabled());
  EXPECT_TRUE(Active("DogBarrier")) << "the hero stands behind the far point: at once";
  EXPECT_FALSE(TipShown(106002));
  EXPECT_EQ(dog->Barks(), 1);
  // Barks come 2 to 4.2 s apart, for as long as the dog is hungry.
  std::vector<int> gaps;
  // The dog has just barked once on waking, so the first gap is counted from that bark. Twenty
  // seconds with gaps of at most 4.2 s leave room for four of them, the least the test asks for.
  int last = 1, since = 0;
  for (int f = 0; f < 60 * 20; ++f) {
    Step(1);
    ++since;
    if (dog->Barks() != last) {
      gaps.push_back(since);
      since = 0;
      last = dog->Barks();
    }
  }
  ASSERT_GE(gaps.size(), 4u);
  // Gaps are counted in frames, 60 to the second, and the bounds leave a frame or two of slack for
  // rounding.
  for (int g : gaps) {
    EXPECT_GE(g, 2 * 60 - 1);
    EXPECT_LE(g, int(4.2f * 60) + 2);
  }
  EXPECT_FALSE(wall->canBeDrop);

  dogDrop->ForceSuccessDrop("肉");
  Seconds(0.2f);
  // The count is kept here and compared after the walk, to show that the fed dog stays silent all
  // the way to its bowl.
  int barks = dog->Barks();
  EXPECT_FALSE(dog->Barking());
  EXPECT_FALSE(Active("DogBarrier"));
  EXPECT_FALSE(dogDrop->canBeDrop);
  EXPECT_TRUE(dogDrop->Collider2d()->isTrigger()) << "the hero walks past the fed dog";
  EXPECT_TRUE(wall->canBeDrop) << "with the dog quiet the wall may be struck";
  Seconds(5.2f);
  EXPECT_NEAR(dog->transform()->position().x, -2.41f, 0.02f) << "at its bowl";
  EXPECT_EQ(dog->Barks(), barks);
}

// At 6 the hero is past the far point at 2, so the barrier at 3 would shut him in on the wrong
// side. It must wait until he has walked back.
TEST_F(RushiTest, TakingSleepBeyondTheDogsFarPointSendsTheHeroBackBeforeTheLaneCloses) {
  PlaceHero(6);
  mat->OnSuccessGetEvent.Invoke(mat);
  Step(1);
  EXPECT_FALSE(Active("DogBarrier")) << "not on top of him";
  Seconds(0.4f);
  EXPECT_NEAR(hero->transform()->position().x, 6, 0.05f) << "surprised first";
  Seconds(2.5f);
  EXPECT_NEAR(hero->transform()->position().x, 2, 0.3f);
  EXPECT_TRUE(Active("DogBarrier"));
  EXPECT_TRUE(TipShown(106002));
  // Whatever pace the walk back used, he must end with his own speed again.
  EXPECT_FLOAT_EQ(hero->moveSpeed, hero->baseMoveSpeed);
}

TEST_F(RushiTest, HammerBreaksTheWallAndMendOnlyTakesFromItsFarSideRunningTheBreakBackwards) {
  // Before the dog is quiet the wall refuses the hammer with its own tip.
  wall->Collider2d()->SetEnabled(true);
  // The drop goes through the glyph here, because a refusal with its tip belongs to the drop path,
  // while ForceSuccessDrop stands for a drop that was accepted.
  DropOnWall("锤");
  EXPECT_EQ(Field("wall"), "whole");
  EXPECT_TRUE(TipShown(106003));

  FeedTheDog();
  wall->ForceSuccessDrop("锤");
  Step(1);
  EXPECT_EQ(Field("wall"), "broken");
  // The wall's list now holds the mend instead of the hammer. The same list decides the tip, so a
  // refused mend gives 106004.
  EXPECT_EQ(wall->dropStrs, std::vector<std::string>{"补"});
  EXPECT_FALSE(Active("WallLeft"));
  Seconds(1.2f);
  EXPECT_NEAR(MidX(), 100, 1) << "the break played out";
  auto* scholar = On<NPC_Rushi_Shusheng>("Yard/Scholar");
  EXPECT_TRUE(scholar->Standing());
  // At the end of his scolding he runs off through the hole, 12.5 to the left of his yard, and is gone.
  scholar->OnEndItemTalk("SS_RunAway", 10603003);
  // Halfway through a run of 8 s he has covered half of 12.5, which puts him at 21.8 - 6.25 =
  // 15.55. The next 4.2 s carry him past the end of the run.
  Seconds(4);
  EXPECT_NEAR(scholar->transform()->position().x, 21.8f - 12.5f / 2, 0.3f);
  Seconds(4.2f);
  EXPECT_FALSE(Active("Yard/Scholar"));

  // On the near side (up to 19.3) a mend is refused with its tip.
  PlaceHero(19.2f);
  EXPECT_FALSE(wall->canBeDrop);
  DropOnWall("补");
  EXPECT_EQ(Field("wall"), "broken");
  EXPECT_TRUE(TipShown(106004));

  PlaceHero(20);
  EXPECT_TRUE(wall->canBeDrop);
  DropOnWall("补");
  EXPECT_EQ(Field("wall"), "mended");
  // The right barrier stands at 19.25, just short of the line at 19.3 that the hero must cross to
  // mend, so it closes behind him and not on him.
  EXPECT_TRUE(Active("WallRight"));
  EXPECT_FALSE(Active("Bar"));
  // The break runs backwards from 0.3 s to its start in a second, the puppet frozen meanwhile.
  float during = MidX();
  // DropOnWall has already let 0.3 s of the one-second run pass, so the bone must be caught
  // somewhere between its two ends.
  EXPECT_GT(during, 0.5f);
  EXPECT_LT(during, 100);
  Seconds(1);
  EXPECT_NEAR(MidX(), 0, 0.5f);
  // The puppet's own clock stays at 0 after the run, so the animation cannot carry the bone back
  // to its broken pose.
  EXPECT_FLOAT_EQ(On<yl::SkeletonAnimation>("Wall")->timeScale(), 0);
  PlaceHero(25);
  EXPECT_FALSE(wall->canBeDrop) << "mended, it takes nothing more";
}

TEST_F(RushiTest, TheCameraGoesDownTheWellWithTheClimberAndComesBackToTheHeroBelow) {
  auto* cam = On<CameraFollow>("Rig");
  auto* climber = On<yl::SkeletonAnimation>("Climber");
  ASSERT_TRUE(cam && climber);
  PlaceHero(32.6f);
  // The zone's event is raised by hand, with no collider to pass along, so the hero needs only to
  // stand near the well.
  On<TriggerEvent>("WellZone")->OnPlayerEnterEvent.Invoke(nullptr);
  Seconds(0.6f);
  ASSERT_EQ(Field("climbing"), "true");
  EXPECT_EQ(cam->followTarget.Get(), climber->transform()) << "the climb is followed, not left below the picture";
  EXPECT_TRUE(Active("Shaft"));
  Seconds(1.5f);
  // He starts at 0.2 and the shaft lies at -2.3, so a height below -1 means that he is well on his
  // way down.
  EXPECT_LT(climber->transform()->position().y, -1) << "he goes down the shaft";
  Seconds(2.5f);
  EXPECT_EQ(Field("climbed"), "true");
  // The camera must be handed back when the climber is switched off, or it would go on following a
  // hidden puppet.
  EXPECT_EQ(cam->followTarget.Get(), hero->transform());
  EXPECT_FALSE(Active("Shaft"));
  EXPECT_FALSE(Active("Climber"));
  EXPECT_NEAR(hero->transform()->position().x, 39.95f, 0.1f);
}

}  // namespace
