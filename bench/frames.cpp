// Painted frames of the real game: stage selection and the dream chapter (in daylight and with its
// light dimmed), each through the whole loop on the software renderer at 1280x720, and for each a
// bare SDL loop that replays only the triangles that frame drew (its culled world and UI lists, one
// SDL_RenderGeometry per batch, as a program drawing just what is visible would). Prints each
// frame against its bare loop; stage selection's target is at most 1.2x.
//   build/release/bench/bench_frames [--benchmark_filter=StageSelect]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameBoot.h"
#include "engine/render/Light2D.h"

namespace {

using namespace benchgame;

bool Enter(const std::string& scene) {
  if (ActiveName() == scene) return true;
  LoadAsTheGameDoes(scene);
  if (!StepUntil([&] { return ActiveName() == scene; }, 10)) return false;
  StepUntil([] { return false; }, 3);  // entry fades and tweens settle
  return true;
}

// The last frame's lists, copied so the bare loop replays exactly what it drew.
struct Replay {
  yl::DrawList world, overlay;
};

void Draw(SDL_Renderer* r, const yl::DrawList& dl) {
  for (const auto& b : dl.Batches()) {
    if (b.indexCount == 0) continue;
    SDL_Texture* t = b.texture ? b.texture->Native() : nullptr;
    if (t) SDL_SetTextureBlendMode(t, yl::ToSdl(b.blend));
    else SDL_SetRenderDrawBlendMode(r, yl::ToSdl(b.blend));
    SDL_RenderSetClipRect(r, b.clipped ? &b.clip : nullptr);
    SDL_RenderGeometry(r, t, dl.Vertices().data() + b.firstVertex, b.vertexCount, dl.Indices().data() + b.firstIndex,
                       b.indexCount);
  }
  SDL_RenderSetClipRect(r, nullptr);
}

std::map<std::string, double> g_ms;

void Frame(benchmark::State& st, const std::string& scene, float light, bool bare) {
  const std::string& error = Boot("frames", 1280, 720);
  if (!error.empty() || !Enter(scene)) {
    st.SkipWithError(error.empty() ? ("could not enter " + scene).c_str() : error.c_str());
    return;
  }
  std::vector<std::pair<yl::Light2D*, float>> lights;
  if (light < 1)
    for (auto* l : yl::FindObjectsOfType<yl::Light2D>())
      if (l->lightType == yl::LightType::Global) lights.push_back({l, l->intensity}), l->intensity = light;
  auto* rs = yl::RenderSystem::Instance();
  yl::Engine::Get().Frame(kDt);
  if (!bare) {
    for (auto _ : st) yl::Engine::Get().Frame(kDt);
  } else {
    Replay rp{rs->WorldList(), rs->OverlayList()};
    SDL_Renderer* r = rs->renderer();
    for (auto _ : st) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
      Draw(r, rp.world);
      Draw(r, rp.overlay);
      SDL_RenderFlush(r);
    }
  }
  st.counters["vertices"] = rs->Stats().vertices;
  st.counters["draw_calls"] = rs->Stats().drawCalls;
  for (auto& [l, was] : lights) l->intensity = was;
}

struct Case {
  const char* name;
  const char* scene;
  float light;
};
const Case kCases[] = {
    {"StageSelect", "00_4StageSelect", 1},
    {"Rumeng", "01_Rumeng", 1},
    {"RumengDimmed", "01_Rumeng", 0.83f},
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) g_ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    Case k = c;
    benchmark::RegisterBenchmark((std::string("BM_Frame_") + c.name).c_str(),
                                 [k](benchmark::State& st) { Frame(st, k.scene, k.light, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Bare_") + c.name).c_str(),
                                 [k](benchmark::State& st) { Frame(st, k.scene, k.light, true); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const Case& c : kCases) {
    std::string f = std::string("BM_Frame_") + c.name, b = std::string("BM_Bare_") + c.name;
    if (!g_ms.count(f) || !g_ms.count(b) || g_ms[b] <= 0) continue;
    std::printf("%s: engine frame %.3f ms, bare replay of its visible triangles %.3f ms, ratio %.2fx%s\n", c.name,
                g_ms[f], g_ms[b], g_ms[f] / g_ms[b], std::string(c.name) == "StageSelect" ? " (target <= 1.2x)" : "");
  }
  yl::Engine::Get().Shutdown();
  std::error_code ec;
  if (!SaveDir().empty()) std::filesystem::remove_all(SaveDir(), ec);
  return 0;
}
