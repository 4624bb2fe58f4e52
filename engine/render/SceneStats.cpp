// Memory kept in bounds frame by frame, and with --scene-stats, each scene's load and memory:
//   scene-stats: load 01_Rumeng 84.1 ms 2 frames, RSS 141.2 MB
//   scene-stats: left 01_Rumeng after 62.3 s, peak RSS 150.8 MB while it ran   (game time)
//   scene-stats: process peak RSS 160.4 MB
// A load runs from the old scene's unloading to the end of the first frame drawn with the new one
// (the frame that loads ends with the load; the next one draws it). The peak of a scene is the
// highest resident size seen at the end of its frames and at its ends.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

namespace yl {
namespace {

double Mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

class SceneStatsSystem : public System {
 public:
  const char* Name() const override { return "scene stats"; }

  void Init() override {
    print_ = Engine::Get().Options().sceneStats;
    auto& world = World::Get();
    world.sceneUnloading.Subscribe([this](const std::string&) { Begin(); }, this);
    world.sceneLoaded.Subscribe([this](const std::string& name) { Loaded(name); }, this);
  }

  void EndFrame() override {
    Textures::TrimPixels();
    if (returnFreed_) {
      // What the old scene freed goes back to the system once the new one stands (a frame after
      // its first drawn one, so the load itself does not wait for it).
      ProcessMemory::ReturnFreed();
      returnFreed_ = false;
    }
    if (!loading_.empty()) {
      ++frames_;
      Scene* s = World::Get().ActiveScene();
      if (s && s->name() == loading_ && frames_ >= 2) FirstDrawn();
    }
    if (print_) Sample();
  }

  void Shutdown() override {
    World::Get().sceneUnloading.UnsubscribeOwner(this);
    World::Get().sceneLoaded.UnsubscribeOwner(this);
    if (!print_) return;
    Left();
    std::printf("scene-stats: process peak RSS %.1f MB\n", Mb(ProcessMemory::PeakResidentBytes()));
    std::fflush(stdout);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Sample() {
    size_t rss = ProcessMemory::ResidentBytes();
    if (rss > peak_) peak_ = rss;
  }

  void Begin() {
    if (print_) {
      Sample();
      Left();
    }
    started_ = Clock::now();
    begun_ = true;
  }

  void Loaded(const std::string& name) {
    if (!begun_) started_ = Clock::now();  // the first scene of the run: no unloading before it
    begun_ = false;
    loading_ = name;
    frames_ = 1;  // the frame that loaded it
    shown_ = name;
    shownSince_ = Time::unscaledTime;
    peak_ = 0;
    if (print_) Sample();
  }

  void FirstDrawn() {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    returnFreed_ = true;
    if (print_) {
      std::printf("scene-stats: load %s %.1f ms %d frames, RSS %.1f MB\n", loading_.c_str(), ms, frames_,
                  Mb(ProcessMemory::ResidentBytes()));
      std::fflush(stdout);
    }
    loading_.clear();
  }

  void Left() {
    if (shown_.empty()) return;
    double s = Time::unscaledTime - shownSince_;
    std::printf("scene-stats: left %s after %.1f s, peak RSS %.1f MB while it ran\n", shown_.c_str(), s, Mb(peak_));
    std::fflush(stdout);
    shown_.clear();
  }

  bool print_ = false, begun_ = false, returnFreed_ = false;
  Clock::time_point started_;
  double shownSince_ = 0;
  std::string loading_, shown_;
  int frames_ = 0;
  size_t peak_ = 0;
};

}  // namespace

YL_REGISTER_SYSTEM(SceneStatsSystem, 90);

}  // namespace yl
