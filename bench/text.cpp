// Layout and drawing of a 200-character line whose glyphs are already in the atlas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/TextLayout.h"

namespace {
// Builds the line as UTF-32 first, so that cutting it to 200 counts whole characters and cannot
// split one between its bytes. The encoder below stops at three bytes, which covers each character
// in the base text.
std::string Line200() {
  // mixed Chinese with punctuation and a few latin words, 200 code points
  const std::u32string base = U"永字八法，笔墨纸砚。山川日月 and stars，风雨雷电江河湖海花草树木！";
  std::u32string s;
  while (s.size() < 200) s += base;
  s.resize(200);
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) out.push_back(char(c));
    else if (c < 0x800) { out.push_back(char(0xC0 | (c >> 6))); out.push_back(char(0x80 | (c & 0x3F))); }
    else { out.push_back(char(0xE0 | (c >> 12))); out.push_back(char(0x80 | ((c >> 6) & 0x3F))); out.push_back(char(0x80 | (c & 0x3F))); }
  }
  return out;
}

// Both benchmarks call this, but the engine is configured and the render system added on the first
// call only.
yl::RenderSystem* Setup() {
  static yl::RenderSystem* rs = nullptr;
  if (rs) return rs;
  yl::Logger::SetQuiet(true);
  yl::EngineOptions o;
  o.headless = true;
  o.width = 1280;
  o.height = 720;
  yl::Engine::Get().Configure(o);
  yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>());
  rs = yl::RenderSystem::Instance();
  return rs;
}
}  // namespace

static void BM_LayoutAndDraw200(benchmark::State& st) {
  Setup();
  const std::string text = Line200();
  yl::TextStyle style;
  style.size = 28;
  // The result is dropped on purpose: the call is there so that the timed passes find their glyphs
  // ready.
  yl::LayoutText(text, style, 1200);  // glyphs into the atlas first
  yl::DrawList dl;
  for (auto _ : st) {
    // Without this the list would grow with each pass, and the counters after the loop would add
    // up many lines in place of one.
    dl.Clear();
    auto r = yl::LayoutText(text, style, 1200);
    r.Draw(dl, {40, 40});
    benchmark::DoNotOptimize(dl.VertexCount());
  }
  st.counters["quads"] = double(dl.VertexCount() / 4);
  st.counters["batches"] = double(dl.BatchCount());
}
BENCHMARK(BM_LayoutAndDraw200)->Unit(benchmark::kMicrosecond);

// The same with the software renderer filling the pixels, for scale.
static void BM_LayoutDrawSubmit200(benchmark::State& st) {
  yl::RenderSystem* rs = Setup();
  const std::string text = Line200();
  yl::TextStyle style;
  style.size = 28;
  yl::LayoutText(text, style, 1200);
  yl::DrawList dl;
  for (auto _ : st) {
    dl.Clear();
    yl::LayoutText(text, style, 1200).Draw(dl, {40, 40});
    dl.Submit(rs->renderer());
    // Makes SDL carry out the queued drawing inside the timed pass, so that the pixel work is
    // counted.
    SDL_RenderFlush(rs->renderer());
  }
}
BENCHMARK(BM_LayoutDrawSubmit200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
