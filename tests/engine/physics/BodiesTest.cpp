#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/SceneLoader.h"

using namespace yl;

TEST_F(PhysicsTest, BodyTypesMoveAsTheirKindDoes) {
  Ground("floor", 0, -5, 40);
  auto* dyn = Box("dynamic", 0, 0);
  auto* kin = Box("kinematic", 3, 0);
  kin->SetBodyType(RigidbodyType2D::Kinematic);
  kin->SetVelocity({1, 0});
  auto* stat = Box("static", 6, 0);
  stat->SetBodyType(RigidbodyType2D::Static);
  Steps(50);  // one second
  EXPECT_LT(dyn->transform()->position().y, -3.f);
  EXPECT_NEAR(kin->transform()->position().x, 4, 1e-3f);
  EXPECT_NEAR(kin->transform()->position().y, 0, 1e-5f) << "no gravity on a kinematic body";
  EXPECT_EQ(stat->transform()->position(), (Vec3{6, 0, 0}));

  // A kinematic body pushes a dynamic one aside and is not slowed by it.
  auto* pushed = Box("pushed", 6, -4.5f);
  kin->transform()->SetPosition({4, -4.5f, 0});
  kin->SetVelocity({2, 0});
  stat->gameObject()->SetActive(false);
  Steps(50);
  EXPECT_NEAR(kin->transform()->position().x, 6, 1e-3f);
  EXPECT_GT(pushed->transform()->position().x, 6.9f);

  // Turned static in mid-air, a body stops where it is.
  auto* late = Box("late", 20, 0);
  Steps(10);
  float y = late->transform()->position().y;
  late->SetBodyType(RigidbodyType2D::Static);
  Steps(10);
  EXPECT_EQ(late->transform()->position().y, y);
  EXPECT_EQ(late->velocity(), (Vec2{0, 0}));
}

TEST_F(PhysicsTest, GravityScaleMassAndForces) {
  auto* a = Box("a", 0, 0);
  auto* b = Box("b", 5, 0);
  b->SetGravityScale(0.5f);
  Steps(50);
  EXPECT_NEAR(a->velocity().y, -9.81f, 0.05f);
  EXPECT_NEAR(b->velocity().y, -9.81f * 0.5f, 0.05f);

  // Mass is 1 unless set, whatever the size; an impulse changes velocity by impulse / mass.
  auto* big = Box("big", 10, 0);
  big->GetComponent<BoxCollider2D>()->SetSize({4, 4});
  big->SetGravityScale(0);
  EXPECT_NEAR(big->mass(), 1, 1e-5f);
  big->SetMass(2);
  big->AddForce({6, 0}, ForceMode2D::Impulse);
  EXPECT_NEAR(big->velocity().x, 3, 1e-4f);
  big->SetUseAutoMass(true);
  EXPECT_NEAR(big->mass(), 16, 1e-3f);  // area 16 at density 1

  Physics2D::SetGravity({0, 0});
  auto* c = Box("c", 20, 0);
  c->AddForce({50, 0});
  Steps(1);
  EXPECT_NEAR(c->velocity().x, 1, 1e-4f);  // 50 N on 1 kg for 0.02 s
}

TEST_F(PhysicsTest, SimulatedOffTakesTheBodyOutOfTheWorld) {
  Ground("floor", 0, 0, 10);
  auto* box = Box("box", 0, 3);
  box->SetSimulated(false);
  Steps(50);
  EXPECT_EQ(box->transform()->position(), (Vec3{0, 3, 0}));
  EXPECT_EQ(Physics2D::OverlapPoint({0, 3}), nullptr);
  EXPECT_FALSE(Physics2D::Raycast({-5, 3}, {1, 0}));
  // Moved while out, it comes back where the transform now is, keeping its settings.
  box->transform()->SetPosition({2, 1, 0});
  box->SetSimulated(true);
  EXPECT_EQ(Physics2D::OverlapPoint({2, 1})->name(), "box");
  Steps(60);
  EXPECT_NEAR(box->transform()->position().x, 2, 1e-3f);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, TransformsDriveBodiesAndBodiesDriveTransforms) {
  // A box resting on a platform that has no body: moving the platform's transform moves the
  // platform, and the box, woken up, falls.
  auto* platform = Ground("platform", 0, 0, 2);
  auto* box = Box("box", 0, 0.5f);
  Steps(100);
  ASSERT_TRUE(box->IsSleeping()) << "the test wants a resting body";
  platform->transform()->SetPosition({10, -0.5f, 0});
  Steps(30);
  EXPECT_LT(box->transform()->position().y, -1.f);

  // A teleported dynamic body starts from the new place; its velocity stays.
  box->transform()->SetPosition({10, 3, 0});
  box->SetVelocity({0, 0});
  Steps(100);
  EXPECT_NEAR(box->transform()->position().x, 10, 1e-3f);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  // Lifted while asleep, it wakes and falls back.
  ASSERT_TRUE(box->IsSleeping());
  box->transform()->SetPosition({10, 3, 0});
  Steps(100);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);

  // Rotation goes both ways: a spinning body turns its transform; a turned transform turns the body.
  auto* spin = Box("spin", -10, 0);
  spin->SetGravityScale(0);
  spin->SetAngularDrag(0);
  spin->SetAngularVelocity(90);
  Steps(50);
  EXPECT_NEAR(spin->transform()->eulerAngles().z, 90, 0.5f);
  spin->SetAngularVelocity(0);
  spin->transform()->SetEulerAngles({0, 0, 45});
  Steps(1);
  EXPECT_NEAR(spin->rotation(), 45, 1e-3f);

  // The body of an object under a moved parent follows the parent.
  auto* holder = GameObject::Create("holder");
  auto* kin = Box("kin", 0, 0);
  kin->SetBodyType(RigidbodyType2D::Kinematic);
  kin->transform()->SetParent(holder->transform());
  holder->transform()->SetPosition({-30, 7, 0});
  Steps(1);
  EXPECT_NEAR(kin->position().x, -30, 1e-4f);
  EXPECT_NEAR(kin->position().y, 7, 1e-4f);
}

TEST_F(PhysicsTest, ScalingAnObjectReshapesItsColliderAndKeepsTheContact) {
  auto* floor = Ground("floor", 0, 0, 1);
  Listen(floor);
  auto* box = Box("box", 0, 0.5f);
  Steps(30);
  ASSERT_EQ(log.front(), "floor CollisionEnter box");
  // A growing floor (a tween, say) keeps the box on top without ending the contact.
  for (int i = 1; i <= 10; ++i) {
    floor->transform()->SetLocalScale({1.f + 0.1f * float(i), 1.f + 0.1f * float(i), 1});
    Steps(3);
  }
  Steps(30);
  EXPECT_NEAR(box->transform()->position().y, 0.5f + 0.5f, 0.05f) << "the floor's top rose by 0.5";
  for (auto& l : log) EXPECT_NE(l, "floor CollisionExit box");
  // A floor scaled to nothing leaves the world; the box falls.
  floor->transform()->SetLocalScale({0, 0, 1});
  Steps(30);
  EXPECT_LT(box->transform()->position().y, 0.f);
  EXPECT_FALSE(floor->InWorld());
  EXPECT_EQ(log.back(), "floor CollisionExit box");
}

TEST_F(PhysicsTest, MovePositionArrivesInOneStepAndPushes) {
  Physics2D::SetGravity({0, 0});
  auto* kin = Box("kin", 0, 0);
  kin->SetBodyType(RigidbodyType2D::Kinematic);
  auto* ball = Box("ball", 1.2f, 0);
  kin->MovePosition({0.5f, 0});
  Steps(1);
  EXPECT_NEAR(kin->transform()->position().x, 0.5f, 1e-4f);
  EXPECT_EQ(kin->velocity(), (Vec2{0, 0})) << "the move does not leave the body drifting";
  Steps(5);
  EXPECT_NEAR(kin->transform()->position().x, 0.5f, 1e-4f);
  EXPECT_GT(ball->velocity().x, 0.f);
}

TEST_F(PhysicsTest, ShapesTooSmallToSimulateStayOutWithAWarning) {
  auto* go = GameObject::Create("flat");
  auto* p = go->AddComponent<PolygonCollider2D>();
  p->SetPoints({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_FALSE(p->InWorld());
  EXPECT_FALSE(problems.empty());
  auto* b = GameObject::Create("dot")->AddComponent<BoxCollider2D>();
  b->SetSize({0, 1});
  EXPECT_FALSE(b->InWorld());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  Steps(2);
  // Given a proper size it joins the world.
  b->SetSize({1, 1});
  EXPECT_TRUE(b->InWorld());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), b);
}

TEST_F(PhysicsTest, SceneFilesSetBodiesAndColliders) {
  const char* text = R"({"objects": [
    {"id": "g", "name": "ground", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
    {"id": "z", "name": "zone", "position": [5, 1, 0],
     "components": [{"type": "CircleCollider2D", "radius": 0.75, "isTrigger": true, "offset": [0, 0.25]}]},
    {"id": "h", "name": "hero", "layer": "Player", "position": [0, 2, 0],
     "components": [{"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 2, "fixedRotation": true},
                    {"type": "CapsuleCollider2D", "size": [0.5, 1.5], "direction": "Vertical"}]},
    {"id": "k", "name": "lift", "position": [10, 0, 0], "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                    {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]},
                    {"type": "EdgeCollider2D", "points": [[0, 2], [3, 2]], "enabled": false}]}
  ]})";
  ASSERT_TRUE(SceneLoader::LoadText(text, World::Get().ActiveScene(), "physics.json"));
  auto* hero = World::Get().Find("hero")->GetComponent<Rigidbody2D>();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->gravityScale(), 2);
  EXPECT_TRUE(hero->fixedRotation());
  EXPECT_EQ(hero->gameObject()->layer(), Layers::NameToLayer("Player"));
  auto* zone = World::Get().Find("zone")->GetComponent<CircleCollider2D>();
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->offset(), (Vec2{0, 0.25f}));
  EXPECT_EQ(zone->radius(), 0.75f);
  auto* lift = World::Get().Find("lift");
  EXPECT_EQ(lift->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_EQ(lift->GetComponent<PolygonCollider2D>()->attachedRigidbody(), lift->GetComponent<Rigidbody2D>());
  EXPECT_FALSE(lift->GetComponent<EdgeCollider2D>()->InWorld());
  Steps(60);
  // Capsule of height 1.5 standing on the ground's top at 0.
  EXPECT_NEAR(hero->transform()->position().y, 0.75f, 0.03f);

  problems.clear();
  ASSERT_TRUE(SceneLoader::LoadText(
      R"({"objects": [{"components": [{"type": "Rigidbody2D", "bodyType": "Floating", "mass": -1}]}]})",
      World::Get().ActiveScene(), "bad.json"));
  EXPECT_EQ(problems.size(), 2u) << "an unknown body type and a bad mass are both reported";
}

TEST_F(PhysicsTest, TheEngineStepsPhysicsAtTheFixedStep) {
  bool registered = false;
  for (auto& n : SystemRegistry::Names()) registered |= n == "PhysicsSystem";
  EXPECT_TRUE(registered);
  EngineOptions o;
  o.headless = true;
  Engine::Get().Configure(o);
  static bool added = false;
  if (!Engine::Get().GetSystem<PhysicsSystem>()) {
    Engine::Get().AddSystem(std::make_unique<PhysicsSystem>());
    added = true;
  }
  auto* box = Box("box", 0, 0);
  for (int i = 0; i < 60; ++i) Engine::Get().Frame(1.f / 60.f);
  // About fifty steps of 0.02 s in a second of frames.
  EXPECT_NEAR(Time::fixedTime, 1.0f, 0.021f);
  float t = Time::fixedTime;
  EXPECT_NEAR(box->transform()->position().y, -0.5f * 9.81f * t * t, 0.15f);
  (void)added;
}
