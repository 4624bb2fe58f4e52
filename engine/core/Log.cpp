/*
 * Sends each log line to stderr and to registered listeners, from one process-wide state. A
 * message passes the on/off switch first, then goes to the terminal unless quiet is set, with its
 * rich-text tags turned into ANSI codes or removed. Listeners get the original text, tags
 * included, on the thread that logged. A mutex guards the listener list, while the two switches
 * are atomics read without it.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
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
// Built on first use, so code that logs during static initialisation in another source file finds
// it ready.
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
    // Decided once, at the first line printed; later changes to NO_COLOR or a redirected stderr
    // have no effect.
    static const bool ansi = ::isatty(2) && !std::getenv("NO_COLOR");
    const char* tag = type == LogType::Log ? "" : type == LogType::Warning ? "[warn] " : "[error] ";
    const char* on = !ansi || type == LogType::Log ? "" : type == LogType::Warning ? "\033[33m" : "\033[31m";
    std::fprintf(stderr, "%s%s%s%s\n", on, tag, ForTerminal(msg, ansi).c_str(), *on ? "\033[0m" : "");
  }
  // Copy so a listener may add or remove listeners while it is called.
  std::vector<Listener> ls;
  {
    // The lock covers only the copy. Calling listeners under it would deadlock as soon as one of
    // them added or removed a listener. In return, a listener removed from another thread may
    // still get a message whose copy was already taken.
    std::lock_guard lk(s.mu);
    for (auto& [id, l] : s.listeners) ls.push_back(l);
  }
  static const std::string kNoStack;
  for (auto& l : ls) l(type, msg, kNoStack);
}

namespace {
// "#rgb", "#rrggbb[aa]" or a name, as 24-bit ANSI; empty when it is neither.
std::string AnsiColour(std::string_view v) {
  // Names match exactly, in lower case only.
  static const std::pair<const char*, const char*> kNames[] = {
      {"red", "255;64;64"},     {"green", "64;200;64"}, {"blue", "80;120;255"}, {"yellow", "255;220;0"},
      {"orange", "255;165;0"},  {"white", "255;255;255"}, {"black", "0;0;0"},   {"grey", "128;128;128"},
      {"gray", "128;128;128"},  {"cyan", "0;220;220"},  {"magenta", "255;0;255"}};
  for (auto& [n, rgb] : kNames)
    if (v == n) return std::string("\033[38;2;") + rgb + "m";
  if (v.size() < 4 || v[0] != '#') return {};
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : -1; };
  int c[3];
  for (int i = 0; i < 3; ++i) {
    // The short form doubles each digit: "#f80" gives 15*16+15 = 255, 8*16+8 = 136 and 0. From
    // seven characters on, digits are read in pairs, and an alpha pair is ignored.
    int hi = v.size() >= 7 ? hex(v[1 + 2 * i]) : hex(v[1 + i]), lo = v.size() >= 7 ? hex(v[2 + 2 * i]) : hi;
    if (hi < 0 || lo < 0) return {};
    c[i] = hi * 16 + lo;
  }
  return "\033[38;2;" + std::to_string(c[0]) + ";" + std::to_string(c[1]) + ";" + std::to_string(c[2]) + "m";
}
}  // namespace

// "<color=#f80>Hi</color>" becomes "Hi" without ansi; with it, "Hi" stands between the code for
// 255;136;0 and the one that restores the default foreground. Size and italic tags are dropped
// either way.
std::string Logger::ForTerminal(std::string_view m, bool ansi) {
  std::string out;
  out.reserve(m.size());
  for (size_t i = 0; i < m.size();) {
    if (m[i] == '<') {
      size_t end = m.find('>', i);
      // A '<' with no '>' after it gives an empty tag, so text such as "a < b" is copied as it is.
      // Unknown tags are kept too.
      std::string_view tag = end == std::string_view::npos ? std::string_view() : m.substr(i + 1, end - i - 1);
      bool closing = !tag.empty() && tag[0] == '/';
      std::string_view name = closing ? tag.substr(1) : tag.substr(0, tag.find('='));
      if (name == "color" || name == "b" || name == "i" || name == "size") {
        if (ansi && name == "color") out += closing ? "\033[39m" : AnsiColour(tag.substr(tag.find('=') + 1));
        if (ansi && name == "b") out += closing ? "\033[22m" : "\033[1m";
        i = end + 1;
        continue;
      }
    }
    out += m[i++];
  }
  return out;
}

void Logger::SetEnabled(bool on) { State().enabled = on; }
bool Logger::Enabled() { return State().enabled; }
void Logger::SetQuiet(bool q) { State().quiet = q; }

int Logger::AddListener(Listener l) {
  auto& s = State();
  std::lock_guard lk(s.mu);
  // Ids start at 1 and are not reused after a removal, so a stale id cannot remove a later
  // listener.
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
