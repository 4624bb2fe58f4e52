/*
 * Runs the chapter's logic headlessly through direct calls in place of dragging and tapping. A
 * table first checks the loom's colour bookkeeping alone; the fixture then builds a small JSON
 * scene in which the chapter manager refers to the other objects by id, while the tests find them
 * by name. Each scene test triggers an event, lets frames or seconds pass, then reads the
 * components or the manager's fields. The waits follow the durations being tested, so changing a
 * fade or a walk means changing them too.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/chapters/kit/TapReaction.h"
#include "game/chapters/zhinv/SceneManager_Zhinv.h"
#include "game/chapters/zhinv/ZhinvActors.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/SpriteAnimation.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Weave tells whether the drop counted, and missing keeps its order as colours leave it: after 青
// the rest reads 橙紫红绿. A repeat or an unknown colour such as 蓝 returns false and removes nothing.
TEST(ZhinvLoom, EachColourIsWovenOnceAndOnlyTheFiveCount) {
  struct Case {
    std::vector<std::string> drops;
    std::vector<bool> woven;
    std::string left;
  };
  const Case cases[] = {
      {{"青"}, {true}, "橙紫红绿"},
      {{"青", "青"}, {true, false}, "橙紫红绿"},
      {{"蓝", "白"}, {false, false}, "青橙紫红绿"},
      {{"绿", "红", "紫", "橙", "青"}, {true, true, true, true, true}, ""},
      {{"红", "红", "绿", "青", "紫", "橙", "橙"}, {true, false, true, true, true, true, false}, ""},
  };
  for (const Case& c : cases) {
    // A fresh loom for each row, so colours woven in one row cannot count in the next.
    LoomColours loom;
    std::string trace;
    for (size_t i = 0; i < c.drops.size(); ++i) {
      // The trace grows before the check, so a failure message ends with the drop that caused it.
      trace += c.drops[i];
      EXPECT_EQ(loom.Weave(c.drops[i]), c.woven[i]) << trace;
    }
    std::string left;
    for (auto& m : loom.missing) left += m;
    EXPECT_EQ(left, c.left) << trace;
    EXPECT_EQ(loom.Done(), c.left.empty()) << trace;
  }
}

// The object is named after its colour, which is how Tip finds it, while tipSR is a path starting
// from its id: for i = 0 it is "tip0/Bubble". The child's name must therefore stay "Bubble".
std::string Bubble(int i, const char* colour) {
  std::string id = "tip" + std::to_string(i);
  return R"({"id": ")" + id + R"(", "name": ")" + colour + R"(", "components": [{"type": "MiscTip", "tipSR": ")" + id +
         R"(/Bubble"}], "children": [{"name": "Bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]})";
}

// The loom with its five bubbles, the weaver girl, the cat and its dried fish, the bell and its
// hidden glint, the bridge and its blocker, over small stand-ins.
class ZhinvTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Write("data/puppets/cat.json", R"({"name": "cat", "bones": [{"name": "root"}], "slots": [],
      "animations": {"walk": {}, "sit_idle": {}}})");
    // The swing's keys span one second, so a tap two frames after another lands while the bell is
    // still moving. The other puppets' animations are empty, as the tests read just their names.
    Write("data/puppets/bell.json", R"({"name": "bell", "bones": [{"name": "root"}], "slots": [],
      "animations": {"swing": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 9}]}}}}})");
    Write("data/puppets/girl.json", R"({"name": "girl", "bones": [{"name": "root"}], "slots": [],
      "animations": {"body": {}, "idle": {}, "talk": {}}})");
    // miscTips lists the bubbles in the same colour order as the loom's dropStrs: 青, 橙, 紫, 红, 绿.
    // The hero's entry already opens its brace and adds an id, so substr(1) cuts the brace that
    // HeroJson brings.
    std::string objs = R"(
      {"id": "loom", "name": "Loom", "components": [{"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["青", "橙", "紫", "红", "绿"], "isDropEndHideGo": false}]},
      )" + Bubble(0, "青") + "," + Bubble(1, "橙") + "," + Bubble(2, "紫") + "," + Bubble(3, "红") + "," + Bubble(4, "绿") + R"(,
      {"id": "girl", "name": "Weaver", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/girl.json"},
        {"type": "Npc_zhinv", "rolename": "Zhinv", "skelTrackLayer": 1}]},
      {"id": "cat", "name": "Cat", "position": [-3.543, 0, 0], "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/cat.json", "animation": "sit_idle"}]},
      {"id": "fish", "name": "DriedFish", "tag": "InterableObj", "position": [2, 0, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"},
        {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "鱼", "useRigidGravity": false, "MustOnGround": false}]},
      {"id": "woodfish", "name": "WoodFish", "tag": "InterableObj", "position": [6, 1, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"},
        {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "木", "useRigidGravity": false, "MustOnGround": false},
        {"type": "Interactable_DropObject", "dropStrs": ["刀"], "isDropEndHideGo": false}]},
      {"id": "carved", "name": "Carved", "active": false, "tag": "InterableObj", "position": [-6, 3, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"},
        {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "彔", "useRigidGravity": false, "MustOnGround": false}]},
      {"id": "bell", "name": "Bell", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/bell.json"},
        {"type": "TapReaction", "animation": "swing", "restAnimation": ""}]},
      {"id": "glint", "name": "Glint", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteAnimation", "enabled": false}]},
      {"id": "bridge", "name": "Bridge", "components": [{"type": "SpriteRenderer", "materialProps": {"_FadeAmount": 1}}]},
      {"id": "block", "name": "Blocker", "components": [{"type": "BoxCollider2D", "size": [0.5, 4]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Zhinv", "stageIndex": 14, "openFadeDuartion": 0.1,
        "interDaoyu": "fish", "interKuai": "carved", "interDrop_zhibuji": "loom", "interDrop_fish": "woodfish", "miscTips": ["tip0", "tip1", "tip2", "tip3", "tip4"],
        "obstacle": "block", "bridgeSr": "bridge", "skelCat": "cat", "skel_lingdang": "bell", "animator_qingpu": "glint",
        "npc_zhinv": "girl"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-12, 0).substr(1);
    Load(R"({"objects": [)" + objs + "]}");
    mgr = On<SceneManager_Zhinv>("Chapter");
    loom = On<Interactable_DropObject>("Loom");
    girl = On<Npc_zhinv>("Weaver");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use these three
    // pointers unchecked.
    ASSERT_TRUE(mgr && loom && girl);
    Step(20);
  }
  // Reads a manager field as text by its declared name, which is why the tests compare with "true"
  // or "3" instead of typed values.
  std::string Field(const std::string& n) {
    std::string out;
    yl::QueryDeclaredField(*mgr, n, out);
    return out;
  }
  MiscTip* Tip(const std::string& colour) { return On<MiscTip>(colour); }
  // Hands the character straight to the loom with no dragging involved, then runs two frames
  // before the caller looks at the result.
  void Drop(const std::string& ch) {
    loom->ForceSuccessDrop(ch);
    Step(2);
  }
  // Calls the handler for the end of her line directly, without playing the dialogue, and gives
  // the bubbles a second before they are read.
  void TipColor() {
    girl->OnEndItemTalk(Npc_zhinv::kTipColor, 11401005);
    Seconds(1);
  }
  SceneManager_Zhinv* mgr = nullptr;
  Interactable_DropObject* loom = nullptr;
  Npc_zhinv* girl = nullptr;
};

TEST_F(ZhinvTest, TheWeaverGirlsLineCallsUpOnlyTheColoursStillToWeave) {
  // The bubbles must start hidden, or the later checks could not show that her line raised them.
  for (const char* c : {"青", "橙", "紫", "红", "绿"}) EXPECT_FALSE(Tip(c)->IsShow) << c;
  // Woven before she names them: those bubbles must not come back, for nothing would hide them.
  Drop("青");
  Drop("红");
  TipColor();
  for (const char* c : {"橙", "紫", "绿"}) EXPECT_TRUE(Tip(c)->IsShow) << c;
  for (const char* c : {"青", "红"}) EXPECT_FALSE(Tip(c)->IsShow) << c;
  // Said again (the line replayed): still only the missing ones; a colour woven then goes down.
  Drop("紫");
  Seconds(1);
  EXPECT_FALSE(Tip("紫")->IsShow);
  TipColor();
  EXPECT_FALSE(Tip("紫")->IsShow);
  EXPECT_TRUE(Tip("绿")->IsShow);
  // Any other line end leaves the bubbles alone.
  girl->OnEndItemTalk("Tip_Other", 11401004);
  // 橙 was still missing when she spoke, so its bubble is up until this drop takes it down.
  Drop("橙");
  Seconds(1);
  EXPECT_FALSE(Tip("橙")->IsShow);
}

TEST_F(ZhinvTest, TheBridgeComesOnlyWithAllFiveAndOpensWhenItsFadeEnds) {
  // Five drops but four colours: the repeated 青 must not make up for 绿.
  Drop("青");
  Drop("青");
  Drop("橙");
  Drop("紫");
  Drop("红");
  EXPECT_EQ(Field("missing"), "绿");
  // Longer than the 3.5 s fade, so a bridge started too early would already have opened by the
  // checks below.
  Seconds(4);
  EXPECT_EQ(Field("rainbow"), "false") << "the second 青 counts for nothing";
  EXPECT_TRUE(yl::World::Get().Find("Blocker", true));
  Drop("绿");
  EXPECT_EQ(Field("rainbow"), "true");
  auto* bridge = On<yl::SpriteRenderer>("Bridge");
  // Half of 3.5 s takes _FadeAmount from 1 to about 0.5; the tolerance covers the frames Drop has
  // already run.
  Seconds(1.75f);
  EXPECT_NEAR(bridge->material()->GetFloat("_FadeAmount", -1), 0.5f, 0.05f) << "linear over 3.5 s";
  EXPECT_TRUE(yl::World::Get().Find("Blocker", true)) << "still barred while it fades";
  // Together with the 1.75 s above this makes 3.75 s, just past the end of the fade.
  Seconds(2);
  EXPECT_EQ(Field("bridgeOpen"), "true");
  EXPECT_FALSE(yl::World::Get().Find("Blocker", true));
  // A colour dropped after the bridge is up changes nothing.
  Drop("绿");
  EXPECT_EQ(Field("missing"), "");
}

TEST_F(ZhinvTest, TheCatStartsItsPatrolOnceAndWalksItForever) {
  auto* fish = On<Interactable_Object>("DriedFish");
  auto* cat = On<yl::SkeletonAnimation>("Cat");
  EXPECT_EQ(cat->AnimationName(), "sit_idle");
  // Raises the pick-up event itself, so no hero or drag is needed.
  fish->OnSuccessGetEvent.Invoke(fish);
  EXPECT_EQ(Field("isCatWalk"), "true");
  EXPECT_EQ(cat->AnimationName(), "walk");
  EXPECT_TRUE(cat->FlipX());
  EXPECT_NEAR(cat->timeScale(), 0.75f, 1e-4f);
  // The first leg runs from -3.543 to -1 in about five seconds, so after 2.5 s the cat should be
  // near -2.27. A restart at the second pick-up would throw it back by some 1.27 units, far
  // outside the 0.05 allowed.
  Seconds(2.5f);
  float halfway = cat->transform()->position().x;
  EXPECT_NEAR(halfway, (-3.543f + -1) / 2, 0.05f);
  // Taken again (put back and taken): the patrol goes on from where it is, not from the start.
  fish->OnSuccessGetEvent.Invoke(fish);
  Step(1);
  EXPECT_NEAR(cat->transform()->position().x, halfway, 0.05f);
  // Brings the walk to just over five seconds, enough to arrive and sit down.
  Seconds(2.6f);
  EXPECT_NEAR(cat->transform()->position().x, -1, 0.01f);
  EXPECT_EQ(cat->AnimationName(), "sit_idle");
  // Long enough for the rest at -1 to end; the cat then walks back unmirrored.
  Seconds(5);
  EXPECT_EQ(cat->AnimationName(), "walk");
  EXPECT_FALSE(cat->FlipX());
  Seconds(5.1f);
  EXPECT_NEAR(cat->transform()->position().x, -3.543f, 0.01f);
  EXPECT_EQ(cat->AnimationName(), "sit_idle");
  Seconds(4);
  // The second round begins, mirrored again.
  Seconds(0.2f);
  EXPECT_EQ(cat->AnimationName(), "walk");
  EXPECT_TRUE(cat->FlipX());
  // The walk has only just begun, so it is enough that the cat has left its starting point.
  EXPECT_GT(cat->transform()->position().x, -3.543f);
}

// The carved piece starts inactive at (-6, 3) and the wooden fish lies at (6, 1), so finding it at
// (6, 1) proves it was moved and not merely switched on.
TEST_F(ZhinvTest, TheCarvedFishIsReplacedWhereItLay) {
  auto* fish = On<Interactable_DropObject>("WoodFish");
  auto* carved = On<Interactable_Object>("Carved");
  ASSERT_TRUE(fish && carved);
  fish->ForceSuccessDrop("刀");
  Step(2);
  EXPECT_TRUE(carved->gameObject()->activeSelf()) << "it waited switched off and still comes out";
  EXPECT_TRUE(carved->IsActive);
  EXPECT_EQ(Pos("Carved"), yl::Vec2(6, 1));
  ASSERT_TRUE(carved->Rigidbody2d);
  EXPECT_TRUE(carved->Rigidbody2d->simulated());
  // Past the half second of hiding, to show that the fish's disappearance does not take the new
  // piece with it.
  Seconds(0.7f);
  EXPECT_FALSE(fish->gameObject()->activeSelf()) << "the fish is hidden over half a second";
  EXPECT_TRUE(carved->gameObject()->activeSelf());
}

TEST_F(ZhinvTest, TheBellRevealsItsGlintOnTheThirdTapNotBefore) {
  auto* bell = On<TapReaction>("Bell");
  auto* glint = On<SpriteAnimation>("Glint");
  // The glint's animation is disabled in the scene, so the third tap is what must enable it.
  bell->Tap();
  Step(2);
  bell->Tap();
  Step(2);
  EXPECT_EQ(Field("dangCount"), "2") << "a tap mid-swing still rings";
  EXPECT_FALSE(glint->enabled());
  bell->Tap();
  Step(2);
  EXPECT_EQ(Field("dangCount"), "3");
  EXPECT_TRUE(glint->enabled());
}

TEST_F(ZhinvTest, AGlintSwitchedOffStaysHiddenHoweverOftenTheBellRings) {
  auto* bell = On<TapReaction>("Bell");
  auto* glint = On<SpriteAnimation>("Glint");
  glint->gameObject()->SetActive(false);
  // One tap more than the reveal needs, so neither the third nor a later one may enable the
  // animation while its object is off. The count still goes on to 4.
  for (int i = 0; i < 4; ++i) {
    bell->Tap();
    Step(2);
  }
  EXPECT_EQ(Field("dangCount"), "4");
  EXPECT_FALSE(glint->enabled());
}

}  // namespace
