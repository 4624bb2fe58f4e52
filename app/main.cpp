// Yenlo: flags, then the engine starts the boot scene.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/BootTimes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"
#include "engine/render/RenderSystem.h"
#include "game/core/DeviceUtility.h"
#include "game/platform/SaveFolderLock.h"
#include "game/save/GameDataManager.h"

#include <SDL2/SDL_filesystem.h>

namespace {

const char* const kGameUsage =
    "  --start-save FILE   start from this save record (plain JSON): it is written, encrypted, as\n"
    "                      the user's save before the game reads it\n";

std::string Usage() { return yl::EngineOptions::Usage() + kGameUsage; }

// Exit status of a headless run that otherwise ended well but could not save.
constexpr int kSavesFailed = 4;

}  // namespace

int main(int argc, char** argv) {
  yl::BootTimes::Start();
  // Without TZ, glibc reads /etc/localtime again on every local-time conversion, and libzip makes
  // one per entry of each package it opens; naming that same file once keeps the zone as it is.
  if (!std::getenv("TZ") && std::filesystem::exists("/etc/localtime")) ::setenv("TZ", ":/etc/localtime", 0);
  // Past a file-size limit a write should fail (and the old save stay), not kill the game.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("Usage: yenlo [options]\n%s", Usage().c_str());
      return 0;
    }
  }
  yl::EngineOptions opt;
  std::string error;
  if (!opt.Parse(argc, argv, error)) {
    std::fprintf(stderr, "yenlo: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  // The game's own flags are what the engine left over.
  std::string startSave;
  for (size_t i = 0; i < opt.extra.size(); ++i) {
    if (opt.extra[i] != "--start-save") {
      std::fprintf(stderr, "yenlo: unknown option %s\n%s", opt.extra[i].c_str(), Usage().c_str());
      return 2;
    }
    if (i + 1 >= opt.extra.size()) {
      std::fprintf(stderr, "yenlo: --start-save needs a file\n");
      return 2;
    }
    startSave = opt.extra[++i];
  }
  yl::BootTimes::SetPrint(opt.bootTimes);
  yl::BootTimes::Mark("flags");
  if (!startSave.empty() && !GameDataManager::SetStartSave(startSave, error)) {
    std::fprintf(stderr, "yenlo: --start-save: %s\n", error.c_str());
    return 2;
  }
  // Scripts play the platform the game plays (a phone build is a phone whatever the flag says).
  yl::DriverSystem::SetVariable("platform", DeviceUtility::IsMobile || opt.platform == "phone" ? "phone" : "desktop");
  // The shipped data sits beside the game: next to it, one level up (the build tree), or in the
  // installed share folder; the working directory's data folder is the last resort.
  if (opt.dataDir.empty()) {
    if (char* base = SDL_GetBasePath()) {
      std::filesystem::path exe(base);
      SDL_free(base);
      for (const auto& candidate : {exe / "data/StreamingAssets", exe / "../data/StreamingAssets",
                                    exe / "../share/yenlo/StreamingAssets"})
        if (std::filesystem::is_directory(candidate / "scenes")) {
          opt.dataDir = std::filesystem::weakly_canonical(candidate).string();
          break;
        }
    }
  }
  // Saves and preferences go to the user's own data folder unless a flag says otherwise.
  if (opt.saveDir.empty()) {
    if (char* pref = SDL_GetPrefPath("Yenlo", "Yenlo")) {
      opt.saveDir = pref;
      SDL_free(pref);
    } else {
      std::fprintf(stderr, "yenlo: no folder for saves (%s); pass --save-dir\n", SDL_GetError());
      return 2;
    }
  }
  // Two runs on one save folder would overwrite each other's saves.
  SaveFolderLock lock;
  if (!lock.Acquire(opt.saveDir, error)) {
    std::fprintf(stderr, "yenlo: %s\n", error.c_str());
    return 3;
  }
  yl::BootTimes::Mark("folders and save lock");
  auto& engine = yl::Engine::Get();
  engine.Configure(opt);
  yl::SystemRegistry::CreateAll();
  // Nobody sees a headless frame unless it is saved; painting them all costs most of a run.
  if (opt.headless && !opt.paintEveryFrame)
    if (auto* rs = yl::RenderSystem::Instance()) rs->SetDrawEveryFrame(false);
  int code = engine.Run();
  // A headless run is checked by its exit status alone: progress that never reached the disk fails it.
  if (opt.headless && GameDataManager::SaveFailures() > 0) {
    yl::LogError("yenlo: {} save(s) failed in this run, the last: {}", GameDataManager::SaveFailures(),
                 GameDataManager::LastSaveFailure());
    if (code == 0) code = kSavesFailed;
  }
  return code;
}
