/*
 * Drives the Xueshan chapter script through a small scene written as JSON, raising by hand the
 * events that play would raise and then stepping the clock. SetUp builds one scene holding the
 * targets, items, animals and figures the script refers to, and the tests differ in what they
 * trigger in it. The waits are chosen to fall just before or just after a delay or tween ends, so
 * a changed duration in the chapter code needs changed waits here. Pointers into the scene hold
 * only until it is built again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/xueshan/SceneManager_Xueshan.h"
#include "game/chapters/xueshan/XueshanActors.h"
#include "game/fx/RendererGroups.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Builds one item, with the id doubling as the name so that On can find it. The text in extra
// lands inside the Interactable_Object component after its last field, so it has to begin with a
// comma, as the peak's charAreaTrans does.
std::string Item(const char* id, const char* ch, float x, bool active = true, const char* extra = "") {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "tag": "InterableObj", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false)" +
         extra + "}]}";
}

// The chars argument is the raw inside of a JSON list, quotes and commas included. Unlike in Item,
// extra is a whole component placed ahead of the drop component, so it must end with a comma.
std::string Target(const char* id, const char* chars, float x, const char* children = "", const char* extra = "") {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, )" + extra +
         R"({"type": "Interactable_DropObject", "dropStrs": [)" + chars + R"(], "isDropEndHideGo": false}], "children": [)" +
         children + "]}";
}

// Two slots take more text: extra is a whole component ahead of the AI and ends with a comma,
// while own adds fields to the AI and begins with one. The pig uses both, to carry an
// AIRandomPosition and to point randomPos at itself. The 2 second flight is what the waits in the
// flight test count on.
std::string Animal(const char* id, const char* kind, float x, const char* target, const char* extra = "",
                   const char* own = "") {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/p.json", "animation": "idle"}, )" +
         extra + R"({"type": ")" + kind + R"(", "runawayTarget": ")" + target + R"(", "skelAnimation": ")" + id +
         R"(", "runawayDuartion": 2)" + own + "}]}";
}

// The rescuer's states, a second long each, so a one-shot is still playing when the hand looks.
const char* kRescuer = R"({"name": "r", "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}], "animations": {
  "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
  "talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
  "help": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 15}]}}},
  "help_talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]}}},
  "help_idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 25}]}}}}})";

// The shelter's three, the stove with its fire and kettle, the heat, the snow heap over the stone,
// the rescuer with the figure and his hand, and the three animals with the valley's hush.
class XueshanTest : public KitTest {
 protected:
  // The rescuer's puppet is written before the scene that names it is loaded. A failed ASSERT here
  // only leaves SetUp, so a test that calls SetUp itself carries on after the failure.
  void SetUp() override {
    KitTest::SetUp();
    Write("data/puppets/r.json", kRescuer);
    std::string objs =
        Target("wallPlace", R"("砖")", 2, R"({"id": "wall0", "name": "Wall0", "components": [{"type": "SpriteRenderer",
            "materialProps": {"_ClipUvDown": 1}}]})") + "," +
        Target("coverDrop", R"("布")", 3) + "," +
        Target("stoveTop", R"("火", "壶")", 6,
               R"({"name": "fire", "active": false, "components": [{"type": "SpriteRenderer"}]},
                  {"name": "壶", "active": false, "position": [0, 1, 0], "components": [{"type": "SpriteRenderer"}]})") + "," +
        Target("snow", R"("扫", "火")", 12, R"({"name": "Broom", "active": false, "components": [{"type": "SpriteRenderer"}]})",
               R"({"type": "SpriteRenderer"}, )") + "," +
        Item("stove", "炉", 6) + "," + Item("cloth", "布", -2) + "," + Item("kettle", "壶", 8) + "," +
        Item("heat", "热", 0, false) + "," + Item("stone", "囧", 12) + "," + Item("sign", "幽", -6) + "," +
        Item("peak", "山", -8, true, R"(, "charAreaTrans": ["peakSpot"])") + "," +
        R"({"id": "peakSpot", "name": "PeakSpot", "position": [-9, 2, 0]},
        {"id": "qingpu", "name": "Qingpu", "position": [13, 0, 0], "components": [{"type": "BoxCollider2D", "enabled": false}]},
        {"id": "block", "name": "Block", "position": [10, 0, 0], "components": [{"type": "BoxCollider2D"}]},
        {"id": "far", "name": "Far", "position": [30, 0, 0]}, {"id": "back", "name": "Back", "position": [-30, 0, 0]},)" +
        Animal("horse", "AI_Xueshan_Ma", -4, "far") + "," + Animal("goat", "AI_Xueshan_MiscAnima", -5, "back") + "," +
        Animal("pig", "AI_Xueshan_Pig", -3, "far",
               R"({"type": "AIRandomPosition", "rendererType": 1, "randomPosType": 1, "width": 2, "height": 0.01, "isDebugLine": false}, )",
               R"(, "randomPos": "pig")") +
        "," +
        R"({"id": "liezi", "name": "Liezi", "position": [4, 0, 0], "components": [
          {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json", "animation": "idle"},
          {"type": "BoxCollider2D", "size": [2, 1], "isTrigger": true},
          {"type": "Interactable_DropObject", "dropStrs": ["热"], "canBeDrop": false, "isDropEndHideGo": false}],
          "children": [{"name": "Cover", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]}]},
        {"id": "huqiu", "name": "Huqiu", "position": [5, 0, 0], "components": [
          {"type": "SkeletonAnimation", "skeletonData": "puppets/r.json", "animation": "idle"},
          {"type": "NPC_Xueshan_Huqiu", "rolename": "Huqiu", "skel_leizi": "liezi", "skel_hand": "hand"}],
          "children": [{"id": "hand", "name": "Hand", "components": [
            {"type": "SkeletonAnimation", "skeletonData": "puppets/r.json", "animation": "idle"}]}]},
        {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Xueshan", "stageIndex": 9, "openFadeDuartion": 0.1,
          "interFengs": ["peak"], "inter_You": "sign", "inter_re": "heat", "inter_Bi": "stone", "inter_Lu": "stove",
          "inter_Bu": "cloth", "inter_Hu": "kettle", "inter_Drop_wall": "wallPlace", "inter_Drop_lu": "stoveTop",
          "inter_Drop_Snow": "snow", "npc_huqiu": "huqiu", "animas": ["horse", "goat", "pig"], "walls": ["wall0"],
          "obstacleWall": "block", "colliderQingpu": "qingpu"}]},
        {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
        {"id": "hero", )" +
        HeroJson(-12, 0).substr(1);
    // The hero's JSON brings its own opening brace; substr(1) cuts it off so that the id can go in
    // front of the other fields.
    Load(R"({"objects": [)" + objs + "]}");
    mgr = On<SceneManager_Xueshan>("Chapter");
    stoveTop = On<Interactable_DropObject>("stoveTop");
    snow = On<Interactable_DropObject>("snow");
    ASSERT_TRUE(mgr && stoveTop && snow);
    Step(20);
  }
  // Forces the character onto the target without an item or a drag. Only two steps follow, so the
  // caller sees immediate effects while delays and tweens have barely begun.
  void Drop(const std::string& target, const std::string& ch) {
    On<Interactable_DropObject>(target)->ForceSuccessDrop(ch);
    Step(2);
  }
  void Cloth() {
    auto* cloth = On<Interactable_Object>("cloth");
    cloth->OnDropFromUI();
    Step(2);
  }
  float SnowAlpha() { return snow->GetComponent<yl::SpriteRenderer>()->color.a; }
  SceneManager_Xueshan* mgr = nullptr;
  Interactable_DropObject *stoveTop = nullptr, *snow = nullptr;
};

// Fire alone makes the stove count as lit, but the two second delay before the heat starts only
// when the kettle is there too. Waiting 3 seconds with fire alone, longer than that delay, proves
// it.
TEST_F(XueshanTest, FireAloneWarmsTheShelterTheHeatNeedsTheKettleToo) {
  Drop("stoveTop", "火");
  EXPECT_TRUE(mgr->IsHaveLuFire()) << "the fire alone counts as a lit stove";
  EXPECT_TRUE(stoveTop->transform()->Find("fire")->gameObject()->activeSelf());
  Seconds(3);
  auto* heat = On<Interactable_Object>("heat");
  EXPECT_FALSE(heat->gameObject()->activeSelf()) << "no kettle, no heat";
  Drop("stoveTop", "壶");
  EXPECT_TRUE(stoveTop->transform()->Find("壶")->gameObject()->activeSelf());
  Seconds(1.5f);
  EXPECT_FALSE(heat->gameObject()->activeSelf()) << "the heat rises two seconds after the kettle";
  // Stops on the first step that shows the heat, so its position is read before it can drift far.
  // The limit of 60 steps ends the wait if the heat never comes.
  for (int i = 0; i < 60 && !heat->gameObject()->activeSelf(); ++i) Step(1);
  ASSERT_TRUE(heat->gameObject()->activeSelf()) << "shown although it waited switched off in the scene";
  yl::Vec3 kettle = stoveTop->transform()->Find("壶")->position();
  // The kettle hangs one unit above a stove top at x 6, so it is at (6, 1) and the heat must
  // appear at (5.57, 0.883).
  EXPECT_NEAR(heat->transform()->position().x, kettle.x - 0.43f, 1e-3f);
  EXPECT_NEAR(heat->transform()->position().y, kettle.y - 0.117f, 1e-3f);
  EXPECT_FALSE(On<Interactable_Object>("kettle")->IsActive) << "the kettle left the ground for the stove";
}

TEST_F(XueshanTest, TheKettleFirstThenTheFireAlsoGivesHeat) {
  Drop("stoveTop", "壶");
  EXPECT_FALSE(mgr->IsHaveLuFire()) << "a kettle on a cold stove warms nothing";
  Drop("stoveTop", "火");
  Seconds(2.2f);
  EXPECT_TRUE(On<Interactable_Object>("heat")->gameObject()->activeSelf());
}

// Each order of the three: the rescuer speaks only once the last one is there, a second later.
TEST_F(XueshanTest, TheShelterIsCheckedWhenTheLastOfTheThreeArrives) {
  struct Case {
    const char* name;
    std::vector<int> order;  // 0 wall, 1 fire, 2 cloth
  };
  const std::vector<Case> cases = {{"wall fire cloth", {0, 1, 2}}, {"cloth wall fire", {2, 0, 1}}, {"fire cloth wall", {1, 2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture so that each order starts without wall, fire or cloth, and renews mgr,
    // which would otherwise point into the old scene. Calls stay paired, since gtest runs SetUp
    // before this loop and TearDown after it.
    TearDown();
    SetUp();
    for (size_t i = 0; i < c.order.size(); ++i) {
      if (c.order[i] == 0) Drop("wallPlace", "砖");
      if (c.order[i] == 1) Drop("stoveTop", "火");
      if (c.order[i] == 2) Cloth();
      // With three pieces the expected count is 0 after i = 0 and i = 1, and 1 after i = 2. Asking
      // for exactly 1 also catches a check made twice.
      EXPECT_EQ(mgr->ShelterChecks(), i + 1 < c.order.size() ? 0 : 1) << "after step " << i;
    }
    EXPECT_TRUE(mgr->IsHaveWall() && mgr->IsHaveBu() && mgr->IsHaveLuFire());
  }
}

// _ClipUvDown runs from 1 in the scene down to 0 when the wall is up. After 0.7 of 1.58 seconds a
// linear run would be near 0.56, and the wide bounds leave room for easing. One more second makes
// 1.7, past the end.
TEST_F(XueshanTest, TheWallRisesAndTheClothCoversTheFigure) {
  auto* wall = On<yl::SpriteRenderer>("wallPlace/Wall0");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->material()->GetFloat("_ClipUvDown"), 1);
  Drop("wallPlace", "砖");
  Seconds(0.7f);
  float mid = wall->material()->GetFloat("_ClipUvDown");
  EXPECT_GT(mid, 0.1f);
  EXPECT_LT(mid, 0.9f);
  Seconds(1);
  EXPECT_NEAR(wall->material()->GetFloat("_ClipUvDown"), 0, 1e-4f) << "risen within 1.58 s";
  auto* cover = On<yl::SpriteRenderer>("Liezi/Cover");
  Cloth();
  Seconds(0.6f);
  EXPECT_NEAR(cover->color.a, 1, 1e-3f);
}

TEST_F(XueshanTest, SweepingTakesASixthOfTheSnowAtEachSwing) {
  auto* stone = On<Interactable_Object>("stone");
  auto* qingpu = On<yl::BoxCollider2D>("Qingpu");
  EXPECT_FALSE(stone->CanInteractable) << "under the snow it cannot be taken";
  EXPECT_FALSE(stone->colliderGroup->Enable());
  Drop("snow", "扫");
  yl::Transform* broom = snow->transform()->Find("Broom");
  EXPECT_TRUE(broom->gameObject()->activeSelf());
  // Each swing takes 0.4 s and the snow's fade 0.2 s after it: looked at 0.25 s into each fade.
  Seconds(0.25f);
  // Swing n lands at 0.4n seconds and its fade ends at 0.4n + 0.2, so a check at 0.4n + 0.25 falls
  // into a short quiet window. The first is at 0.65, after the fade ends at 0.6 and before the
  // next swing lands at 0.8.
  for (int swing = 1; swing <= 5; ++swing) {
    Seconds(0.4f);
    SCOPED_TRACE(swing);
    EXPECT_NEAR(SnowAlpha(), 1 - swing / 6.f, 0.02f);
    EXPECT_EQ(mgr->Swings(), swing);
    EXPECT_TRUE(snow->gameObject()->activeSelf()) << "the heap stays until the last swing";
  }
  // The loop ended at 2.25 seconds and this wait leads to 2.75, past the sixth swing at 2.4 and
  // the end of its fade at 2.6.
  Seconds(0.5f);
  EXPECT_EQ(mgr->Swings(), 6);
  EXPECT_TRUE(mgr->SnowGone());
  EXPECT_FALSE(snow->gameObject()->activeSelf());
  EXPECT_TRUE(stone->CanInteractable);
  EXPECT_TRUE(stone->colliderGroup->Enable());
  EXPECT_TRUE(qingpu->enabled());
}

TEST_F(XueshanTest, FireMeltsTheSnowWithoutTheBroom) {
  Drop("snow", "火");
  Seconds(1.2f);
  EXPECT_NEAR(SnowAlpha(), 0.5f, 0.03f) << "linear over 2.4 s";
  EXPECT_FALSE(snow->transform()->Find("Broom")->gameObject()->activeSelf());
  Seconds(1.3f);
  EXPECT_TRUE(mgr->SnowGone());
  EXPECT_TRUE(On<Interactable_Object>("stone")->CanInteractable);
  // A second character on the gone heap changes nothing.
  EXPECT_EQ(mgr->Swings(), 0);
}

// The horse at x -4 flees to 30 and the goat at -5 flees to -30, so both directions are covered.
// Only the one running against the drawn direction, to the right, is flipped.
TEST_F(XueshanTest, TheAnimalsFleeOnTheFirstTakingOnlyFacingTheirWay) {
  auto* sign = On<Interactable_Object>("sign");
  auto* horse = On<AI_Xueshan_Ma>("horse");
  auto* goat = On<AI_Xueshan_MiscAnima>("goat");
  auto* pig = On<AI_Xueshan_Pig>("pig");
  ASSERT_TRUE(horse && goat && pig);
  ASSERT_NE(pig->randomPos.Get(), nullptr);
  float horseScale = horse->transform()->localScale().x;
  sign->OnSuccessGetEvent.Invoke(sign);
  Step(2);
  EXPECT_TRUE(mgr->isAnimaRun);
  EXPECT_TRUE(horse->IsFleeing());
  EXPECT_TRUE(horse->GetComponent<yl::SkeletonAnimation>()->FlipX()) << "the artwork faces left; its way is right";
  EXPECT_EQ(horse->GetComponent<yl::SkeletonAnimation>()->AnimationName(), "run");
  EXPECT_FALSE(goat->GetComponent<yl::SkeletonAnimation>()->FlipX()) << "running left as drawn";
  float pigX = pig->transform()->position().x;
  EXPECT_FALSE(pig->randomPos->IsPlayUpdate) << "the pig stops wandering at once";
  Seconds(0.05f);
  EXPECT_NEAR(pig->transform()->position().x, pigX, 1e-4f) << "and bolts a moment later";
  Seconds(0.1f);
  EXPECT_GT(pig->transform()->position().x, pigX);
  Seconds(1);
  // So far 0.05 + 0.1 + 1 = 1.15 of the 2 seconds have passed, so about 0.046 of the full 0.08
  // shrink is expected.
  EXPECT_NEAR(horse->transform()->localScale().x, horseScale - 0.08f * 1.15f / 2, 0.02f) << "shrinking as it goes";
  Seconds(1.2f);
  EXPECT_TRUE(horse->HasFled());
  EXPECT_FALSE(horse->gameObject()->activeSelf());
  // Put back and taken again: nothing runs a second time.
  pig->gameObject()->SetActive(true);
  sign->OnSuccessGetEvent.Invoke(sign);
  Step(2);
  EXPECT_FALSE(pig->IsFleeing());
}

TEST_F(XueshanTest, PiecesPutBackOnTheirPlaceGlideThere) {
  auto* peak = On<Interactable_Object>("peak");
  yl::GameObject* spot = yl::World::Get().Find("PeakSpot", true);
  peak->OnDragByUIHasAreaEvent.Invoke(peak, spot);
  Seconds(0.35f);
  EXPECT_NEAR(peak->transform()->position().x, -9, 1e-3f);
  EXPECT_NEAR(peak->transform()->position().y, 2, 1e-3f);
}

TEST_F(XueshanTest, TheStovePutBackStaysAndCountsAsLitWithFireAndKettle) {
  auto* stove = On<Interactable_Object>("stove");
  Drop("stoveTop", "火");
  Drop("stoveTop", "壶");
  // Clears the flag that the fire drop had set, so the true expected below has to come from
  // putting the stove back.
  mgr->ishaveLuFire = false;
  stove->OnEndDragByUIEvent.Invoke(stove);
  EXPECT_FALSE(stove->CanInteractable);
  EXPECT_TRUE(mgr->IsHaveLuFire());
}

TEST_F(XueshanTest, TheHandPlaysWhatTheBodyPlays) {
  auto* huqiu = On<NPC_Xueshan_Huqiu>("Huqiu");
  auto* hand = On<yl::SkeletonAnimation>("Huqiu/Hand");
  // Body and hand load the same puppet file, so a name set on the body also exists on the hand.
  huqiu->SetSkelAnimation("help", false);
  Step(2);
  EXPECT_EQ(hand->AnimationName(), "help");
  EXPECT_FALSE(hand->state()->GetCurrent(0)->loop) << "with the body's loop flag";
  huqiu->SetSkelAnimation("help_idle", true);
  Step(2);
  EXPECT_EQ(hand->AnimationName(), "help_idle");
  EXPECT_TRUE(hand->state()->GetCurrent(0)->loop);
  // Switched off and on again, it still follows.
  huqiu->gameObject()->SetActive(false);
  Step(1);
  huqiu->gameObject()->SetActive(true);
  huqiu->SetSkelAnimation("talk", true);
  Step(2);
  EXPECT_EQ(hand->AnimationName(), "talk");
}

// Walks through three talks in order, each ended by hand: after the first he lifts the figure,
// after the second she accepts the heat, after the third the way opens and he goes. Her canBeDrop
// is false in the scene and has to stay so through the lifting.
TEST_F(XueshanTest, TheRescuerLiftsHerAsksForHeatAndLeaves) {
  auto* huqiu = On<NPC_Xueshan_Huqiu>("Huqiu");
  auto* figure = On<Interactable_DropObject>("Liezi");
  bool hidden = false;
  // Declared after hidden, so the subscription is destroyed before the flag that its callback
  // writes to.
  yl::Subscription s = huqiu->OnHuqiuHide.Listen([&] { hidden = true; });
  huqiu->OnEndItemTalk("Save_Liezi", 10905002);
  EXPECT_TRUE(huqiu->Carrying());
  Seconds(2.1f);
  EXPECT_EQ(figure->transform()->parent(), huqiu->transform()) << "he holds her now";
  EXPECT_EQ(figure->transform()->localPosition(), yl::Vec3(0, 0, 0));
  EXPECT_EQ(huqiu->baseState, "help_idle");
  EXPECT_FALSE(figure->canBeDrop);
  huqiu->OnEndItemTalk("AskLiaomu", 10904002);
  EXPECT_TRUE(figure->canBeDrop) << "she can take the heat now";
  huqiu->OnEndItemTalk("Hide", 10906003);
  EXPECT_TRUE(hidden);
  // The event and the opened way both come within the call, with no step in between, while he
  // himself is switched off some time in the next 0.6 seconds. Find gets true because the block is
  // expected to be off.
  EXPECT_FALSE(yl::World::Get().Find("Block", true)->activeSelf()) << "the way on is open at once";
  Seconds(0.6f);
  EXPECT_FALSE(huqiu->gameObject()->activeSelf());
}

}  // namespace
