/*
 * Loads small JSON scenes and checks scene helpers by their effects: a ground test for a placed
 * object, a camera that follows within limits, trigger zones that react to direction, and a layer
 * and tag filter. Each test loads its scene, steps the world once and only then fetches components
 * by object name. The trigger test also advances physics by hand, interleaved with world steps.
 * Expected numbers follow from the positions and sizes in the JSON, so the two must change
 * together.
 */
#include <optional>

#include "engine/physics/Rigidbody2D.h"
#include "game/world/CameraFollow.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class SceneServicesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The singleton is static state that outlives a test, so it is reset before a new scene brings
    // its own manager.
    SceneUniversalMgr::ResetSingleton();
  }
  void Simulate(int steps) {
    for (int i = 0; i < steps; ++i) yl::Physics2D::Simulate(0.02f);
  }
};

TEST_F(SceneServicesTest, APlacedObjectIsInsideTheGroundOnlyWhereAGroundColliderHoldsIt) {
  Load(R"({"objects": [
    {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -2, 0], "components": [{"type": "BoxCollider2D", "size": [10, 2]}]},
    {"id": "high", "name": "High", "layer": "Ground", "position": [20, 60, 0], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
    {"id": "plain", "name": "Plain", "position": [40, 0, 0], "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
    {"name": "Services", "components": [{"type": "SceneUniversalMgr", "groundCollider2D": ["ground", "high", "plain"]}]},
    {"name": "Thing"}
  ]})");
  Step(1);
  auto* s = On<SceneUniversalMgr>("Services");
  yl::GameObject* thing = yl::World::Get().Find("Thing");
  ASSERT_TRUE(s && thing);
  struct Case {
    yl::Vec2 at;
    bool free;
    // Empty means the call must leave no point at all, which is also the case for an object inside
    // a collider with no surface found.
    std::optional<yl::Vec2> surface;
  } cases[] = {
      {{0, 5}, true, std::nullopt},        // in the air, above the ground
      {{3, -2.5f}, false, yl::Vec2{3, -1}},  // inside: the surface right above it
      {{20, 60}, false, std::nullopt},     // inside a ground collider the ray from 50 never meets
      {{40, 0}, false, std::nullopt},      // inside a listed collider that is not on "Ground"
  };
  for (auto& c : cases) {
    thing->transform()->SetPosition({c.at.x, c.at.y, 0});
    // Starts with a junk value, so a call that forgets to clear the point fails the has_value
    // check below.
    std::optional<yl::Vec3> point = yl::Vec3{99, 99, 99};
    EXPECT_EQ(s->ObjectOnGround(thing, point), c.free) << c.at.x << "," << c.at.y;
    ASSERT_EQ(point.has_value(), c.surface.has_value()) << c.at.x << "," << c.at.y;
    if (point) {
      EXPECT_NEAR(point->x, c.surface->x, 1e-4f);
      EXPECT_NEAR(point->y, c.surface->y, 1e-4f);
      EXPECT_EQ(point->z, 0);
    }
  }
}

TEST_F(SceneServicesTest, TheCameraClosesItsGapByTheRateAndNeverShowsPastTheLimits) {
  Load(R"({"objects": [
    {"id": "cam", "name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"id": "hero", "name": "Hero", "position": [2, 0, 0]},
    {"id": "l", "name": "L", "position": [-20, 0, 0]},
    {"id": "r", "name": "R", "position": [20, 0, 0]},
    {"name": "Rig", "components": [{"type": "CameraFollow", "camera": "cam", "followTarget": "hero",
      "clampLeftPos": "l", "ClampRightPos": "r"}]}
  ]})");
  auto* cam = On<yl::Camera>("Cam");
  cam->SetScreenSize({1600, 900});
  Step(1);
  auto* follow = On<CameraFollow>("Rig");
  ASSERT_NE(follow, nullptr);
  float half = follow->acpectLength;
  // Half the view width is the orthographic size times the aspect ratio: 5 * 1600 / 900, about
  // 8.89. The camera centre can therefore travel only between about -11.11 and 11.11.
  EXPECT_NEAR(half, 5 * 16.f / 9.f, 1e-3f);
  // The earlier Step may already have moved the camera, so it goes back to 0 to make the gap
  // exactly 2.
  cam->transform()->SetPosition({0, 0, -10});
  follow->FollowTarget(0.02f);
  // One call closes gap * rate * time: 2 * 6 * 0.02 = 0.24.
  EXPECT_NEAR(cam->transform()->position().x, 2 * 6 * 0.02f, 1e-5f);
  EXPECT_EQ(cam->transform()->position().z, -10);
  // Far offsets either way end at a limit, never beyond it.
  yl::Transform* hero = yl::World::Get().Find("Hero")->transform();
  // The limits are checked after every step, so an overshoot on the way fails too, not just a
  // wrong resting place.
  for (float offset : {1000.f, -1000.f, 0.f}) {
    follow->offsetX = offset;
    for (int i = 0; i < 600; ++i) {
      Step(1);
      float x = cam->transform()->position().x;
      ASSERT_GE(x - half, -20 - 1e-3f) << offset;
      ASSERT_LE(x + half, 20 + 1e-3f) << offset;
    }
  }
  // Following off: nothing moves, not even the clamp.
  follow->isFollow = false;
  hero->SetPosition({-500, 0, 0});
  // 100 lies far beyond the right limit of 20, so a clamp that still ran would pull the camera
  // back.
  cam->transform()->SetPosition({100, 0, -10});
  Step(30);
  EXPECT_EQ(cam->transform()->position().x, 100);
}

TEST_F(SceneServicesTest, AForwardZoneTakesTheHeroFromTheLeftOnly) {
  Load(R"({"objects": [
    {"id": "hero", "name": "Hero", "layer": "Player", "position": [-4, 0, 0], "components": [
      {"type": "Rigidbody2D", "gravityScale": 0, "fixedRotation": true},
      {"type": "BoxCollider2D", "size": [0.5, 1]}, {"type": "PlayerCtrl"}]},
    {"name": "Gate", "position": [0, 0, 0], "components": [
      {"type": "BoxCollider2D", "size": [1, 4], "isTrigger": true}, {"type": "TriggerEvent", "playerCtrl": "hero", "dirTrigger": 0}]},
    {"name": "Once", "position": [-8, 0, 0], "components": [
      {"type": "BoxCollider2D", "size": [1, 4], "isTrigger": true},
      {"type": "TriggerEvent", "playerCtrl": "hero", "dirTrigger": 5, "triggerToAutoDestory": true}]},
    {"name": "Crate", "position": [0, 8, 0], "components": [{"type": "Rigidbody2D", "simulated": false}, {"type": "BoxCollider2D", "size": [0.5, 0.5]}]}
  ]})");
  Step(1);
  auto* gate = On<TriggerEvent>("Gate");
  auto* once = On<TriggerEvent>("Once");
  auto* body = On<yl::Rigidbody2D>("Hero");
  ASSERT_TRUE(gate && once && body);
  int gateHero = 0, gateAny = 0, onceHero = 0;
  gate->OnPlayerEnterEvent.Subscribe([&](yl::Collider2D*) { ++gateHero; });
  gate->OnAnyEnterEvent.Subscribe([&](yl::Collider2D*, yl::Collider2D*) { ++gateAny; });
  once->OnPlayerEnterEvent.Subscribe([&](yl::Collider2D*) { ++onceHero; });
  // The velocity is set again before every step to keep the pace constant. At speed 5 a step of
  // 0.02 covers 0.1, so 60 steps carry the hero about 6 units, from -4 to 2 and clear of the gate.
  auto walk = [&](float vx, int steps) {
    for (int i = 0; i < steps; ++i) {
      body->SetVelocity({vx, 0});
      Simulate(1);
      Step(1);
    }
  };
  walk(5, 60);  // left to right through the gate
  EXPECT_EQ(gateHero, 1);
  walk(-5, 60);  // back through it from the right: only "any"
  EXPECT_EQ(gateHero, 1);
  EXPECT_EQ(gateAny, 2);
  // Through the self-destroying zone and back: it fired once and is gone.
  walk(-5, 60);
  walk(5, 60);
  EXPECT_EQ(onceHero, 1);
  // Looked up by name, since the pointer fetched earlier must not be used once the object is
  // destroyed.
  EXPECT_EQ(yl::World::Get().Find("Once"), nullptr);
  // Something else falling through the gate raises only "any".
  body->SetVelocity({0, 0});
  // The crate stays out of the simulation until now so that it cannot disturb the earlier counts.
  // The hero rests near -4, outside the gate, so the third "any" event can come only from the
  // crate.
  On<yl::Rigidbody2D>("Crate")->SetSimulated(true);
  for (int i = 0; i < 100; ++i) {
    Simulate(1);
    Step(1);
  }
  EXPECT_EQ(gateHero, 1);
  EXPECT_EQ(gateAny, 3);
}

TEST_F(SceneServicesTest, ARelayMatchesOneLayerExactlyAndAMaskOfTwoNever) {
  Load(R"({"objects": [
    {"name": "Relay", "components": [{"type": "MiscTriggerOrCollision"}]},
    {"name": "Rock", "layer": "Obstacle", "tag": "Stone"}
  ]})");
  auto* relay = On<MiscTriggerOrCollision>("Relay");
  yl::GameObject* rock = yl::World::Get().Find("Rock");
  ASSERT_TRUE(relay && rock);
  // Masks hold one bit per layer, and the filter wants the whole mask to equal the object's bit.
  // With layers 8 and 9, for example, a mask of 768 would not match 256, although it contains that
  // bit. A mask of 0 and an empty tag each accept everything.
  int obstacle = 1 << rock->layer(), ground = 1 << yl::Layers::NameToLayer("Ground");
  struct Case {
    int mask;
    std::string tag;
    bool pass;
  } cases[] = {{0, "", true}, {obstacle, "", true}, {ground, "", false}, {obstacle | ground, "", false},
               {obstacle, "Stone", true}, {obstacle, "Leaf", false}};
  for (auto& c : cases) {
    relay->targetLayer = c.mask;
    relay->targetTag = c.tag;
    EXPECT_EQ(relay->IsPass(rock), c.pass) << c.mask << " " << c.tag;
  }
}

}  // namespace
