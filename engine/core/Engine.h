#pragma once
// The main loop. Modules plug in as Systems (window and rendering, input, physics, audio, the
// driver); the loop calls them in phase order each frame:
//   BeginFrame (input) -> fixed steps (FixedStep, component FixedUpdate, fixed-step routines)
//   -> Update (components, routines, timers, tweens) -> LateUpdate -> Render -> EndFrame
//   -> end-of-frame routines -> deferred destruction -> pending scene load.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace yl {

struct EngineOptions {
  bool headless = false;
  int64_t frames = -1;    // stop after N frames (-1: no limit)
  double seconds = -1;    // stop after S seconds of game time
  std::string scene;      // first scene (empty: the boot scene)
  std::string bootScene = "00_1GameInit";
  std::string dataDir;    // shipped data (streaming assets)
  std::string saveDir;    // persistent data
  std::string driveFile;  // automation script ("-" for standard input)
  uint32_t seed = 12345;
  bool seeded = false;
  std::string platform = "desktop";  // "desktop" or "phone"
  bool touch = false;
  bool paintEveryFrame = false;  // headless: paint frames nobody looks at too
  bool bootTimes = false;        // print how long each start-up step took once booted
  bool sceneStats = false;       // print each scene's load time and memory (SceneStats)
  int width = 1280, height = 720;
  std::vector<std::string> extra;  // flags the engine does not know, for the game
  // Parses argv; returns false (with `error` set) on a bad flag.
  bool Parse(int argc, char** argv, std::string& error);
  static std::string Usage();
};

class System {
 public:
  virtual ~System() = default;
  virtual const char* Name() const = 0;
  virtual void Init() {}
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void Update(float /*dt*/) {}
  virtual void LateUpdate() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  virtual void Shutdown() {}
};

// Modules register their systems once; the app creates them all in order at start.
// Order convention: window and rendering 10, driver 15, input 20, UI/event system 30,
// physics 40, audio 50, animation 60, web 70, game-level systems 100 and up.
class SystemRegistry {
 public:
  using Factory = std::function<std::unique_ptr<System>()>;
  static bool Register(int order, const char* name, Factory f);
  // Creates every registered system (skipping names in `skip`) and adds it to the engine.
  static void CreateAll(const std::vector<std::string>& skip = {});
  static std::vector<std::string> Names();
};
#define YL_REGISTER_SYSTEM(T, order) \
  static const bool YL_SYSTEM_CONCAT(yl_system_, __LINE__) = \
      ::yl::SystemRegistry::Register(order, #T, [] { return std::unique_ptr<::yl::System>(new T()); })
#define YL_SYSTEM_CONCAT_INNER(a, b) a##b
#define YL_SYSTEM_CONCAT(a, b) YL_SYSTEM_CONCAT_INNER(a, b)

class Engine {
 public:
  static Engine& Get();

  void Configure(const EngineOptions& o);
  const EngineOptions& Options() const { return opt_; }
  void AddSystem(std::unique_ptr<System> s);
  template <class T> T* GetSystem() const {
    for (auto& s : systems_)
      if (auto p = dynamic_cast<T*>(s.get())) return p;
    return nullptr;
  }

  // Loads the first scene and runs until Quit, the frame or time limit. Returns the exit code.
  int Run();
  // One frame with the given real frame time (tests drive the loop with it).
  void Frame(float realDt);
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quit_; }
  int ExitCode() const { return exitCode_; }
  void Shutdown();

  // Application notifications (the window system raises them).
  void NotifyPause(bool paused);
  void NotifyQuit();
  Event<bool> applicationPause;
  Event<> applicationQuit;

  bool Headless() const { return opt_.headless; }
  // Run the given callback on the main thread at the start of the next frame (thread-safe).
  void Post(std::function<void()> fn);

 private:
  Engine() = default;
  void RunPosted();
  EngineOptions opt_;
  std::vector<std::unique_ptr<System>> systems_;
  bool quit_ = false, shutDown_ = false;
  int exitCode_ = 0;
  double fixedAccum_ = 0;
  struct Posted;
  std::shared_ptr<Posted> posted_;
};

// Shipped data and persistent folders, set from the options at start.
struct Paths {
  static inline std::string streamingAssets = "data/StreamingAssets";
  static inline std::string persistentData = ".";
  static inline std::string dataPath = "data";
};

}  // namespace yl
