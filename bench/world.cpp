// One frame of the world: physics with the hero walking, 40 objects that hold characters resting
// on the ground, 10 wandering creatures and the camera following, through the loop's own frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "game/world/PlayerCtrl.h"

namespace {

// Writes the scene as JSON text. The opening part leaves the object array open, each appended
// object brings its own leading comma, and the final return closes the array. The ids must stay in
// step with the fields that name them, such as hero and ground.
std::string SceneText(int objects, int creatures) {
  std::string s = R"({"objects": [
    {"id": "cam", "name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5.4}]},
    {"id": "l", "name": "L", "position": [-40, 0, 0]}, {"id": "r", "name": "R", "position": [40, 0, 0]},
    {"name": "Rig", "components": [{"type": "CameraFollow", "camera": "cam", "followTarget": "hero", "clampLeftPos": "l", "ClampRightPos": "r"}]},
    {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [80, 2]}]},
    {"id": "rock", "name": "Rock", "layer": "Obstacle", "position": [30, 0.5, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
    {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero", "groundCollider2D": ["ground"],
      "ignoreLayerPairs": [["Player", "InteractGo"]]}]},
    {"id": "hero", "name": "Hero", "layer": "Player", "position": [0, 0.02, 0], "components": [
      {"type": "Rigidbody2D", "fixedRotation": true},
      {"type": "CapsuleCollider2D", "size": [0.5, 1.3], "offset": [0, 0.66], "friction": 0},
      {"type": "PlayerCtrl", "rolename": "hero"}]})";
  for (int i = 0; i < objects; ++i) {
    // Forty objects stand 1.5 apart from x = -30 to 28.5, short of the rock at 30. Boxes 0.6 high
    // centred at 0.3 touch the ground, whose top is at y = 0.
    float x = -30 + float(i) * 1.5f;
    s += R"(, {"name": "Obj)" + std::to_string(i) + R"(", "layer": "InteractGo", "position": [)" + std::to_string(x) +
         R"(, 0.3, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [0.8, 0.6]},
         {"type": "Rigidbody2D", "fixedRotation": true}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
         {"type": "Interactable_Object", "charStr": "石"}]})";
  }
  for (int i = 0; i < creatures; ++i) {
    // Ten creatures start 4 apart, from x = -20 to 16.
    float x = -20 + float(i) * 4;
    s += R"(, {"name": "Moth)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
         R"(, 3, 0], "components": [{"type": "SpriteRenderer"}, {"type": "AIRandomPosition", "moveType": 1,
         "bezierSpeed": 0.5, "randomInterverTimerV2": [1, 2], "autoFlip": true}]})";
  }
  return s + "]}";
}

// The benchmark library may call the benchmark several times while it picks an iteration count, so
// each call clears the world, tweens, timers and physics settings before loading the scene again.
void Build() {
  yl::Logger::SetQuiet(true);
  yl::World::Get().Reset();
  yl::Tweens::KillAll();
  yl::Timer::CancelAll();
  yl::Physics2D::ResetSettings();
  // The engine outlives each rebuild, so it is configured and given its physics system only once.
  static bool systems = false;
  if (!systems) {
    yl::EngineOptions o;
    o.headless = true;
    yl::Engine::Get().Configure(o);
    yl::Engine::Get().AddSystem(std::make_unique<yl::PhysicsSystem>());
    systems = true;
  }
  yl::Scene* scene = yl::World::Get().NewScene("bench_world");
  yl::World::Get().SetActiveScene(scene);
  if (!yl::SceneLoader::LoadText(SceneText(40, 10), scene, "bench_world")) std::abort();
}

void BM_WorldFrame(benchmark::State& st) {
  Build();
  PlayerCtrl* hero = yl::FindObjectOfType<PlayerCtrl>();
  if (!hero) std::abort();
  // The input function below holds a reference to this count. Frames 0 to 119 give 1 and 120 to
  // 239 give -1.
  int frame = 0;
  // Walks right for two seconds, then left, so the body, the camera and the contacts keep moving.
  hero->joyStickH = [&frame] { return (frame / 120) % 2 ? -1.f : 1.f; };
  // The count stays at 0 here, so the hero walks right throughout the settling as well.
  for (int i = 0; i < 120; ++i) yl::Engine::Get().Frame(1.f / 60.f);  // settle the objects
  for (auto _ : st) {
    yl::Engine::Get().Frame(1.f / 60.f);
    ++frame;
  }
  // The hero really walked: how far it got from its start.
  st.counters["heroTravel"] = std::abs(hero->transform()->position().x);
  // Typed in by hand; these two must match the numbers Build passes to SceneText.
  st.counters["objects"] = 40;
  st.counters["creatures"] = 10;
  // Clears the world while the frame count that the hero's input function refers to still exists.
  yl::World::Get().Reset();
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
