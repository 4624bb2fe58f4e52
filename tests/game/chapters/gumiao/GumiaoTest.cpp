#include <gtest/gtest.h>

#include <string>

#include "game/chapters/gumiao/GumiaoActors.h"
#include "game/chapters/gumiao/SceneManager_Gumiao.h"
#include "game/chapters/kit/AI_Scale.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

using Field = SceneManager_Gumiao::Field;

TEST(GumiaoField, TakesSeedlingsFirstThenOnlyWater) {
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
  for (auto& c : cases)
    EXPECT_EQ(SceneManager_Gumiao::CanDrawWater(c.onBucket, c.wellRope), c.draws) << c.onBucket << " " << c.wellRope;
}

TEST(GumiaoWheat, OnlyTheLiftedSickleCuts) {
  EXPECT_TRUE(AI_Gumiao_MaiItem::Cuts("镰", true));
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("镰", false)) << "a glyph resting in the strip";
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("水", true));
  EXPECT_FALSE(AI_Gumiao_MaiItem::Cuts("", true));
}

TEST(DepthScale, ShrinksAsItRisesAndHoldsBeyondTheRange) {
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
  EXPECT_FLOAT_EQ(NPC_GuMiao_Nvren::PathLength({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}}), 7.f);
  EXPECT_FLOAT_EQ(NPC_GuMiao_Nvren::PathLength({{1, 1, 0}}), 0.f);
}

// The harvest over a small field: ears vanish one by one and the wheat drops out after the last.
class GumiaoHarvestTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    std::string ear = R"({"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}, {"type": "AI_Gumiao_MaiItem"})";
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
    Step(10);
  }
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
    On<AI_Gumiao_MaiItem>(name)->Cut();
    On<AI_Gumiao_MaiItem>(name)->Cut();  // a second pass over a cut ear counts nothing
  }
  Seconds(0.5f);
  EXPECT_EQ(Field("ears"), "2/3");
  EXPECT_EQ(Field("harvested"), "false");
  EXPECT_FALSE(yl::World::Get().Find("Mai", true)->activeSelf());
  On<AI_Gumiao_MaiItem>("Ear3")->Cut();
  Seconds(0.5f);
  EXPECT_EQ(Field("harvested"), "true");
  EXPECT_TRUE(yl::World::Get().Find("Mai", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("Ear3", true)->activeSelf());
}

}  // namespace
