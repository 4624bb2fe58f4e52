// Loading a scene of the real game: from the moment the game asks for the scene (the end of stage
// selection's fade, for a chapter) until the first frame of it has been drawn. Target for a
// chapter: under 150 ms.
//
// The game boots once from the cooked data (YENLO_DATA_DIR) with every registered system and
// headless rendering that paints every frame, so the managers, the saved data and the global UI the
// login puts up are all there, as they are when a player picks a chapter. Each iteration then asks
// for the scene, steps frames until one has been drawn with it active, and goes back (untimed).
//   build/h-bench/bench/bench_chapter [--benchmark_filter=Rumeng]
// Counters: coldMs is the first load of the run (nothing of the scene cached yet), frames how many
// frames the load took to reach its first drawn one (the frame that loads, then the one that draws).
// The _Cold cases drop every texture nothing holds before each load, so each one decodes the
// scene's pictures again as a first visit does (other caches stay warm). rssMB is the resident
// memory at the end of the load's first drawn frame, peakRssMB the highest seen at the end of any
// frame of the case (loads and the second the scene is left to run), both the whole process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "GameBoot.h"
#include "engine/core/Object.h"
#include "engine/core/ProcessMemory.h"
#include "engine/driver/Driver.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace {

using namespace benchgame;

std::string g_error;       // why the boot failed, empty when it worked
std::string g_drawnScene;  // the active scene when the last frame was drawn

// The boot and the login, then stage selection.
void BootOnce() {
  static bool booted = false;
  if (booted) return;
  booted = true;
  // Note what each painted frame showed.
  g_error = Boot("chapter", 1280, 720, [](yl::RenderSystem& rs) {
    rs.AddOverlay(1 << 30, [](yl::DrawList&) { g_drawnScene = ActiveName(); });
  });
  if (!g_error.empty()) return;
  yl::World::Get().LoadScene("00_4StageSelect");
  if (!StepUntil([] { return ActiveName() == "00_4StageSelect"; }, 5)) g_error = "stage selection did not load";
  StepUntil([] { return false; }, 2);
}

// Times `scene` loaded from `from` (loaded, untimed, before each iteration and left for a second).
void SceneLoad(benchmark::State& state, const std::string& scene, const std::string& from, bool uncached = false) {
  BootOnce();
  if (!g_error.empty()) {
    state.SkipWithError(g_error.c_str());
    return;
  }
  using clock = std::chrono::steady_clock;
  double cold = -1, firstFrame = 0, total = 0;
  int frames = 0;
  size_t rss = 0, peak = 0;
  auto sample = [&] { peak = std::max(peak, yl::ProcessMemory::ResidentBytes()); };
  for (auto _ : state) {
    if (ActiveName() != from) {
      LoadAsTheGameDoes(from);
      if (!StepUntil([&] { return ActiveName() == from; }, 5)) {
        state.SkipWithError(("could not go back to " + from).c_str());
        break;
      }
    }
    StepUntil([&] {
      sample();
      return false;
    }, 1);
    if (uncached) yl::Textures::UnloadUnused();
    g_drawnScene.clear();
    auto t0 = clock::now();
    LoadAsTheGameDoes(scene);
    frames = 0;
    bool drawn = false;
    while (frames < 600 && !drawn) {
      yl::Engine::Get().Frame(kDt);
      if (++frames == 1) firstFrame += std::chrono::duration<double>(clock::now() - t0).count();
      drawn = ActiveName() == scene && g_drawnScene == scene;
    }
    double s = std::chrono::duration<double>(clock::now() - t0).count();
    rss = yl::ProcessMemory::ResidentBytes();
    peak = std::max(peak, rss);
    if (!drawn) {
      state.SkipWithError((scene + " was never drawn (active scene " + ActiveName() + ")").c_str());
      break;
    }
    if (cold < 0) cold = s * 1000;
    total += s;
    state.SetIterationTime(s);
  }
  state.counters["coldMs"] = cold;
  state.counters["rssMB"] = double(rss) / (1 << 20);
  state.counters["peakRssMB"] = double(peak) / (1 << 20);
  state.counters["frames"] = frames;
  // Where the time goes: the frame that loads (scene build, pictures, puppets) and what follows it
  // until the first drawn frame (mostly painting), averaged over the iterations.
  double n = std::max<double>(1, double(state.iterations()));
  state.counters["loadFrameMs"] = firstFrame * 1000 / n;
  state.counters["afterMs"] = (total - firstFrame) * 1000 / n;
}

// Every chapter built so far, loaded from stage selection, warm and with its pictures uncached.
const char* const kChapters[] = {"01_Rumeng", "02_Antan", "03_Chongguang", "04_Wenqing", "05_Renyan",
                                 "06_Rushi", "07_ShuiFu", "08_Gumiao", "09_Xueshan", "10_Yaopu",
                                 "11_Guaicheng3", "12_Fuyou", "13_Ehuo", "14_Zhinv", "15_Wuzu", "16_Kunpeng",
                                 "17_Jiuyin", "18_Yunzhi", "19_shizhong", "20_Muqing"};

void RegisterLoads() {
  auto add = [](const std::string& name, std::string scene, std::string from, bool cold) {
    benchmark::RegisterBenchmark(name.c_str(), [scene, from, cold](benchmark::State& st) { SceneLoad(st, scene, from, cold); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  };
  for (const char* scene : kChapters) {
    std::string name = std::string(scene).substr(3);  // "Rumeng"
    add("BM_Chapter_" + name, scene, "00_4StageSelect", false);
    add("BM_Chapter_" + name + "_Cold", scene, "00_4StageSelect", true);
  }
  add("BM_Tutorial_NewGuide", "01_NewGuide", "00_4StageSelect", false);
  // Back from a chapter, the usual way into stage selection.
  add("BM_StageSelect", "00_4StageSelect", "01_Rumeng", false);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterLoads();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  yl::Engine::Get().Shutdown();
  std::error_code ec;
  if (!SaveDir().empty()) std::filesystem::remove_all(SaveDir(), ec);
  return 0;
}
