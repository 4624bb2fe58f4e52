#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "tests/game/core/LogCapture.h"

// A headless engine over an empty world with its own data and save folders; Step() runs frames
// of exactly 1/60 s, Load() builds a scene from text, On<T>(path) finds a component.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    yl::Time::Reset();
    dir = std::filesystem::temp_directory_path() /
          ("yl_game_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data/scenes");
    std::filesystem::create_directories(dir / "save");
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.saveDir = (dir / "save").string();
    yl::Engine::Get().Configure(o);
    yl::Paths::dataPath = (dir / "app").string();
  }
  void TearDown() override {
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    std::filesystem::remove_all(dir);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) yl::Engine::Get().Frame(1.f / 60.f);
  }
  // Game time in frames of 1/60 s, rounded to the nearest frame.
  void Seconds(float s) { Step(int(s * 60 + 0.5f)); }
  // Game time in frames of 1/60 s, rounded to the nearest frame.
  void Write(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(yl::Files::WriteAtomic((dir / rel).string(), bytes));
  }
  bool LoadScene(const std::string& name, const std::string& text) {
    Write("data/scenes/" + name + ".json", text);
    return yl::World::Get().LoadSceneNow(name);
  }
  void Load(const std::string& text) { ASSERT_TRUE(LoadScene("s", text)); }
  template <class T> T* On(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }
  std::filesystem::path dir;
};
