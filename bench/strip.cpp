// What the character strip adds to a frame: the panel's test scene with an empty strip against
// the same scene with 30 glyphs in it (the lab's fill), through the whole headless loop with every
// system the game starts (software renderer at 1280x720), drawn and undrawn. Prints both and the
// difference for each.
// Last run (RelWithDebInfo, busy 15-core box): added 0.674 ms undrawn and 6.0 ms drawn with every
// canvas laid out three times a frame; 0.197 ms undrawn and 5.0 ms drawn once layout is skipped
// while nothing changed and images outside their mask are not drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "game/chars/CharContainer.h"
#include "game/chars/CharsLab.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"

namespace {

constexpr int kGlyphs = 30;
constexpr float kDt = 1.f / 60.f;

std::string g_saveDir;

struct Lab {
  CharsLabScript* script = nullptr;
  CharsManager_Bottom* strip = nullptr;
  std::vector<std::string> chars;  // what the lab hands out
};

void Frames(int n) {
  for (int i = 0; i < n; ++i) yl::Engine::Get().Frame(kDt);
}

Lab& Setup() {
  static Lab lab;
  if (lab.script) return lab;
  yl::Logger::SetQuiet(true);
  g_saveDir = (std::filesystem::temp_directory_path() / ("yl_bench_strip_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(g_saveDir);
  yl::EngineOptions o;
  o.headless = true;
  o.width = 1280;
  o.height = 720;
  o.dataDir = YENLO_DATA_DIR;
  o.saveDir = g_saveDir;
  auto& engine = yl::Engine::Get();
  engine.Configure(o);
  yl::SystemRegistry::CreateAll();  // every system the modules registered, the window first
  if (!yl::World::Get().LoadSceneNow("chars_lab")) {
    std::fprintf(stderr, "strip: scene chars_lab did not load from %s (cook first)\n", YENLO_DATA_DIR);
    std::exit(1);
  }
  lab.script = yl::FindObjectOfType<CharsLabScript>();
  lab.strip = yl::FindObjectOfType<CharsManager_Bottom>();
  if (!lab.script || !lab.strip) {
    std::fprintf(stderr, "strip: chars_lab has no lab script or strip\n");
    std::exit(1);
  }
  // The lab hands its characters out once booted; the empty case must start with none.
  lab.chars = lab.script->startChars;
  lab.script->startChars.clear();
  for (int i = 0; i < 600 && !lab.script->Ready(); ++i) Frames(1);
  if (!lab.script->Ready()) {
    std::fprintf(stderr, "strip: the lab did not finish booting\n");
    std::exit(1);
  }
  Frames(30);
  return lab;
}

int Count(const Lab& lab) { return int(lab.strip->CharNames().size()); }

// Fills or empties the strip, then lets entries, exits and the scroll settle.
void Hold(Lab& lab, int n) {
  if (Count(lab) < n) {
    CharsManager* m = CharsManager::Ins();
    for (int i = Count(lab); i < n; ++i) m->CloneNewChar(lab.chars[size_t(i) % lab.chars.size()], nullptr);
  } else if (Count(lab) > n) {
    auto slots = lab.strip->listSingleChar;
    for (size_t i = size_t(n); i < slots.size(); ++i)
      if (CharContainer* s = slots[i].Get()) {
        s->Hide(true);
        lab.strip->RemoveToChatsList(s);
      }
  }
  Frames(180);
  if (Count(lab) != n) {
    std::fprintf(stderr, "strip: wanted %d glyphs, the strip holds %d\n", n, Count(lab));
    std::exit(1);
  }
}

// Whole frames, drawn: the software rasteriser fills every pixel of the glyphs on screen, which a
// phone's GPU does for next to nothing, so the undrawn frames below show the strip's own work.
void StripFrame(benchmark::State& st, bool draw) {
  Lab& lab = Setup();
  int glyphs = int(st.range(0));
  auto* rs = yl::RenderSystem::Instance();
  if (rs) rs->SetDrawEveryFrame(draw);
  Hold(lab, glyphs);
  for (auto _ : st) yl::Engine::Get().Frame(kDt);
  st.counters["glyphs"] = Count(lab);
  if (rs && draw) st.counters["draw_calls"] = rs->Stats().drawCalls;
  if (rs) rs->SetDrawEveryFrame(true);
}

void BM_StripFrame(benchmark::State& st) { StripFrame(st, true); }
void BM_StripFrameUndrawn(benchmark::State& st) { StripFrame(st, false); }
// 10 glyphs fill the strip's view; the rest of 30 sit scrolled out of it.
BENCHMARK(BM_StripFrame)->Arg(0)->Arg(10)->Arg(kGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripFrameUndrawn)->Arg(0)->Arg(kGlyphs)->Unit(benchmark::kMillisecond);

std::map<std::string, double> g_ms;

class DiffReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  DiffReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  auto report = [](const char* what, const std::string& name) {
    std::string empty = name + "/0", full = name + "/" + std::to_string(kGlyphs);
    if (!g_ms.count(empty) || !g_ms.count(full)) return;
    std::printf("%s: empty strip %.3f ms, %d glyphs %.3f ms, added %.3f ms (target < 0.5 ms)\n", what, g_ms[empty],
                kGlyphs, g_ms[full], g_ms[full] - g_ms[empty]);
  };
  report("frame drawn by the software renderer", "BM_StripFrame");
  report("frame without drawing", "BM_StripFrameUndrawn");
  yl::Engine::Get().Shutdown();
  std::error_code ec;
  if (!g_saveDir.empty()) std::filesystem::remove_all(g_saveDir, ec);
  return 0;
}
