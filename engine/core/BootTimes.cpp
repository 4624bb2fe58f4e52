#include "engine/core/BootTimes.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

namespace yl::BootTimes {

namespace {
using Clock = std::chrono::steady_clock;
struct State {
  Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  std::vector<Step> steps;
  bool started = false;  // nothing is stamped in a program that never started the clock (tests)
  bool finished = false;
  bool print = false;
};
State& S() {
  static State s;
  return s;
}
constexpr size_t kMaxSteps = 256;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

void Start() {
  auto& s = S();
  s.start = s.last = Clock::now();
  s.steps.clear();
  s.started = true;
  s.finished = false;
}

namespace {
void Stamp(std::string_view step) {
  auto& s = S();
  auto now = Clock::now();
  s.steps.push_back({std::string(step), Ms(now - s.start), Ms(now - s.last)});
  s.last = now;
}
}  // namespace

void Mark(std::string_view step) {
  // A run that never boots (another first scene) would stamp every frame: keep the first ones.
  if (!Finished() && S().steps.size() < kMaxSteps) Stamp(step);
}

void Finish(std::string_view step) {
  if (Finished()) return;
  Stamp(step);
  S().finished = true;
  if (S().print) std::fputs(Table().c_str(), stderr);
}

bool Finished() { return !S().started || S().finished; }
const std::vector<Step>& Steps() { return S().steps; }
void SetPrint(bool on) { S().print = on; }

std::string Table() {
  std::string out;
  for (const Step& st : S().steps) out += fmt::format("boot-times: {:8.2f} ms  +{:7.2f} ms  {}\n", st.atMs, st.tookMs, st.name);
  return out;
}

}  // namespace yl::BootTimes
