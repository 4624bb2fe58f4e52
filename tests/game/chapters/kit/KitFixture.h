#pragma once
// The shared actors' tests: the game fixture with the physics world stepping inside the loop's
// fixed steps (as the app runs it), and a hero who walks by a stick the test holds.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/world/ITalkable.h"
#include "game/world/PlayerCtrl.h"
#include "tests/game/world/WorldFixture.h"

// The physics system for a test process, on only while a kit test runs.
class KitPhysics : public yl::System {
 public:
  static inline bool on = false;
  const char* Name() const override { return "kit physics"; }
  void FixedStep(float dt) override {
    if (on) yl::Physics2D::Simulate(dt);
  }
  static void Ensure() {
    static bool added = false;
    if (added) return;
    added = true;
    yl::Engine::Get().AddSystem(std::make_unique<KitPhysics>());
  }
};

class KitTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    KitPhysics::Ensure();
    KitPhysics::on = true;
    TalkerDirectory::Clear();
    Write("data/puppets/p.json", kPuppet);
  }
  void TearDown() override {
    KitPhysics::on = false;
    TalkerDirectory::Clear();
    WorldFixture::TearDown();
  }
  // A hero standing at (x, y) whose stick the test sets through `stick`.
  static std::string HeroJson(float x, float y) {
    return R"({"name": "Hero", "layer": "Player", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "Rigidbody2D", "fixedRotation": true},
        {"type": "BoxCollider2D", "size": [0.5, 1], "offset": [0, 0.5], "friction": 0},
        {"type": "PlayerCtrl", "rolename": "hero"}]})";
  }
  PlayerCtrl* TakeHero() {
    PlayerCtrl* h = On<PlayerCtrl>("Hero");
    if (h) h->joyStickH = [this] { return stick; };
    return h;
  }
  yl::Vec2 Pos(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    return go ? go->transform()->position().xy() : yl::Vec2{};
  }
  float stick = 0;
};
