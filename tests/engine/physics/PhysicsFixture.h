/*
 * Gives physics tests an empty world and helpers to fill it. SetUp resets the global world, clock,
 * physics settings and layer names, so nothing carries over from an earlier test. A test builds
 * ground and boxes, attaches a Recorder with Listen, advances time with Steps and reads what was
 * heard through Of. The recorders attached by Listen share one log, so entries keep their order of
 * arrival across objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

// Writes every notification it hears into a shared log as "<receiver> <kind> <other>".
class Recorder : public yl::Component, public yl::ICollisionHandler2D {
 public:
  // Not owned. While it is null nothing is logged, but OnCollisionEnter2D still stores its
  // collisions.
  std::vector<std::string>* log = nullptr;
  std::vector<yl::Collision2D> collisions;
  void Note(const char* kind, const yl::Collider2D* other) {
    if (log) log->push_back(name() + " " + kind + " " + (other ? other->name() : "?"));
  }
  void OnTriggerEnter2D(yl::Collider2D* o) override { Note("TriggerEnter", o); }
  void OnTriggerStay2D(yl::Collider2D* o) override { Note("TriggerStay", o); }
  void OnTriggerExit2D(yl::Collider2D* o) override { Note("TriggerExit", o); }
  void OnCollisionEnter2D(const yl::Collision2D& c) override {
    collisions.push_back(c);
    Note("CollisionEnter", c.collider);
  }
  void OnCollisionStay2D(const yl::Collision2D& c) override { Note("CollisionStay", c.collider); }
  void OnCollisionExit2D(const yl::Collision2D& c) override { Note("CollisionExit", c.collider); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Time::Reset();
    yl::Physics2D::ResetSettings();
    const char* names[] = {"Default", "InteractGo", "Player", "Ground", "Obstacle", "CharArea",
                           "Misc_Water", "IgnoreAll", "OnlyGo2Ground", "UI"};
    // The position in the array is the layer number: "Ground" is 3, the default of the Ground
    // helper, and "Obstacle" is 4.
    for (int i = 0; i < 10; ++i) yl::Layers::SetName(i, names[i]);
    logId = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      if (t == yl::LogType::Error || t == yl::LogType::Warning) problems.push_back(m);
    });
  }
  void TearDown() override {
    // The listener captures this, so it has to go before the fixture is destroyed.
    yl::Logger::RemoveListener(logId);
    yl::World::Get().Reset();
    yl::Physics2D::ResetSettings();
  }

  // A static box (no body) whose top face is at `top`.
  yl::BoxCollider2D* Ground(const std::string& name, float x, float top, float width, int layer = 3) {
    auto* go = yl::GameObject::Create(name);
    go->SetLayer(layer);
    // The box is 1 high, so its centre sits half a unit under the top: top 5 gives 4.5.
    go->transform()->SetPosition({x, top - 0.5f, 0});
    auto* c = go->AddComponent<yl::BoxCollider2D>();
    c->SetSize({width, 1});
    return c;
  }
  // A unit box with a dynamic body.
  yl::Rigidbody2D* Box(const std::string& name, float x, float y, int layer = 0) {
    auto* go = yl::GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition({x, y, 0});
    auto* rb = go->AddComponent<yl::Rigidbody2D>();
    go->AddComponent<yl::BoxCollider2D>();
    return rb;
  }
  Recorder* Listen(yl::Component* on) {
    auto* r = on->gameObject()->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) yl::Physics2D::Simulate(0.02f);
  }
  // Entries of the log that start with `who`.
  std::vector<std::string> Of(const std::string& who) const {
    std::vector<std::string> out;
    // The space after the name keeps "box" from matching "box2"; "box TriggerEnter coin" comes out
    // as "TriggerEnter coin".
    for (auto& l : log)
      if (l.rfind(who + " ", 0) == 0) out.push_back(l.substr(who.size() + 1));
    return out;
  }
  std::vector<std::string> log;
  // Warnings and errors logged since SetUp. Gathering them fails nothing; a test has to check the
  // list.
  std::vector<std::string> problems;
  int logId = 0;
};
