/*
 * Gives engine tests a clean start: process-wide state is reset, the engine is pointed at a
 * temporary directory, and errors it logs are gathered for the test to inspect. Scene and template
 * files written by a test land in that directory, which is removed again afterwards. Derived
 * fixtures must run this SetUp before they create objects, since it empties the world.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"

// A headless engine with an empty world; Step() runs frames of exactly 1/60 s.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    yl::Time::Reset();
    yl::EngineOptions o;
    o.headless = true;
    // The process id keeps test processes running side by side out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("yl_core_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    o.dataDir = dir.string();
    yl::Engine::Get().Configure(o);
    // The callback holds this fixture's address, so TearDown has to take it off the process-wide
    // logger before the fixture dies.
    logId = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      if (t == yl::LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    yl::Logger::RemoveListener(logId);
    yl::World::Get().Reset();
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    std::filesystem::remove_all(dir);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) yl::Engine::Get().Frame(1.f / 60.f);
  }
  void WriteFile(const std::string& rel, const std::string& text) {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::filesystem::path dir;
  std::vector<std::string> errors;
  int logId = 0;
};
