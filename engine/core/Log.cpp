#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace yl {

namespace {
struct LogState {
  std::mutex mu;
  std::vector<std::pair<int, Logger::Listener>> listeners;
  int nextId = 1;
  std::atomic<bool> enabled{true};
  std::atomic<bool> quiet{false};
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogTypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void Logger::Write(LogType type, std::string_view message) {
  auto& s = State();
  if (!s.enabled) return;
  std::string msg(message);
  if (!s.quiet) {
    const char* tag = type == LogType::Log ? "" : type == LogType::Warning ? "[warn] " : "[error] ";
    std::fprintf(stderr, "%s%s\n", tag, msg.c_str());
  }
  // Copy so a listener may add or remove listeners while it is called.
  std::vector<Listener> ls;
  {
    std::lock_guard lk(s.mu);
    for (auto& [id, l] : s.listeners) ls.push_back(l);
  }
  static const std::string kNoStack;
  for (auto& l : ls) l(type, msg, kNoStack);
}

void Logger::SetEnabled(bool on) { State().enabled = on; }
bool Logger::Enabled() { return State().enabled; }
void Logger::SetQuiet(bool q) { State().quiet = q; }

int Logger::AddListener(Listener l) {
  auto& s = State();
  std::lock_guard lk(s.mu);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(l));
  return id;
}

void Logger::RemoveListener(int id) {
  auto& s = State();
  std::lock_guard lk(s.mu);
  std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

}  // namespace yl
