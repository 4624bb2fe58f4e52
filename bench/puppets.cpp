// 30 puppets of 20 bones: one frame of animation update (two tracks, one crossfading) and drawing
// their slots into the world draw list; and the same with the list submitted to a 1280x720
// software renderer. Target: update + draw under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace {

constexpr int kPuppets = 30;
constexpr int kBones = 20;

// A chain of limbs: every bone swings, every bone has a picture.
yl::SkeletonDataPtr MakePuppet() {
  nlohmann::json j;
  j["name"] = "bench";
  j["bones"].push_back({{"name", "b0"}});
  // Parent (i - 1) / 2 makes a binary tree: b1 and b2 hang from b0, b3 and b4 from b1. Each parent
  // is listed before its children.
  for (int i = 1; i < kBones; ++i)
    j["bones"].push_back({{"name", "b" + std::to_string(i)}, {"parent", "b" + std::to_string((i - 1) / 2)},
                          {"x", 12}, {"y", 6}, {"rotation", 10 * i}});
  // The twenty slots share four pictures, under the names Crowd registers its textures with.
  for (int i = 0; i < kBones; ++i)
    j["slots"].push_back({{"name", "s" + std::to_string(i)}, {"bone", "b" + std::to_string(i)},
                          {"image", "bench/part" + std::to_string(i % 4)}});
  for (const char* anim : {"walk", "talk", "wave"}) {
    nlohmann::json bones;
    for (int i = 0; i < kBones; ++i) {
      // The swing differs from bone to bone: for b5, 35 % 30 gives 5 degrees, and "talk" alone
      // adds 5 more, making 10. Without that addition b0 would not swing there either.
      float a = float((i * 7) % 30) + (anim[0] == 't' ? 5.f : 0.f);
      // The first and last keys hold the same angle, so the looping swing closes without a jump.
      bones["b" + std::to_string(i)]["rotate"] = {{{"time", 0}, {"angle", -a}, {"curve", {0.25, 0, 0.75, 1}}},
                                                  {{"time", 0.5}, {"angle", a}}, {{"time", 1.0}, {"angle", -a}}};
      if (i % 3 == 0)
        bones["b" + std::to_string(i)]["translate"] = {{{"time", 0}, {"x", 0}, {"y", 0}}, {{"time", 1.0}, {"x", 4}, {"y", 2}}};
    }
    j["animations"][anim]["bones"] = bones;
  }
  std::string err;
  auto d = yl::SkeletonData::FromJson(j, "bench", &err);
  if (!d) yl::LogError("bench puppet: {}", err);
  return d;
}

// The world holds the puppets and this struct only points at them. Both constructor and destructor
// reset the world, so only one Crowd can be alive at a time.
struct Crowd {
  std::vector<yl::GameObject*> objects;
  std::vector<yl::SkeletonAnimation*> puppets;
  Crowd() {
    yl::Logger::SetQuiet(true);
    yl::World::Get().Reset();
    for (int i = 0; i < 4; ++i) yl::Textures::Put("bench/part" + std::to_string(i), yl::Texture::Blank(32, 16));
    auto data = MakePuppet();
    for (int i = 0; i < kPuppets; ++i) {
      auto* go = yl::GameObject::Create("puppet" + std::to_string(i));
      go->transform()->SetPosition({float(i % 10) - 5, float(i / 10) - 1, 0});
      auto* sa = go->AddComponent<yl::SkeletonAnimation>();
      sa->Initialize(data);
      sa->state()->defaultMix = 0.3f;
      // Start times are staggered by 0.05 s, so puppet 10 begins half a second in and the crowd
      // does not move in step.
      sa->SetAnimation(0, "walk", true)->SetTrackTime(i * 0.05f);
      sa->SetAnimation(0, "talk", true);  // crossfading from walk the whole time
      sa->SetAnimation(1, "wave", true)->alpha = 0.5f;
      sa->SetFlipX(i % 2 == 1);
      puppets.push_back(sa);
    }
  }
  ~Crowd() { yl::World::Get().Reset(); }
  // With 1/60 s steps the mix time passes 0.25 after about 16 frames, short of the 0.3 s default
  // mix, so track 0 switches between "walk" and "talk" while still blending two animations.
  void Frame(yl::DrawList& dl, const yl::Affine& toScreen) {
    dl.Clear();
    for (auto* sa : puppets) {
      // Keep the crossfade running: restart it before it ends.
      if (auto e = sa->state()->GetCurrent(0); e && e->MixTime() > 0.25f) sa->SetAnimation(0, e->Name() == "talk" ? "walk" : "talk", true);
      sa->Advance(1.f / 60.f);
      sa->Draw(dl, toScreen, yl::MaterialParams{});
    }
  }
};

// Puts the world origin at the centre of a 1280x720 screen, 72 pixels to a unit, with y flipped
// because screen y grows downwards: (-5, -1) lands on (280, 432).
const yl::Affine kToScreen = yl::Affine::TRS({640, 360}, 0, {72, -72});

void BM_UpdateAndDraw30Puppets(benchmark::State& st) {
  Crowd crowd;
  yl::DrawList dl;
  for (auto _ : st) {
    crowd.Frame(dl, kToScreen);
    benchmark::DoNotOptimize(dl.VertexCount());
  }
  st.counters["vertices"] = double(dl.VertexCount());
}
BENCHMARK(BM_UpdateAndDraw30Puppets)->Unit(benchmark::kMicrosecond);

void BM_UpdateDrawAndSubmit30Puppets(benchmark::State& st) {
  yl::EngineOptions o;
  o.headless = true;  // the render system's software renderer, off screen
  o.width = 1280;
  o.height = 720;
  yl::Engine::Get().Configure(o);
  // The library may call this function more than once while it picks an iteration count, so an
  // existing render system is reused.
  if (!yl::RenderSystem::Instance()) yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>());
  SDL_Renderer* r = yl::CurrentRenderer();
  if (!r) {
    st.SkipWithError("no renderer");
    return;
  }
  Crowd crowd;
  // Must follow Crowd, whose constructor registers new blank textures. MarkDirty comes after the
  // fill because the pixels were changed directly on the surface, behind the texture's back.
  for (int i = 0; i < 4; ++i) {
    auto t = yl::Textures::Find("bench/part" + std::to_string(i));
    SDL_FillRect(t->surface(), nullptr, 0xff406080u);
    t->MarkDirty();
  }
  yl::DrawList dl;
  int calls = 0;
  for (auto _ : st) {
    crowd.Frame(dl, kToScreen);
    // The clear is part of the timed frame, as is the submit; the counter keeps the last submit's
    // result.
    SDL_SetRenderDrawColor(r, 239, 230, 210, 255);
    SDL_RenderClear(r);
    calls = dl.Submit(r);
  }
  st.counters["calls"] = calls;
}
BENCHMARK(BM_UpdateDrawAndSubmit30Puppets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
