// A world frame through the engine (500 sprites, 300 text quads, 50 physics bodies when the
// physics module is built) against a bare loop of SDL_RenderGeometry calls drawing the same
// quads, both on the software renderer at 1280x720. Prints both times and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextRenderer.h"

#if __has_include("engine/physics/Rigidbody2D.h") && !defined(YL_BENCH_NO_PHYSICS)
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#define YL_BENCH_PHYSICS 1
#endif

namespace {

struct Scene {
  // Null until Setup has finished finding the engine's renderer; Setup also reads it as the mark
  // that the scene is built.
  yl::RenderSystem* rs = nullptr;
  // the frame's quads as the bare loop draws them: one call each
  struct Quad {
    yl::TexturePtr tex;
    SDL_Vertex v[4];
  };
  std::vector<Quad> quads;
  int bodies = 0;
};

// Builds the scene on the first call and returns the same one afterwards, so both benchmarks draw
// the same content and the engine is configured once.
Scene& Setup() {
  static Scene s;
  if (s.rs) return s;
  yl::Logger::SetQuiet(true);
  yl::EngineOptions o;
  o.headless = true;
  o.width = 1280;
  o.height = 720;
  o.dataDir = std::string(YENLO_SOURCE_DIR) + "/content";
  yl::Engine::Get().Configure(o);
  yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>());
  s.rs = yl::RenderSystem::Instance();
  yl::World::Get().NewScene("bench");

  auto* camGo = yl::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<yl::Camera>()->orthographicSize = 5;
  const char* pics[] = {"textures/sandbox/lantern.png", "textures/sandbox/white.png", "textures/sandbox/quadrants.png"};
  // A fixed seed gives the sprites the same places on each run, so times from different runs
  // compare the same picture.
  yl::Random::Seed(7);
  for (int i = 0; i < 500; ++i) {
    auto* go = yl::GameObject::Create("sprite");
    go->transform()->SetPosition({yl::Random::Range(-8.f, 8.f), yl::Random::Range(-4.5f, 4.5f), 0});
    go->transform()->SetLocalScale({0.5f, 0.5f, 1});
    auto* sr = go->AddComponent<yl::SpriteRenderer>();
    // 3 and 4 share no factor, so the sprites run through all twelve pairs of picture and sorting
    // order. Sprite 5 takes picture 2 at order 1.
    sr->sprite = yl::Sprite::Whole(yl::Textures::Load(pics[i % 3]));
    sr->sortingOrder = i % 4;
  }
  // 300 glyph quads: ten lines of thirty characters
  const char* line = "汉字之美永字八法笔墨纸砚山川日月星辰风雨雷电江河湖海花草树木";
  for (int i = 0; i < 10; ++i) {
    auto* go = yl::GameObject::Create("text");
    // The lines run from y = 4 down to 4 - 9 * 0.9 = -4.1, inside the 5 units the camera sees
    // either side of its centre.
    go->transform()->SetPosition({0, 4.f - i * 0.9f, 0});
    auto* t = go->AddComponent<yl::TextRenderer>();
    t->style.size = 28;
    t->pixelsPerUnit = 72;
    t->sortingOrder = 10;
    t->SetText(line);
  }
#ifdef YL_BENCH_PHYSICS
  yl::Engine::Get().AddSystem(std::make_unique<yl::PhysicsSystem>());
  auto* ground = yl::GameObject::Create("ground");
  ground->transform()->SetPosition({0, -5, 0});
  ground->AddComponent<yl::BoxCollider2D>()->SetSize({40, 1});
  for (int i = 0; i < 50; ++i) {
    auto* go = yl::GameObject::Create("body");
    // Ten columns and five rows; the row relies on integer division. Body 23 is column 3 of row 2,
    // at x = -2.1 and y = 2.8.
    go->transform()->SetPosition({-6 + (i % 10) * 1.3f, 4.f - (i / 10) * 0.6f, 0});
    go->AddComponent<yl::Rigidbody2D>();
    go->AddComponent<yl::BoxCollider2D>()->SetSize({0.5f, 0.5f});
    ++s.bodies;
  }
#endif
  // The quads collected below are a snapshot taken after this frame. The bare loop keeps drawing
  // that snapshot while the engine's own frames move on.
  yl::Engine::Get().Frame(1.f / 60);

  // collect the same quads in drawing order for the bare loop
  std::vector<yl::Renderer*> rs;
  for (auto* r : yl::FindObjectsOfType<yl::Renderer>()) rs.push_back(r);
  // Emit appends to one shared list, so the renderers must be sorted first for the quads to come
  // out in drawing order.
  yl::SortRenderers(rs);
  yl::DrawList dl;
  yl::RenderContext ctx;
  yl::Camera* cam = yl::Camera::main();
  ctx.list = &dl;
  ctx.camera = cam;
  ctx.screenSize = s.rs->OutputSize();
  ctx.worldToScreen = cam->WorldToScreenMatrix();
  for (auto* r : rs) r->Emit(ctx);
  // Counts on each quad being six indices over four consecutive vertices. A batch of 12 indices
  // gives two quads, at firstVertex + 0 to 3 and firstVertex + 4 to 7.
  for (const auto& b : dl.Batches())
    for (int q = 0; q < b.indexCount / 6; ++q) {
      Scene::Quad quad;
      quad.tex = b.texture;
      for (int k = 0; k < 4; ++k) quad.v[k] = dl.Vertices()[size_t(b.firstVertex + q * 4 + k)];
      s.quads.push_back(quad);
    }
  return s;
}

std::map<std::string, double> g_times;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is in the unit the benchmark was registered with, milliseconds for both here, which
    // is what main prints.
    for (const Run& r : runs) g_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

static void BM_EngineFrame(benchmark::State& st) {
  Scene& s = Setup();
  for (auto _ : st) yl::Engine::Get().Frame(1.f / 60);
  st.counters["draw_calls"] = s.rs->Stats().drawCalls;
  st.counters["quads"] = double(s.quads.size());
  st.counters["bodies"] = s.bodies;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

static void BM_BareGeometryLoop(benchmark::State& st) {
  Scene& s = Setup();
  SDL_Renderer* r = s.rs->renderer();
  // Two triangles that share the diagonal from corner 0 to corner 2, so the four vertices must go
  // round the quad in order.
  const int idx[6] = {0, 1, 2, 2, 3, 0};
  for (auto _ : st) {
    SDL_SetRenderDrawColor(r, 48, 76, 120, 255);
    SDL_RenderClear(r);
    for (const auto& q : s.quads) SDL_RenderGeometry(r, q.tex ? q.tex->Native() : nullptr, q.v, 4, idx, 6);
    // SDL queues draw commands; without the flush the loop would time mostly the queueing and not
    // the drawing.
    SDL_RenderFlush(r);
  }
  st.counters["draw_calls"] = double(s.quads.size());
}
BENCHMARK(BM_BareGeometryLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // A benchmark left out by a command line filter has no entry, so the look-up gives 0 and the
  // ratio is not printed.
  double engine = g_times["BM_EngineFrame"], bare = g_times["BM_BareGeometryLoop"];
  if (engine > 0 && bare > 0)
    std::printf("engine frame %.3f ms, bare SDL_RenderGeometry loop %.3f ms, ratio %.2fx (target <= 1.5x)\n", engine, bare,
                engine / bare);
  yl::Engine::Get().Shutdown();
  return 0;
}
