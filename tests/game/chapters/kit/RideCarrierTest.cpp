#include <cmath>
#include <string>

#include "engine/core/Registry.h"
#include "game/chapters/kit/RideCarrier.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

class RideCarrierTest : public KitTest {
 protected:
  // Ground on the left (top at y 0, up to x -1), a bridge (top at y 0, x 0..4) and the hero on it.
  void LoadBridge(const std::string& carrierSettings) {
    Load(R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [-6, -1, 0], "components": [{"type": "BoxCollider2D", "size": [10, 2]}]},
      {"name": "Bridge", "layer": "Ground", "position": [2, -0.25, 0], "components": [
        {"type": "BoxCollider2D", "size": [4, 0.5]}, {"type": "RideCarrier")" +
         carrierSettings + R"(}]},
      )" + HeroJson(2, 0.02f) + R"(]})");
    hero = TakeHero();
    bridge = On<RideCarrier>("Bridge");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(bridge, nullptr);
    boards = bridge->OnBoardEvent.Listen([this](yl::GameObject*) { ++boarded; });
    leaves = bridge->OnLeaveEvent.Listen([this](yl::GameObject*) { ++left; });
    Step(30);
  }
  yl::Transform* BridgeT() { return bridge->transform(); }
  PlayerCtrl* hero = nullptr;
  RideCarrier* bridge = nullptr;
  yl::Subscription boards, leaves;
  int boarded = 0, left = 0;
};

TEST_F(RideCarrierTest, TheHeroStandingOnItGoesWhereverItGoes) {
  struct Case {
    const char* what;
    yl::Vec2 by;
  } cases[] = {{"sideways", {3, 0}}, {"up", {0, 2}}, {"down", {0, -2}}, {"both", {-1.5f, 1}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    boarded = left = 0;
    LoadBridge("");
    ASSERT_TRUE(bridge->HeroRiding());
    yl::Vec2 start = Pos("Hero");
    yl::Vec3 from = BridgeT()->position();
    // Where the hero's spot on the bridge ends up.
    yl::Affine before = BridgeT()->WorldMatrix();
    yl::Vec2 spot = before.Inverse().Apply(start);
    yl::Tweens::Move(BridgeT(), from + yl::Vec3{c.by.x, c.by.y, 0}, 1)->SetEase(yl::Ease::Linear);
    bool alwaysGround = true;
    for (int i = 0; i < 70; ++i) {
      Step(1);
      if (i > 2) alwaysGround = alwaysGround && hero->IsGround && !hero->IsPlayerDown;
    }
    yl::Vec2 want = BridgeT()->WorldMatrix().Apply(spot);
    EXPECT_NEAR(Pos("Hero").x, want.x, 0.06f);
    EXPECT_NEAR(Pos("Hero").y, want.y, 0.06f);
    EXPECT_TRUE(alwaysGround);
    EXPECT_TRUE(bridge->HeroRiding());
    EXPECT_EQ(boarded, 1);
    EXPECT_EQ(left, 0);
    TearDown();
  }
}

TEST_F(RideCarrierTest, WalkingOntoOtherGroundLeavesItAtOnce) {
  LoadBridge("");
  // Carry him over to the ground's edge and let him walk off onto it.
  yl::Tweens::Move(BridgeT(), {-0.5f + 2, -0.25f, 0}, 0.5f)->SetEase(yl::Ease::Linear);
  Step(40);
  stick = -1;
  for (int i = 0; i < 120 && bridge->HeroRiding(); ++i) Step(1);
  stick = 0;
  Step(3);
  EXPECT_FALSE(bridge->HeroRiding());
  EXPECT_EQ(left, 1);
  std::string out;
  ASSERT_TRUE(yl::QueryDeclaredField(*bridge, "heroRiding", out));
  EXPECT_EQ(out, "false");
  // The bridge goes on without him.
  float x = Pos("Hero").x;
  yl::Tweens::Move(BridgeT(), {6, -0.25f, 0}, 0.5f);
  Step(40);
  EXPECT_NEAR(Pos("Hero").x, x, 0.02f);
  // A carrier that does not carry the hero never boards him.
  SetUp();
  boarded = left = 0;
  LoadBridge(R"(, "carryHero": false)");
  EXPECT_FALSE(bridge->HeroRiding());
  EXPECT_EQ(boarded, 0);
}

TEST_F(RideCarrierTest, AnAttachedHeroIsHeldAtHisPointAndGetsHisBodyBackWhenTheCarrierGoes) {
  Load(R"({"objects": [
    {"name": "Ground", "layer": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [20, 2]}]},
    {"name": "Fish", "position": [0, 0, 0], "components": [{"type": "RideCarrier", "carryScale": true}]},
    )" + HeroJson(1, 0.02f) + R"(]})");
  hero = TakeHero();
  auto* fish = On<RideCarrier>("Fish");
  ASSERT_TRUE(hero && fish);
  Step(10);
  fish->Attach(hero->gameObject(), yl::Vec2{1, 0.5f});
  EXPECT_EQ(fish->KindOf(hero->gameObject()), RideCarrier::RideKind::Attached);
  EXPECT_FALSE(hero->rigidbody2d->simulated());
  EXPECT_FALSE(hero->IsCanMove);
  yl::Transform* ft = fish->transform();
  yl::Tweens::Move(ft, {4, 5, 0}, 1);
  yl::Tweens::Rotate(ft, {0, 0, 30}, 1);
  yl::Tweens::Scale(ft, 0.5f, 1);
  Step(70);
  yl::Vec2 want = ft->TransformPoint({1, 0.5f});
  EXPECT_NEAR(Pos("Hero").x, want.x, 1e-3f);
  EXPECT_NEAR(Pos("Hero").y, want.y, 1e-3f);
  EXPECT_NEAR(hero->transform()->eulerAngles().z, 0, 1e-3f);
  EXPECT_NEAR(hero->transform()->localScale().x, 0.5f, 1e-3f);
  // Gravity never pulled him while held.
  EXPECT_FALSE(hero->IsPlayerDown);
  // Switched off, the fish lets him go; on again, it holds him no more.
  fish->gameObject()->SetActive(false);
  EXPECT_TRUE(hero->rigidbody2d->simulated());
  EXPECT_TRUE(hero->IsCanMove);
  fish->gameObject()->SetActive(true);
  EXPECT_FALSE(fish->IsRiding(hero->gameObject()));
  fish->Attach(hero->gameObject());
  EXPECT_FALSE(hero->rigidbody2d->simulated());
  // The fish is gone: the hero is not, and he has his body and his stick back.
  yl::Destroy(fish->gameObject());
  Step(2);
  ASSERT_NE(yl::World::Get().Find("Hero", true), nullptr);
  EXPECT_TRUE(hero->rigidbody2d->simulated());
  EXPECT_TRUE(hero->IsCanMove);
}

TEST_F(RideCarrierTest, BodiesTouchingItRideUntilTheyLeaveIt) {
  Load(R"({"objects": [
    {"name": "Lift", "layer": "Ground", "position": [0, -0.25, 0], "components": [
      {"type": "BoxCollider2D", "size": [4, 0.5]}, {"type": "RideCarrier", "carryHero": false, "carryContacts": true}]},
    {"name": "Crate", "position": [0, 0.3, 0], "components": [
      {"type": "Rigidbody2D", "fixedRotation": true}, {"type": "BoxCollider2D", "size": [0.6, 0.6], "friction": 0}]}
  ]})");
  auto* lift = On<RideCarrier>("Lift");
  ASSERT_NE(lift, nullptr);
  Step(30);
  ASSERT_EQ(lift->RiderCount(), 1);
  float x = Pos("Crate").x;
  // Frictionless, the crate would stay behind if the lift did not carry it.
  yl::Tweens::Move(lift->transform(), {1.5f, -0.25f, 0}, 1)->SetEase(yl::Ease::Linear);
  Step(70);
  EXPECT_NEAR(Pos("Crate").x, x + 1.5f, 0.05f);
  std::string names;
  yl::QueryDeclaredField(*lift, "riderNames", names);
  EXPECT_EQ(names, "Crate");
  // Taken off, it rides no more.
  yl::GameObject* crate = yl::World::Get().Find("Crate", true);
  crate->GetComponent<yl::Rigidbody2D>()->SetGravityScale(0);
  crate->transform()->SetPosition({1.5f, 5, 0});
  Step(5);
  EXPECT_EQ(lift->RiderCount(), 0);
}

}  // namespace
