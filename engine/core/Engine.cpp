/*
 * Parses the command line, creates the registered systems and drives the game loop. Configure sets
 * the paths, seed and loop state that the rest relies on, so it comes before Run. Run loads the
 * first scene, calls Frame until quit_ is set, then shuts down. Frame advances the shared Time
 * values and takes components, systems, routines, timers and tweens through their phases.
 * Callbacks given to Post wait in a locked list until the next Frame.
 */
#include "engine/core/Engine.h"

#include <cmath>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/core/BootTimes.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"

namespace yl {

struct Engine::Posted {
  std::mutex mu;
  std::vector<std::function<void()>> fns;
};

// Accepts the text only if it is a number to its last character: "12" passes, "12x" and "" fail
// and leave `out` alone. A number too large for the type is clamped to its limit by strtoll.
static bool ParseInt(const char* s, int64_t& out) {
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (!s[0] || *end) return false;
  out = v;
  return true;
}

// Options read before a bad flag keep their new values. Some branches keep a message that is
// already in `error`, so it should come in empty.
bool EngineOptions::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value, so the loop does not read it again as a flag. The next argument is
    // taken whatever it looks like, even if it starts with "--".
    auto value = [&](const char* flag) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(flag) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--headless") headless = true;
    else if (a == "--touch") touch = true;
    else if (a == "--paint-every-frame") paintEveryFrame = true;
    else if (a == "--boot-times") bootTimes = true;
    else if (a == "--scene-stats") sceneStats = true;
    else if (a == "--frames") {
      const char* v = value("--frames");
      if (!v || !ParseInt(v, frames) || frames < 0) { if (error.empty()) error = "--frames takes a whole number"; return false; }
    } else if (a == "--seconds") {
      const char* v = value("--seconds");
      if (!v) return false;
      char* end = nullptr;
      seconds = std::strtod(v, &end);
      // strtod also reads "nan" and "inf"; the negated comparison turns down the first and isinf
      // the second.
      if (!*v || *end || !(seconds >= 0) || std::isinf(seconds)) {
        error = "--seconds takes a number of seconds";
        return false;
      }
    } else if (a == "--seed") {
      const char* v = value("--seed");
      int64_t s = 0;
      if (!v || !ParseInt(v, s)) { if (error.empty()) error = "--seed takes a whole number"; return false; }
      // Wraps modulo 2^32, so -1 becomes 4294967295.
      seed = uint32_t(s);
      seeded = true;
    } else if (a == "--width" || a == "--height") {
      const char* v = value(a.c_str());
      int64_t n = 0;
      if (!v || !ParseInt(v, n) || n < 64 || n > 8192) {
        if (error.empty()) error = a + " takes a size in pixels from 64 to 8192";
        return false;
      }
      (a == "--width" ? width : height) = int(n);
    } else if (a == "--scene" || a == "--data-dir" || a == "--save-dir" || a == "--drive" || a == "--platform") {
      const char* v = value(a.c_str());
      if (!v) return false;
      // An empty folder would quietly mean the default one (the real user's saves).
      if (!*v) { error = a + " needs a value"; return false; }
      if (a == "--scene") scene = v;
      else if (a == "--data-dir") dataDir = v;
      else if (a == "--save-dir") saveDir = v;
      else if (a == "--drive") driveFile = v;
      else {
        platform = v;
        if (platform != "desktop" && platform != "phone") { error = "--platform is desktop or phone"; return false; }
      }
    } else {
      // The value of an unknown flag lands here as an entry of its own: "--foo bar" adds two.
      extra.push_back(a);
    }
  }
  return true;
}

std::string EngineOptions::Usage() {
  return "Options:\n"
         "  --headless          no window or sound device; 1/60 s of game time per frame;\n"
         "                      only frames that are looked at (screenshots) are painted\n"
         "  --paint-every-frame paint every headless frame too (slower)\n"
         "  --scene-stats       print each scene's load time (to its first drawn frame) and\n"
         "                      resident memory on standard output\n"
         "  --frames N          stop after N frames (default: run until quit)\n"
         "  --seconds S         stop after S seconds of game time (default: run until quit)\n"
         "  --scene NAME        start in scene NAME (default: the boot scene, 00_1GameInit)\n"
         "  --data-dir DIR      shipped data folder (default: data/StreamingAssets beside the game,\n"
         "                      one folder up, or ../share/yenlo/StreamingAssets)\n"
         "  --save-dir DIR      saves and preferences (default: ~/.local/share/Yenlo/Yenlo/)\n"
         "  --seed N            seed of the random generator (default: 12345)\n"
         "  --drive FILE        run an automation script (- for standard input)\n"
         "  --platform P        desktop (default) or phone\n"
         "  --touch             behave as a touch device (default: off)\n"
         "  --boot-times        print how long each start-up step took, once the game has booted\n"
         "  --width W --height H  window size (default: 1280 720)\n";
}

namespace {
struct SystemEntry {
  int order;
  std::string name;
  SystemRegistry::Factory f;
};
// YL_REGISTER_SYSTEM registers during static initialisation, in no fixed order between files, so
// the list is built on first use.
std::vector<SystemEntry>& SystemEntries() {
  static std::vector<SystemEntry> v;
  return v;
}
}  // namespace

// The result lets the registration macro run this call as the initialiser of a static bool.
bool SystemRegistry::Register(int order, const char* name, Factory f) {
  SystemEntries().push_back({order, name, std::move(f)});
  return true;
}

void SystemRegistry::CreateAll(const std::vector<std::string>& skip) {
  auto v = SystemEntries();
  // A stable sort keeps systems of equal order in the order they registered.
  std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.order < b.order; });
  for (auto& e : v) {
    if (std::find(skip.begin(), skip.end(), e.name) != skip.end()) continue;
    Engine::Get().AddSystem(e.f());
    BootTimes::Mark(e.name);
  }
}

std::vector<std::string> SystemRegistry::Names() {
  auto v = SystemEntries();
  std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.order < b.order; });
  std::vector<std::string> out;
  for (auto& e : v) out.push_back(e.name);
  return out;
}

Engine& Engine::Get() {
  static Engine e;
  return e;
}

// Clears the quit and shutdown flags, so an engine that was shut down can run again. An empty
// folder option leaves the current path as it is, and the paths are set before the scene and
// template folders are derived from them.
void Engine::Configure(const EngineOptions& o) {
  opt_ = o;
  if (!posted_) posted_ = std::make_shared<Posted>();
  if (!o.dataDir.empty()) Paths::streamingAssets = o.dataDir;
  if (!o.saveDir.empty()) Paths::persistentData = o.saveDir;
  World::Get().SetScenesDir(Paths::streamingAssets + "/scenes");
  SceneLoader::SetTemplatesDir(Paths::streamingAssets + "/templates");
  Random::Seed(o.seed);
  quit_ = false;
  shutDown_ = false;
  fixedAccum_ = 0;
  exitCode_ = 0;
}

void Engine::AddSystem(std::unique_ptr<System> s) {
  // Init runs before the system joins the list, so GetSystem finds the systems added earlier but
  // not this one.
  s->Init();
  systems_.push_back(std::move(s));
}

void Engine::Post(std::function<void()> fn) {
  if (!posted_) posted_ = std::make_shared<Posted>();
  std::lock_guard lk(posted_->mu);
  posted_->fns.push_back(std::move(fn));
}

void Engine::RunPosted() {
  if (!posted_) return;
  std::vector<std::function<void()>> fns;
  {
    std::lock_guard lk(posted_->mu);
    // Taking the list out under the lock lets the callbacks run without it. A callback may
    // therefore call Post itself without deadlock, and what it posts runs in the next frame.
    fns.swap(posted_->fns);
  }
  for (auto& f : fns) f();
}

void Engine::Frame(float realDt) {
  // Headless frames ignore realDt, so game time does not depend on the machine's speed. With
  // timeScale 0.5 such a frame has udt 1/60 and dt 1/120.
  float udt = opt_.headless ? 1.f / 60.f : std::min(realDt, Time::maximumDeltaTime);
  float dt = udt * Time::timeScale;
  ++Time::frameCount;
  Time::unscaledDeltaTime = udt;
  Time::deltaTime = dt;
  Time::realtimeSinceStartup += udt;

  RunPosted();
  for (auto& s : systems_) s->BeginFrame();

  auto& world = World::Get();
  // Time left over is carried to the next frame: with a fixed step of 0.02, a dt of 0.05 runs two
  // steps and keeps about 0.01. At timeScale 0 nothing is added.
  fixedAccum_ += dt;
  int steps = 0;
  while (fixedAccum_ >= Time::fixedDeltaTime && steps < 8) {
    Time::inFixedStep = true;
    for (auto& s : systems_) s->FixedStep(Time::fixedDeltaTime);
    // Start is called in the update pass below, so a new component gets its first FixedUpdate in a
    // later frame.
    world.ForEachComponent([](Component* c) {
      if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
    });
    RoutineScheduler::AfterFixedStep();
    Time::fixedTime += Time::fixedDeltaTime;
    Time::inFixedStep = false;
    fixedAccum_ -= Time::fixedDeltaTime;
    ++steps;
  }
  if (steps == 8) fixedAccum_ = 0;  // never spiral behind a slow frame

  // Moves on after the fixed steps, which therefore still see the previous frame's time.
  Time::time += dt;
  Time::unscaledTime += udt;

  world.ForEachComponent([](Component* c) {
    if (!c->IsActiveAndEnabled()) return;
    if (!c->started_) {
      // Set before the call, so Start is not entered a second time. Start may disable its own
      // component, hence the second check before Update.
      c->started_ = true;
      c->Start();
      if (!c->IsActiveAndEnabled()) return;
    }
    c->Update();
  });
  for (auto& s : systems_) s->Update(dt);
  RoutineScheduler::AfterUpdate();
  Timer::TickAll(dt, udt);
  Tweens::Update(dt, udt);
  world.ForEachComponent([](Component* c) {
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  });
  for (auto& s : systems_) s->LateUpdate();
  for (auto& s : systems_) s->Render();
  RoutineScheduler::AfterRender();
  for (auto& s : systems_) s->EndFrame();
  // Destroyed objects go, and a requested scene loads, only after the passes above have finished
  // with the current objects.
  world.FlushDestroyed();
  world.ProcessPendingLoad();

  if (!BootTimes::Finished()) BootTimes::Mark("frame " + std::to_string(Time::frameCount));
  if (opt_.frames >= 0 && Time::frameCount >= opt_.frames) quit_ = true;
  // Counts unscaled time, so slowing or pausing the game with timeScale does not delay this limit.
  if (opt_.seconds >= 0 && Time::unscaledTime >= opt_.seconds) quit_ = true;
}

int Engine::Run() {
  std::string first = opt_.scene.empty() ? opt_.bootScene : opt_.scene;
  // A scene with content errors still starts with what it built (the errors are in the log); one
  // that built nothing cannot.
  Scene* started = World::Get().LoadSceneNow(first) ? nullptr : World::Get().ActiveScene();
  BootTimes::Mark("scene " + first);
  if (started && started->roots().empty()) {
    LogError("cannot start: scene \"{}\" did not load (data folder {})", first, Paths::streamingAssets);
    Shutdown();
    return 2;
  }
  using clock = std::chrono::steady_clock;
  // Taken after the scene has loaded, so the load does not count as part of the first frame.
  auto last = clock::now();
  while (!quit_) {
    auto now = clock::now();
    float real = std::chrono::duration<float>(now - last).count();
    last = now;
    Frame(real);
    // At a target of 50 the budget is 20 ms, so a frame that took 5 ms sleeps about 15. Headless
    // runs go on without sleeping.
    if (!opt_.headless && Time::targetFrameRate > 0) {
      auto budget = std::chrono::duration<double>(1.0 / Time::targetFrameRate);
      auto spent = clock::now() - now;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  // Read before Shutdown, so a Quit call from a quit handler no longer changes the result.
  int code = exitCode_;
  Shutdown();
  return code;
}

void Engine::Quit(int code) {
  // The first non-zero code stays: Quit(3), Quit(0), Quit(5) leaves 3. The frame in progress still
  // finishes.
  if (code != 0 && exitCode_ == 0) exitCode_ = code;
  quit_ = true;
}

void Engine::NotifyPause(bool paused) {
  World::Get().ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
  applicationPause.Invoke(paused);
}

void Engine::NotifyQuit() {
  World::Get().ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
  applicationQuit.Invoke();
}

void Engine::Shutdown() {
  if (shutDown_) return;
  // Set first, so a call made from a quit handler returns at once. The handlers run while the
  // world and the systems still exist.
  shutDown_ = true;
  NotifyQuit();
  World::Get().Reset();
  Tweens::KillAll();
  Timer::CancelAll();
  // Goes in reverse, so a system shuts down before the ones it could have found in its Init. They
  // are destroyed only after each has shut down.
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) (*it)->Shutdown();
  systems_.clear();
}

}  // namespace yl
