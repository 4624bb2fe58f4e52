/*
 * Checks a farming chapter, from the rules for single actions to the scenes that chain them
 * together. The rules are static functions tested through tables with no world loaded. Two
 * fixtures then build small JSON scenes: one cuts wheat until the crop appears, the other follows
 * the farmer's departure to the opening of the way out. That second chain runs in a fixed order:
 * he fades, the woman walks out to the flour, a talk line sends her back in with it, and her
 * arrival starts the wheel and removes the fence.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/chapters/gumiao/GumiaoActors.h"
#include "game/chapters/gumiao/SceneManager_Gumiao.h"
#include "game/chapters/kit/AI_Scale.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

using Field = SceneManager_Gumiao::Field;

TEST(GumiaoField, TakesSeedlingsFirstThenOnlyWater) {
  // Each stage accepts at most one glyph: seedlings first, then water, then nothing. The wrong
  // glyph for a stage is refused even if another stage would take it.
  struct Case {
    Field stage;
    const char* ch;
    bool takes;
  } cases[] = {
      {Field::Seedling, "苗", true}, {Field::Seedling, "水", false}, {Field::Seedling, "镰", false},
      {Field::Water, "水", true},    {Field::Water, "苗", false},    {Field::Done, "水", false},
      {Field::Done, "苗", false},
  };
  for (auto& c : cases) EXPECT_EQ(SceneManager_Gumiao::FieldTakes(c.stage, c.ch), c.takes) << int(c.stage) << " " << c.ch;
}

TEST(GumiaoWell, TheBucketGoesDownOnlyOnARope) {
  // Either rope is enough by itself. The rope in the well is judged by how far it has faded in,
  // with the cut-off somewhere between 0.5, which fails, and 0.9, which passes.
  struct Case {
    bool onBucket;
    float wellRope;
    bool draws;
  } cases[] = {
      {false, 0.f, false},   // no rope anywhere: the bucket comes back
      {true, 0.f, true},     // tied on the bucket
      {false, 1.f, true},    // hanging in the well
      {false, 0.9f, true},   // nearly faded in counts
      {false, 0.5f, false},  // still fading in does not
      {true, 1.f, true},
  };
  // Runs each row through the rule and prints both inputs on failure, because the rows have no
  // names.
  for (auto& c : cases)
    EXPECT_EQ(SceneManager_Gumiao::CanDrawWater(c.onBucket, c.wellRope), c.draws) << c.onBucket << " " << c.wellRope;
}

TEST(GumiaoWheat, OnlyTheLiftedSickleCuts) {
  // Both conditions must hold: the right glyph, and that glyph being lifted at the time.
  EXPECT_TRUE(AI_Gumiao_MaiItem::Cuts("镰", true));
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("镰", false)) << "a glyph resting in the strip";
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("水", true));
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("", true));
}

TEST(DepthScale, ShrinksAsItRisesAndHoldsBeyondTheRange) {
  // The rate is the scale range over the height range, 0.2 / 2 = 0.1 per unit. At y -3, one unit
  // above the bottom, the scale is 0.6 - 0.1 = 0.5. Heights outside -4 to -2 keep the scale of the
  // nearer end.
  AI_Scale::MinMax pos{-4, -2}, scale{0.4f, 0.6f};
  float rate = AI_Scale::Rate(pos, scale);
  EXPECT_FLOAT_EQ(rate, 0.1f);
  struct Case {
    float y, s;
  } cases[] = {{-5, 0.6f}, {-4, 0.6f}, {-3, 0.5f}, {-2.5f, 0.45f}, {-2, 0.4f}, {3, 0.4f}};
  for (auto& c : cases) EXPECT_NEAR(AI_Scale::ScaleAt(c.y, pos, scale, rate), c.s, 1e-5f) << c.y;
  EXPECT_EQ(AI_Scale::Rate({1, 1}, scale), 0.f) << "a flat range does not divide by zero";
}

TEST(GumiaoWoman, HerWalkTakesItsLengthOverHerSpeed) {
  // The first leg is a 3-4-5 triangle and the second runs 2 units along z, so depth counts towards
  // the length: 5 + 2 = 7. A single point has no leg and gives zero.
  EXPECT_FLOAT_EQ(NPC_GuMiao_Nvren::PathLength({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}), 7.f);
  EXPECT_FLOAT_EQ(NPC_GuMiao_Nvren::PathLength({{1, 1, 0}}), 0.f);
}

// The harvest over a small field: ears vanish one by one and the wheat drops out after the last.
class GumiaoHarvestTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // All three ears share these components; only name and position differ.
    std::string ear = R"({"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, {"type": "AI_Gumiao_MaiItem"})";
    // The ears are children of the object given as maiziTrans, and the tally of three in the test
    // comes from them. The wheat starts inactive so that its appearance can be checked.
    Load(std::string(R"({"objects": [
      {"id": "maizi", "name": "Maizi", "children": [
        {"name": "Ear1", "components": [)") + ear + R"(]},
        {"name": "Ear2", "position": [1, 0, 0], "components": [)" + ear + R"(]},
        {"name": "Ear3", "position": [2, 0, 0], "components": [)" + ear + R"(]}]},
      {"id": "mai", "name": "Mai", "active": false, "tag": "InterableObj", "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"},
        {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "麦", "useRigidGravity": false, "MustOnGround": false}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Gumiao", "stageIndex": 8, "openFadeDuartion": 0.1,
        "maiziTrans": "maizi", "inter_Mai": "mai"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-12, 0).substr(1) + "]}");
    mgr = On<SceneManager_Gumiao>("Chapter");
    ASSERT_TRUE(mgr);
    // Ten frames are about 0.17 s, enough to outlast the 0.1 s opening fade.
    Step(10);
  }
  // Inside this fixture the name hides the Field alias declared above, so Field("ears") reads a
  // value from the manager and has nothing to do with the growth stages.
  std::string Field(const std::string& n) {
    std::string out;
    mgr->DriverGet(n, out);
    return out;
  }
  SceneManager_Gumiao* mgr = nullptr;
};

TEST_F(GumiaoHarvestTest, TheWheatComesOutOnlyAfterTheLastEar) {
  EXPECT_EQ(Field("ears"), "0/3");
  for (const char* name : {"Ear1", "Ear2"}) {
    // Both cuts happen with no frame between them, so the second one meets an ear that has been
    // cut but has not had time to vanish.
    On<AI_Gumiao_MaiItem>(name)->Cut();
    On<AI_Gumiao_MaiItem>(name)->Cut();  // a second pass over a cut ear counts nothing
  }
  Seconds(0.5f);
  // Counting the repeated cuts would give four here, which would pass the total of three and
  // release the wheat too early.
  EXPECT_EQ(Field("ears"), "2/3");
  EXPECT_EQ(Field("harvested"), "false");
  EXPECT_FALSE(yl::World::Get().Find("Mai", true)->activeSelf());
  On<AI_Gumiao_MaiItem>("Ear3")->Cut();
  // Covers both the ear's vanishing and the wheat's appearance, which are checked together below.
  Seconds(0.5f);
  EXPECT_EQ(Field("harvested"), "true");
  EXPECT_TRUE(yl::World::Get().Find("Mai", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("Ear3", true)->activeSelf());
}

// The farmer leaving, the woman walking out for the flour and carrying it home, and the way opening.
class GumiaoFarewellTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The flour hangs under a yard at x 10, so its local position differs from its world position.
    // The woman's two points, (14, 1) and (13, 0), set the length of her walk and so the waits in
    // the tests. The fence starts active and has to be removed by the story.
    Load(std::string(R"({"objects": [
      {"id": "field", "name": "Field", "components": [{"type": "BoxCollider2D", "size": [4, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["苗"], "canBeDrop": false}]},
      {"id": "farmer", "name": "Farmer", "position": [-4, 0, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["面"]},
        {"type": "NPC_Gumiao_Nanren", "rolename": "Nanren", "Interactable_DropObject_Nanren": "farmer",
         "interactable_DropObject_Tian": "field", "boxCollider2d": "farmer"}]},
      {"name": "Yard", "position": [10, 0, 0], "children": [
        {"id": "mian", "name": "Flour", "active": false, "tag": "InterableObj", "components": [{"type": "SpriteRenderer"},
          {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"},
          {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "面", "useRigidGravity": false, "MustOnGround": false},
          {"type": "AI_Scale", "isUpdateScale": false}]}]},
      {"id": "door", "name": "Door", "position": [14, 1, 0]},
      {"id": "out", "name": "Out", "position": [13, 0, 0]},
      {"id": "nvren", "name": "Woman", "position": [14, 1, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "NPC_GuMiao_Nvren", "rolename": "Nvren", "points": ["door", "out"], "inter_mianfen": "mian"}]},
      {"id": "wheel", "name": "Wheel", "position": [18, 0, 0]},
      {"id": "fence", "name": "Fence", "position": [19, 0, 0]},
      {"id": "talkPos", "name": "TalkPos", "position": [11, 0, 0]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Gumiao", "stageIndex": 8, "openFadeDuartion": 0.1,
        "inter_Mian": "mian", "interactable_DropObject_Tian": "field", "npc_nanren": "farmer", "npc_nvren": "nvren",
        "talkPos": "talkPos", "lunzi": "wheel", "obstacleGo": "fence"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )") + HeroJson(0, 0).substr(1) + "]}");
    mgr = On<SceneManager_Gumiao>("Chapter");
    farmer = On<NPC_Gumiao_Nanren>("Farmer");
    woman = On<NPC_GuMiao_Nvren>("Woman");
    // Stops the test here if a component did not load, since the bodies use these pointers
    // unchecked.
    ASSERT_TRUE(mgr && farmer && woman);
    Step(10);
  }
  // Takes the query interface, so one helper reads the farmer, the woman and the manager alike.
  std::string Get(yl::IDriverQueryable* q, const std::string& n) {
    std::string out;
    q->DriverGet(n, out);
    return out;
  }
  SceneManager_Gumiao* mgr = nullptr;
  NPC_Gumiao_Nanren* farmer = nullptr;
  NPC_GuMiao_Nvren* woman = nullptr;
};

TEST_F(GumiaoFarewellTest, TheFarmersLinesOpenTheFieldAndSendHimOff) {
  auto* field = On<Interactable_DropObject>("Field");
  auto* hisHands = On<Interactable_DropObject>("Farmer");
  EXPECT_FALSE(hisHands->canBeDrop) << "he takes nothing before the harvest";
  // Sent first so that the field's opening below can be credited to the line that carries a
  // message.
  farmer->OnEndItemTalk("", 10802002);
  EXPECT_FALSE(field->canBeDrop) << "a line without the message changes nothing";
  farmer->OnEndItemTalk("Start_Zhongtian", 10802003);
  EXPECT_TRUE(field->canBeDrop);
  // The farmer's mood change is what opens his hands; the planting line above affected only the
  // field.
  farmer->Happy();
  EXPECT_TRUE(hisHands->canBeDrop);
  EXPECT_EQ(Get(farmer, "state"), "happy");

  farmer->OnEndItemTalk("Disappear", 10805002);
  // Checked before any frame runs, so her coming out has to wait for his fade and cannot be part
  // of the talk call.
  EXPECT_EQ(Get(woman, "phase"), "indoors") << "she comes out once he has faded";
  Seconds(0.5f);
  EXPECT_EQ(Get(farmer, "gone"), "true");
  EXPECT_EQ(Get(woman, "phase"), "out");
  yl::GameObject* flour = yl::World::Get().Find("Flour", true);
  ASSERT_TRUE(flour->activeSelf());
  // Local to the yard at x 10, which puts the flour near x 12.29, close to where her walk ends at
  // x 13.
  EXPECT_NEAR(flour->transform()->localPosition().x, 2.29f, 1e-4f);
  EXPECT_FALSE(On<Interactable_Object>("Flour")->CanInteractable) << "the flour waits for her, not for the player";
}

TEST_F(GumiaoFarewellTest, SheCarriesTheFlourInAndTheWayOpens) {
  // Starts the fade directly, leaving out the talk that the previous test already covers.
  farmer->Disappear();
  Seconds(0.5f);
  // Door to the yard is about 1.41 units at 0.8 a second.
  Seconds(2.2f);
  // The walk takes 1.41 / 0.8, about 1.77 s, so 2.2 s is enough even if she set out only at the
  // end of the half second before.
  EXPECT_EQ(Get(woman, "phase"), "waiting");
  EXPECT_TRUE(yl::World::Get().Find("Fence", true)->activeSelf());
  // Nothing steps between this call and the next three checks, so the phase, the flour's new
  // parent and its scale must all change within the call.
  woman->OnEndItemTalk("InDoor", 10804003);
  EXPECT_EQ(Get(woman, "phase"), "goingIn");
  yl::GameObject* flour = yl::World::Get().Find("Flour", true);
  EXPECT_EQ(flour->transform()->parent(), woman->transform()) << "she carries it";
  // This scale is relative to the woman, who has just replaced the yard as the flour's parent.
  EXPECT_NEAR(flour->transform()->localScale().x, 0.4f, 1e-4f);
  // The way back is the same 1.77 s, with time left for the manager to react to her arrival.
  Seconds(2.5f);
  EXPECT_EQ(Get(woman, "phase"), "inside");
  EXPECT_EQ(Get(mgr, "wheel"), "true");
  EXPECT_FALSE(yl::World::Get().Find("Fence", true)->activeSelf()) << "the way to the end is open";
  // Only a change of angle is required, so the test leaves the wheel's speed and direction open.
  float before = yl::World::Get().Find("Wheel", true)->transform()->localEulerAngles().z;
  Seconds(1.f);
  EXPECT_NE(yl::World::Get().Find("Wheel", true)->transform()->localEulerAngles().z, before) << "the wheel turns";
}

}  // namespace
