// The boot, to the log line "游戏初始化完毕" (the managers are up and the login scene is asked for).
// Target: under 100 ms at the median from an empty save folder.
//
// BM_BootProcess starts the game as a player does (headless, the cooked data, a new empty save
// folder each time) and times from the fork to the moment the line reaches its standard error,
// process start included; the child is then killed. With --boot-times the game also prints its
// own steps, from which the time before main (loading the program) is the rest. Several programs
// can be timed side by side, alternated run by run, so a loaded machine weighs on each alike:
//   bench_boot [--game=PATH]... [--runs=N] [--steps]  (default: the build's own game, 20 runs)
// --steps prints the median of each boot step the (newest) game reports.
//
// BM_BootInProcess is the same boot inside this process (no process start, no systems): the boot
// scene loaded from the cooked data until GameManager raises OnGameInit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/GameManager.h"
#include "game/save/GameDataManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kBootLine = "游戏初始化完毕";

std::vector<std::string> g_games;
int g_runs = 20;
bool g_steps = false;

struct ProcessBoot {
  double wallMs = -1;                      // fork to the line; -1 when it never came
  double mainMs = -1;                      // the game's own clock at the line (-1: no --boot-times)
  std::vector<std::pair<std::string, double>> steps;  // each step's own time
  std::string error;
};

// Whether `game` knows --boot-times (an older build, timed for comparison, does not).
bool KnowsBootTimes(const std::string& game) {
  static std::map<std::string, bool> known;
  if (auto it = known.find(game); it != known.end()) return it->second;
  bool yes = false;
  pid_t pid = 0;
  int fd[2];
  if (::pipe(fd) == 0 && (pid = ::fork()) == 0) {
    ::dup2(fd[1], 1);
    ::close(fd[0]);
    ::close(fd[1]);
    ::execl(game.c_str(), game.c_str(), "--help", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fd[1]);
  std::string help;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd[0], chunk, sizeof chunk)) > 0;) help.append(chunk, size_t(n));
  ::close(fd[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  yes = help.find("--boot-times") != std::string::npos;
  return known[game] = yes;
}

// One boot of `game` from an empty save folder, read until the line (and its step table).
ProcessBoot BootOnce(const std::string& game, const fs::path& saveDir) {
  const bool steps = KnowsBootTimes(game);
  ProcessBoot out;
  int fd[2];
  if (::pipe(fd) != 0) {
    out.error = "pipe failed";
    return out;
  }
  fs::remove_all(saveDir);
  fs::create_directories(saveDir);
  auto t0 = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd[1], 2);
    ::close(fd[0]);
    ::close(fd[1]);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 1);
    std::string save = saveDir.string();
    ::execl(game.c_str(), game.c_str(), "--headless", "--data-dir", YENLO_DATA_DIR, "--save-dir", save.c_str(),
            "--seconds", "30", steps ? "--boot-times" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fd[1]);
  if (pid < 0) {
    ::close(fd[0]);
    out.error = "fork failed";
    return out;
  }
  // Lines as they come; the step table follows the line at once, and a game without the flag
  // prints none, so the table is read only until the next line that is not part of it.
  std::string buf, line;
  char chunk[4096];
  bool seen = false, done = false;
  while (!done) {
    ssize_t n = ::read(fd[0], chunk, sizeof chunk);
    if (n <= 0) break;
    buf.append(chunk, size_t(n));
    size_t nl;
    while (!done && (nl = buf.find('\n')) != std::string::npos) {
      line = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      bool step = line.rfind("boot-times:", 0) == 0;
      if (!seen && line.find(kBootLine) != std::string::npos && !step) {
        out.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        seen = true;
      } else if (seen && step) {
        double at = 0, took = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "boot-times: %lf ms +%lf ms %n", &at, &took, &used) >= 2 && used > 0) {
          std::string name = line.substr(size_t(used));
          out.steps.emplace_back(name, took);
          if (name == kBootLine) {
            out.mainMs = at;
            done = true;
          }
        }
      } else if (seen) {
        done = true;
      }
    }
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd[0]);
  if (!seen)
    out.error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "could not start " + game
                                                               : game + " never logged the boot line";
  return out;
}

struct Series {
  std::vector<double> wall, premain;
  std::map<std::string, std::vector<double>> steps;
  std::vector<std::string> order;
};
std::map<std::string, Series> g_series;

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double Slowest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

// Every game booted once per round, `g_runs` rounds; the iteration time is the first game's.
void BM_BootProcess(benchmark::State& state) {
  fs::path save = fs::temp_directory_path() / ("yl_bench_boot_" + std::to_string(::getpid()));
  for (auto _ : state) {
    double first = 0;
    for (size_t g = 0; g < g_games.size(); ++g) {
      ProcessBoot b = BootOnce(g_games[g], save);
      if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        fs::remove_all(save);
        return;
      }
      Series& s = g_series[g_games[g]];
      s.wall.push_back(b.wallMs);
      if (b.mainMs >= 0) s.premain.push_back(b.wallMs - b.mainMs);
      for (auto& [name, ms] : b.steps) {
        if (!s.steps.count(name)) s.order.push_back(name);
        s.steps[name].push_back(ms);
      }
      if (g == 0) first = b.wallMs;
    }
    state.SetIterationTime(first / 1000);
  }
  fs::remove_all(save);
  const Series& s = g_series[g_games[0]];
  state.counters["medianMs"] = Median(s.wall);
  state.counters["slowestMs"] = Slowest(s.wall);
}

void BM_BootInProcess(benchmark::State& state) {
  yl::Logger::SetQuiet(true);
  fs::path save = fs::temp_directory_path() / ("yl_bench_boot_in_" + std::to_string(::getpid()));
  yl::EngineOptions o;
  o.headless = true;
  o.dataDir = YENLO_DATA_DIR;
  o.saveDir = save.string();
  yl::Engine::Get().Configure(o);
  // Stamped when raised: the login scene it asks for loads at the end of that frame, not timed.
  bool inited = false;
  Clock::time_point initedAt;
  int sub = GameManager::OnGameInit.Subscribe([&] {
    inited = true;
    initedAt = Clock::now();
  });
  std::vector<double> ms;
  for (auto _ : state) {
    yl::World::Get().Reset();
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    fs::remove_all(save);
    fs::create_directories(save);
    inited = false;
    auto t0 = Clock::now();
    if (!yl::World::Get().LoadSceneNow("00_1GameInit")) {
      state.SkipWithError("boot scene did not load from " YENLO_DATA_DIR);
      break;
    }
    for (int frames = 0; !inited && frames < 60; ++frames) yl::Engine::Get().Frame(1.f / 60);
    if (!inited) {
      state.SkipWithError("the boot never raised OnGameInit");
      break;
    }
    double took = std::chrono::duration<double, std::milli>(initedAt - t0).count();
    ms.push_back(took);
    state.SetIterationTime(took / 1000);
  }
  GameManager::OnGameInit.Unsubscribe(sub);
  yl::World::Get().Reset();
  fs::remove_all(save);
  state.counters["medianMs"] = Median(ms);
  state.counters["slowestMs"] = Slowest(ms);
}

}  // namespace

int main(int argc, char** argv) {
  // Our own flags first; the rest is Google Benchmark's.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--game=", 7) == 0) g_games.push_back(fs::absolute(argv[i] + 7).string());
    else if (i > 0 && std::strncmp(argv[i], "--runs=", 7) == 0) g_runs = std::max(1, std::atoi(argv[i] + 7));
    else if (i > 0 && std::strcmp(argv[i], "--steps") == 0) g_steps = true;
    else rest.push_back(argv[i]);
  }
  if (g_games.empty()) g_games.push_back(YENLO_GAME_PATH);
  int n = int(rest.size());
  benchmark::RegisterBenchmark("BM_BootProcess", BM_BootProcess)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(g_runs);
  benchmark::RegisterBenchmark("BM_BootInProcess", BM_BootInProcess)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(g_runs);
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
  for (const std::string& game : g_games) {
    auto it = g_series.find(game);
    if (it == g_series.end() || it->second.wall.empty()) continue;
    const Series& s = it->second;
    std::printf("boot to %s: median %.1f ms, slowest %.1f ms over %zu runs (target median < 100 ms): %s\n", kBootLine,
                Median(s.wall), Slowest(s.wall), s.wall.size(), game.c_str());
    if (!s.premain.empty()) std::printf("  before main (program load) median %.1f ms\n", Median(s.premain));
    if (g_steps && &game == &g_games.back())
      for (const std::string& name : s.order) std::printf("  step %-28s median %6.2f ms\n", name.c_str(), Median(s.steps.at(name)));
  }
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  benchmark::Shutdown();
  yl::Engine::Get().Shutdown();
  return 0;
}
