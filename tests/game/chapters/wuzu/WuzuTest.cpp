#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/TweenPath.h"
#include "engine/render/Light2D.h"
#include "engine/render/Material.h"
#include "game/chapters/wuzu/SceneManager_Wuzu.h"
#include "game/chapters/wuzu/WuzuActors.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// The start is passed apart from the points that follow it, so two points make two legs: 3 + 4 = 7
// when the last argument is false.
TEST(WuzuPath, AWalkLastsItsPathsLengthOverTheSpeed) {
  // Straight legs: the curve through points on one line is that line.
  EXPECT_NEAR(yl::PathLength({0, 0, 0}, {{3, 0, 0}, {3, 4, 0}}, false), 7, 1e-4);
  EXPECT_NEAR(yl::PathLength({0, 0, 0}, {{2, 0, 0}, {5, 0, 0}}), 5, 1e-3);
  // The curve's exact length isn't worth fixing here, only its lower bound: the straight line from
  // (0, 0) to (3, 4) is 5 long.
  EXPECT_GT(yl::PathLength({0, 0, 0}, {{3, 0, 0}, {3, 4, 0}}), 5) << "a bend is never shorter than its chord";
  // With no points there is no way to go, wherever the start lies.
  EXPECT_EQ(yl::PathLength({1, 1, 0}, {}), 0);
}

// Every state the traveller may be asked for, so a missing one shows as an error in the scene.
const char* kWuzuPuppet = R"({"name": "wz", "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "animations": {"idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
   "talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 30}]}}},
   "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": 20}]}}},
   "idle_shoes": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 6}]}}},
   "idle_flower": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 7}]}}},
   "idle_foot": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 8}]}}}}})";

// Writes one glyph object as JSON text. Name serves as both id and name, so references and lookups
// use the same word. The arguments go in without escaping and must not contain quotes or
// backslashes; extra lands after the closing brace, outside the object.
std::string Item(const char* name, const char* ch, float x, bool active = true, const std::string& extra = "") {
  return std::string(R"({"id": ")") + name + R"(", "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "tag": "InterableObj", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false}]})" + extra;
}

// Unlike the glyph in Item, chars is pasted in as the inside of a JSON list, so each glyph has to
// bring its own quotes. The zone stays after a drop because isDropEndHideGo is false, which leaves
// any hiding to the chapter.
std::string Target(const char* id, const char* chars, float x) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
          {"type": "Interactable_DropObject", "dropStrs": [)" + chars + R"(], "isDropEndHideGo": false}]})";
}

// The traveller with his two puppets and umbrella, the road, the sky, the leaves over the
// umbrella, the bud, the chrysanthemum, the light and the bridge, over small stand-ins.
class WuzuTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Write("data/puppets/wz.json", kWuzuPuppet);
    // The traveller's list leaves out the shoes on purpose of the first test: they must be refused
    // until he has feet. The hero's JSON loses its opening brace through substr(1), so that an id
    // can be put in front of its own fields; this relies on the text starting with that brace.
    std::string objs =
        Target("sky", R"("雨")", 0) + "," + Target("leaves", R"("风")", 8) + "," +
        Item("Road", "路", 3, false) + "," + Item("Juhua", "花", -2, false) + "," + Item("Bud", "花", -4) + "," +
        R"({"id": "wuzuren", "name": "Wuzuren", "components": [
          {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": true},
          {"type": "Interactable_DropObject", "dropStrs": ["足", "花", "伞", "菊"], "isDropEndHideGo": false},
          {"type": "NPC_Wuzu_Wuzuren", "rolename": "Wuzuren", "skelAnimaTalk": "front", "skelAnimaNoTalk": "back",
           "san": "san", "waypoints": ["wp1", "wp2"]}],
         "children": [
          {"id": "back", "name": "Back", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/wz.json"}]},
          {"id": "front", "name": "Front", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/wz.json"}]},
          {"id": "san", "name": "San", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]}]},
        {"id": "wp1", "name": "WP1", "position": [2, 0, 0]}, {"id": "wp2", "name": "WP2", "position": [4, 0, 0]},
        {"id": "meet", "name": "Meet", "position": [-6, 0, 0], "components": [{"type": "BoxCollider2D", "size": [0.5, 3], "isTrigger": true},
          {"type": "TriggerEvent", "dirTrigger": 0}]},
        {"id": "qiaoZone", "name": "QiaoZone", "active": false},
        {"id": "block", "name": "Block"},
        {"id": "qiao", "name": "Qiao", "components": [{"type": "SpriteRenderer"}]},
        {"id": "light", "name": "Light", "components": [{"type": "Light2D", "lightType": "global", "intensity": 1}]},
        {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Wuzu", "stageIndex": 15, "openFadeDuartion": 0.1,
          "interDrop_wuzuren": "wuzuren", "interDrop_Rain": "sky", "interDrop_San": "leaves", "inter_Road": "Road",
          "inter_follow": "Bud", "inter_Juhua": "Juhua", "npc_Wuzuren": "wuzuren", "triggerEvent_Dialog": "meet",
          "trigger_DialogQiao": "qiaoZone", "obstacleQiao": "block", "qiao": "qiao", "followRenderer": "Bud",
          "sangu": "leaves", "mainLight": "light"}]},
        {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
        {"id": "hero", )" + HeroJson(-10, 0).substr(1);
    Load(R"({"objects": [)" + objs + "]}");
    mgr = On<SceneManager_Wuzu>("Chapter");
    npc = On<NPC_Wuzu_Wuzuren>("Wuzuren");
    person = On<Interactable_DropObject>("Wuzuren");
    road = On<Interactable_Object>("Road");
    ASSERT_TRUE(mgr && npc && person && road);
    // Runs past the opening fade of 0.1 s before a test begins.
    Step(20);
  }
  // Reads the manager's state by name. Flags come back as the words true and false, which is why
  // the tests compare strings.
  std::string Field(const std::string& n) {
    std::string out;
    mgr->DriverGet(n, out);
    return out;
  }
  // A release of the glyph over the person: refused characters go back to the strip.
  bool Give(const std::string& ch) {
    // Asks first, as ForceSuccessDrop is meant for a glyph already accepted. False means that
    // nothing was dropped and no frame has passed.
    if (person->Accepts(ch) != DropAnswer::Accept) return false;
    person->ForceSuccessDrop(ch);
    Step(2);
    return true;
  }
  // Shows the road, which starts inactive, and raises the event of a drag from the strip ending.
  // The manager learns from that event that the road is laid.
  void LayRoad() {
    road->Show(false);
    road->OnEndDragByUIEvent.Invoke(road);
    Step(2);
  }
  // The cross-fade between the two puppets is held in the property block, so the alpha is read
  // there. A block without the colour counts as fully opaque.
  float Alpha(yl::SkeletonAnimation* sk) {
    yl::MaterialPropertyBlock b;
    sk->GetPropertyBlock(b);
    auto it = b.colors.find(ShaderParamUtility::Color);
    return it == b.colors.end() ? 1.f : it->second.a;
  }
  SceneManager_Wuzu* mgr = nullptr;
  NPC_Wuzu_Wuzuren* npc = nullptr;
  Interactable_DropObject* person = nullptr;
  Interactable_Object* road = nullptr;
};

TEST_F(WuzuTest, ShoesFitOnlyOnceTheFeetAreThere) {
  EXPECT_FALSE(Give("鞋")) << "no feet to put them on";
  EXPECT_FALSE(npc->haveShoe());
  ASSERT_TRUE(Give("足"));
  EXPECT_TRUE(npc->haveFoot());
  EXPECT_EQ(npc->currentState, "idle_foot");
  ASSERT_TRUE(Give("鞋"));
  EXPECT_TRUE(npc->haveShoe());
  EXPECT_EQ(npc->currentState, "idle_shoes");
  // The scene didn't list the shoes, so the feet have added them, and exactly once.
  EXPECT_EQ(std::count(person->dropStrs.begin(), person->dropStrs.end(), "鞋"), 1);
}

TEST_F(WuzuTest, ThePartingWaitsForTheRoadAndEveryGift) {
  struct Case {
    const char* name;
    std::vector<std::string> gifts;
    bool road;
    bool parted;
  };
  // Four gifts and the road are needed, and each of the first two rows lacks just one of the five.
  // The shoes come after the feet in every row, since they would be refused otherwise.
  const Case cases[] = {
      {"gifts without the road", {"足", "鞋", "花", "伞"}, false, false},
      {"the road and three gifts", {"足", "鞋", "花"}, true, false},
      {"the road first, then the gifts", {"足", "伞", "花", "鞋"}, true, true},
  };
  // Gifts and the road stay in the scene, so each row is played in a freshly loaded one.
  for (const Case& c : cases) {
    SetUp();
    if (c.road) LayRoad();
    for (auto& g : c.gifts) EXPECT_TRUE(Give(g)) << c.name << ": " << g;
    EXPECT_EQ(Field("parted"), c.parted ? "true" : "false") << c.name;
    TearDown();
  }
}

// The reverse order of the row above that parts: all gifts are there first, and laying the road
// has to make the check again by itself.
TEST_F(WuzuTest, LayingTheRoadLastStartsThePartingAndTheRoadStays) {
  for (const char* g : {"足", "鞋", "花", "伞"}) ASSERT_TRUE(Give(g));
  EXPECT_EQ(Field("parted"), "false");
  LayRoad();
  EXPECT_EQ(Field("haveRoad"), "true");
  EXPECT_EQ(Field("parted"), "true");
  EXPECT_FALSE(road->CanInteractable) << "the laid road can no longer be taken";
  ASSERT_TRUE(Give("菊"));
  EXPECT_EQ(Field("parted"), "true") << "a later gift changes nothing";
}

TEST_F(WuzuTest, GiftsShowOnHim) {
  auto* san = On<yl::SpriteRenderer>("Wuzuren/San");
  ASSERT_TRUE(Give("伞"));
  Seconds(0.6f);
  EXPECT_NEAR(san->color.a, 1, 1e-3) << "the umbrella opens over him";
  ASSERT_TRUE(Give("花"));
  auto* sk = npc->skelAnimation.Get();
  ASSERT_TRUE(sk);
  // Track 1 lies over the base animation on track 0, so he can hold the flowers while he stands,
  // talks or walks.
  auto e = sk->state()->GetCurrent(1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Name(), "idle_flower") << "flowers in hand, over whatever he does";
  EXPECT_TRUE(e->loop);
  npc->SetHaveFlower(false);
  Step(1);
  auto after = sk->state()->GetCurrent(1);
  // A cleared track may hold no entry or an empty animation; either way no flowers are left in his
  // hand.
  EXPECT_TRUE(!after || after->IsEmptyAnimation()) << "taken away at once";
}

TEST_F(WuzuTest, AChrysanthemumComesUpAMomentAfterIsGiven) {
  auto* juhua = On<Interactable_Object>("Juhua");
  ASSERT_TRUE(Give("菊"));
  // Give has already run two frames, so this shows that the flower doesn't appear together with
  // the gift.
  EXPECT_FALSE(juhua->gameObject()->activeSelf());
  Seconds(0.3f);
  EXPECT_TRUE(juhua->gameObject()->activeSelf());
  EXPECT_EQ(Field("parted"), "false");
}

// He is made of two puppets, one for each side, and skelAnimation points to the one in use. A turn
// swaps that pointer and cross-fades the alphas, so both are checked each time.
TEST_F(WuzuTest, HeTurnsToTalkAndBack) {
  auto* front = On<yl::SkeletonAnimation>("Wuzuren/Front");
  auto* back = On<yl::SkeletonAnimation>("Wuzuren/Back");
  Seconds(0.4f);
  EXPECT_EQ(npc->skelAnimation.Get(), back) << "he waits with his back to the road";
  EXPECT_NEAR(Alpha(front), 0, 1e-3);
  EXPECT_NEAR(Alpha(back), 1, 1e-3);
  // The hero stands at -10, clear of the zone at -6, so the meeting is raised by hand and without
  // a collider.
  On<TriggerEvent>("Meet")->OnPlayerEnterEvent.Invoke(nullptr);
  Seconds(0.4f);
  EXPECT_EQ(npc->skelAnimation.Get(), front);
  EXPECT_EQ(npc->currentState, "talk");
  EXPECT_NEAR(Alpha(front), 1, 1e-3);
  EXPECT_NEAR(Alpha(back), 0, 1e-3);
  // The first argument names the action that the finished line of talk sets off; here it turns him
  // back.
  npc->OnEndItemTalk("ChangeToBeimian", 11502003);
  Seconds(0.4f);
  EXPECT_EQ(npc->skelAnimation.Get(), back);
  EXPECT_EQ(npc->currentState, "idle");
  EXPECT_NEAR(Alpha(back), 1, 1e-3);
}

TEST_F(WuzuTest, TheWalkEndsFarAwayAndBringsTheBridge) {
  auto* qiao = On<yl::SpriteRenderer>("Qiao");
  yl::MaterialPropertyBlock b;
  qiao->GetPropertyBlock(b);
  // FadeAmount runs from 1, fully dissolved, to 0, fully there. The block holds the values of the
  // moment it was read, so it is fetched again before the last check.
  EXPECT_NEAR(b.floats[ShaderParamUtility::FadeAmount], 1, 1e-4) << "dissolved at start";
  npc->OnEndItemTalk("WalkToArea", 11502004);
  Step(1);
  EXPECT_EQ(npc->currentState, "walk");
  auto e = npc->skelAnimation->state()->GetCurrent(0);
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->timeScale, NPC_Wuzu_Wuzuren::kWalkAnimSpeed, 1e-4);
  // 4 units at 0.8 a second.
  Seconds(4.8f);
  // The way from 0 through 2 to 4 takes 4 / 0.8 = 5 seconds. The checks fall at about 4.8 and 5.2,
  // on either side of the arrival.
  EXPECT_EQ(Field("bridge"), "false") << "still on the way";
  Seconds(0.4f);
  EXPECT_NEAR(npc->transform()->position().x, 4, 1e-3);
  EXPECT_NEAR(npc->transform()->localScale().x, NPC_Wuzu_Wuzuren::kFarScale, 1e-3);
  // No shoes were given in this test, so it is the arrival itself that picks this state.
  EXPECT_EQ(npc->currentState, "idle_shoes");
  EXPECT_EQ(Field("bridge"), "true");
  EXPECT_TRUE(yl::World::Get().Find("QiaoZone", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("Block", true)->activeSelf());
  Seconds(2.1f);
  qiao->GetPropertyBlock(b);
  EXPECT_NEAR(b.floats[ShaderParamUtility::FadeAmount], 0, 1e-3);
}

// The times add up from the drop: the light has dimmed by 0.7 s, the bud can be taken by 3.2, is
// more than half faded at 3.6 and is back in full by 5.
TEST_F(WuzuTest, RainDimsTheDayAndOpensTheBudOnce) {
  auto* bud = On<Interactable_Object>("Bud");
  auto* light = On<yl::Light2D>("Light");
  EXPECT_FALSE(bud->CanInteractable) << "the bud waits for rain";
  auto* sky = On<Interactable_DropObject>("sky");
  sky->ForceSuccessDrop("雨");
  Seconds(0.7f);
  EXPECT_NEAR(light->intensity, SceneManager_Wuzu::kRainLight, 1e-3);
  EXPECT_EQ(Field("rained"), "true");
  // Closed differs from a refused glyph: the sky takes nothing more, not even the glyph it was
  // made for.
  EXPECT_EQ(sky->Accepts("雨"), DropAnswer::Closed) << "it rains once";
  Seconds(2.5f);
  EXPECT_TRUE(bud->CanInteractable);
  Seconds(0.4f);
  auto* sr = On<yl::SpriteRenderer>("Bud");
  EXPECT_LT(sr->color.a, 0.5f) << "fading out to open";
  Seconds(1.4f);
  EXPECT_NEAR(sr->color.a, 1, 1e-3) << "open and back in full";
}

// The drop target and the leaves are one object here, so a successful drop must end with the
// target itself switched off.
TEST_F(WuzuTest, WindOnTheLeavesClearsThem) {
  On<Interactable_DropObject>("leaves")->ForceSuccessDrop("风");
  Step(2);
  EXPECT_FALSE(yl::World::Get().Find("leaves", true)->activeSelf());
}

}  // namespace
