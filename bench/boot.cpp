// The boot: load the boot scene, read and decrypt the configuration, start the managers and load
// the next scene, measured until that scene is active.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/EncryptUtility.h"
#include "game/core/GameManager.h"
#include "game/save/GameDataManager.h"

namespace {

void BM_Boot(benchmark::State& state) {
  yl::Logger::SetQuiet(true);
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("yl_bench_boot_" + std::to_string(::getpid()));
  fs::create_directories(dir / "data/scenes");
  auto keys = nlohmann::json::parse(*yl::Files::ReadText(YENLO_SOURCE_DIR "/content/keys.json"));
  auto config = EncryptUtility::AESEncrypt(yl::AsBytes(std::string(R"({"Fps":60})")), keys["appConfigKey"],
                                           keys["appConfigIV"]);
  yl::Files::WriteAtomic((dir / "data/AppConfig.json").string(), config->data(), config->size());
  yl::Files::WriteAtomic((dir / "data/scenes/00_1GameInit.json").string(),
                         *yl::Files::ReadText(YENLO_SOURCE_DIR "/content/scenes/00_1GameInit.json"));
  yl::Files::WriteAtomic((dir / "data/scenes/sandbox.json").string(), std::string(R"({"objects":[]})"));
  yl::EngineOptions o;
  o.headless = true;
  o.dataDir = (dir / "data").string();
  o.saveDir = (dir / "save").string();
  yl::Engine::Get().Configure(o);
  for (auto _ : state) {
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    if (!yl::World::Get().LoadSceneNow("00_1GameInit")) {
      state.SkipWithError("boot scene did not load");
      break;
    }
    int frames = 0;
    while (yl::World::Get().ActiveScene()->name() != "sandbox" && frames++ < 10) yl::Engine::Get().Frame(1.f / 60);
    if (frames > 10) state.SkipWithError("boot did not reach the next scene");
  }
  yl::World::Get().Reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_Boot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
