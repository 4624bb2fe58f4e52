#pragma once
// The engine log. Lines go to stderr (when enabled) and to every listener; listeners may be
// called from whichever thread logged, so they must be thread-safe themselves.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace yl {

enum class LogType { Error, Assert, Warning, Log, Exception };
const char* LogTypeName(LogType t);

class Logger {
 public:
  using Listener = std::function<void(LogType, const std::string& message, const std::string& stack)>;

  static void Write(LogType type, std::string_view message);
  // Output on/off switch; listeners are told nothing while it is off.
  static void SetEnabled(bool on);
  static bool Enabled();
  // Quiet stops only the stderr copy (tests and fuzzers use it); listeners still hear everything.
  static void SetQuiet(bool quiet);
  static int AddListener(Listener l);
  static void RemoveListener(int id);
  // A message as the terminal shows it: the rich-text tags game text carries (<color=…>, <b>,
  // <i>, <size=…>) become ANSI colour when `ansi`, else they are dropped.
  static std::string ForTerminal(std::string_view message, bool ansi);
};

template <typename... A> void LogInfo(fmt::format_string<A...> f, A&&... a) {
  Logger::Write(LogType::Log, fmt::format(f, std::forward<A>(a)...));
}
template <typename... A> void LogWarn(fmt::format_string<A...> f, A&&... a) {
  Logger::Write(LogType::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <typename... A> void LogError(fmt::format_string<A...> f, A&&... a) {
  Logger::Write(LogType::Error, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace yl
