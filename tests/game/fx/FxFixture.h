#pragma once
// A headless engine over an empty world with a scene folder of its own; Load() builds a scene
// from text, Step() runs frames of exactly 1/60 s, On<T>(path) finds a component.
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

class FxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    yl::Time::Reset();
    dir = std::filesystem::temp_directory_path() /
          ("yl_fx_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.saveDir = dir.string();
    yl::Engine::Get().Configure(o);
  }
  void TearDown() override {
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    std::filesystem::remove_all(dir);
  }
  void Load(const std::string& text) {
    std::ofstream(dir / "scenes/s.json") << text;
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
