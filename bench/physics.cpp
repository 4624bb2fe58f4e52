// Cost of one physics step (with transform sync and notifications) for a scene-sized world.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

// Sits on the zone and on every body, so a timed step includes delivering stay callbacks as well
// as solving contacts.
struct Counter : yl::Component, yl::ICollisionHandler2D {
  int64_t n = 0;
  void OnCollisionStay2D(const yl::Collision2D&) override { ++n; }
  void OnTriggerStay2D(yl::Collider2D*) override { ++n; }
};

// Ground, a trigger zone over part of it, and `bodies` boxes and circles dropped in a heap.
void Build(int bodies) {
  yl::Logger::SetQuiet(true);
  // Build runs again in the middle of a benchmark, so the previous heap has to go first or bodies
  // would pile up from one call to the next.
  yl::World::Get().Reset();
  yl::Physics2D::ResetSettings();
  auto* ground = yl::GameObject::Create("ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<yl::BoxCollider2D>()->SetSize({40, 1});
  auto* zone = yl::GameObject::Create("zone");
  zone->transform()->SetPosition({-5, 2, 0});
  auto* z = zone->AddComponent<yl::BoxCollider2D>();
  z->SetSize({8, 4});
  z->SetIsTrigger(true);
  zone->AddComponent<Counter>();
  for (int i = 0; i < bodies; ++i) {
    auto* go = yl::GameObject::Create("b" + std::to_string(i));
    // Ten columns, with integer division choosing the row: body 23 starts at x = 3 * 1.1 - 5 =
    // -1.7, y = 1 + 2 * 1.2 = 3.4. Both spacings exceed the 0.9 body size, so nothing starts out
    // overlapping.
    go->transform()->SetPosition({float(i % 10) * 1.1f - 5, 1 + float(i / 10) * 1.2f, 0});
    go->AddComponent<yl::Rigidbody2D>();
    if (i % 2) go->AddComponent<yl::CircleCollider2D>()->SetRadius(0.45f);
    else go->AddComponent<yl::BoxCollider2D>()->SetSize({0.9f, 0.9f});
    go->AddComponent<Counter>();
  }
}

void BM_StepSettling(benchmark::State& st) {
  Build(int(st.range(0)));
  int steps = 0;
  for (auto _ : st) {
    yl::Physics2D::Simulate(0.02f);
    // 200 steps of 0.02 s are 4 simulated seconds per drop; the rebuild happens with the timer
    // paused.
    if (++steps == 200) {  // keep measuring bodies in motion, not a world asleep
      st.PauseTiming();
      Build(int(st.range(0)));
      steps = 0;
      st.ResumeTiming();
    }
  }
  yl::World::Get().Reset();
}
BENCHMARK(BM_StepSettling)->Arg(50)->Arg(200);

void BM_StepResting(benchmark::State& st) {
  Build(int(st.range(0)));
  // Six simulated seconds, untimed, let the heap settle; the timed steps then continue in that
  // same world.
  for (int i = 0; i < 300; ++i) yl::Physics2D::Simulate(0.02f);
  for (auto _ : st) yl::Physics2D::Simulate(0.02f);
  yl::World::Get().Reset();
}
BENCHMARK(BM_StepResting)->Arg(50);

void BM_RaycastAll(benchmark::State& st) {
  Build(50);
  for (int i = 0; i < 100; ++i) yl::Physics2D::Simulate(0.02f);
  for (auto _ : st) benchmark::DoNotOptimize(yl::Physics2D::RaycastAll({-20, 0.5f}, {1, 0}));
  yl::World::Get().Reset();
}
BENCHMARK(BM_RaycastAll);

}  // namespace

BENCHMARK_MAIN();
