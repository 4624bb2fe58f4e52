#pragma once
// A headless world with a temporary data folder: scenes and puppets written by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    yl::Time::Reset();
    yl::Physics2D::ResetSettings();
    yl::Random::Seed(7);
    dir = std::filesystem::temp_directory_path() /
          ("yl_world_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "puppets");
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.saveDir = dir.string();
    yl::Engine::Get().Configure(o);
    yl::World::Get().SetScenesDir((dir / "scenes").string());
  }
  void TearDown() override {
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  void Load(const std::string& text) {
    Write("scenes/s.json", text);
    ASSERT_TRUE(yl::World::Get().LoadSceneNow("s"));
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) yl::Engine::Get().Frame(1.f / 60.f);
  }
  template <class T> T* On(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }
  std::filesystem::path dir;
};

// A puppet without pictures: looping "idle", "idle2", "talk", "angry", "idel", "run", "walk" and
// the one-shot "wave" of half a second.
inline const char* kPuppet = R"({"name": "p", "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "animations": {
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}},
    "idle2": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]}}},
    "talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 30}]}}},
    "hand_Talk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": 35}]}}},
    "angry": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.4, "angle": -30}]}}},
    "idel": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}},
    "run": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.3, "angle": 40}]}}},
    "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": 20}]}}},
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]}}}
  }})";
