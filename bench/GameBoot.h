// The real game booted inside a bench: the boot scene with every registered system, headless
// rendering that paints every frame, and the login run to its end (so the managers, the saved
// data and the global UI are there as they are for a player). Shared by the benches that time
// the game's own scenes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameManager.h"
#include "game/platform/GameLogin.h"

namespace benchgame {

constexpr float kDt = 1.f / 60.f;

inline std::string ActiveName() {
  yl::Scene* s = yl::World::Get().ActiveScene();
  return s ? s->name() : std::string();
}

inline bool StepUntil(const std::function<bool()>& done, float seconds) {
  for (int i = 0, n = int(seconds * 60); i < n; ++i) {
    yl::Engine::Get().Frame(kDt);
    if (done()) return true;
  }
  return false;
}

inline void LoadAsTheGameDoes(const std::string& scene) {
  if (auto* gm = yl::FindObjectOfType<GameManager>(true)) gm->LoadScene(scene);
  else yl::World::Get().LoadScene(scene);
}

// The save folder the boot made (empty before it), for the bench to remove when it ends.
inline std::filesystem::path& SaveDir() {
  static std::filesystem::path dir;
  return dir;
}

// Boots once per process with a fresh save folder named after `tag`; `beforeBoot` runs once the
// render system exists, before the boot scene loads. Returns why it failed, empty when it worked
// (a second call returns the first one's answer).
inline const std::string& Boot(const std::string& tag, int width, int height,
                               const std::function<void(yl::RenderSystem&)>& beforeBoot = {}) {
  static bool booted = false;
  static std::string error;
  if (booted) return error;
  booted = true;
  yl::Logger::SetQuiet(true);
  auto& saveDir = SaveDir();
  saveDir = std::filesystem::temp_directory_path() / ("yl_bench_" + tag + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(saveDir);
  yl::EngineOptions o;
  o.headless = true;
  o.width = width;
  o.height = height;
  o.dataDir = YENLO_DATA_DIR;
  o.saveDir = saveDir.string();
  yl::Engine::Get().Configure(o);
  yl::SystemRegistry::CreateAll();  // every system the modules registered, the window first
  auto* rs = yl::RenderSystem::Instance();
  if (!rs) return error = "no render system";
  // A player's screen shows every frame: paint them all.
  rs->SetDrawEveryFrame(true);
  if (beforeBoot) beforeBoot(*rs);
  if (!yl::World::Get().LoadSceneNow(yl::Engine::Get().Options().bootScene))
    return error = "the boot scene did not load from " YENLO_DATA_DIR;
  auto loginEnded = [] {
    auto* login = yl::FindObjectOfType<GameLogin>(true);
    std::string v;
    return login && login->DriverGet("loginEnded", v) && v == "true";
  };
  if (!StepUntil(loginEnded, 30)) error = "the login did not finish (active scene " + ActiveName() + ")";
  return error;
}

}  // namespace benchgame
