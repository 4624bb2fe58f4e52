/*
 * Sends game log calls to the engine's logger and can mirror the engine's messages into an HTML
 * file. Starting the trace opens the file, writes a device header and registers a listener; from
 * then on each message comes back through that listener, is appended unless it is a warning, and
 * is followed by a notice with the running counts. One shared state holds the file, counts and
 * listeners, with separate locks for the trace and the listener list. Closing stops the file but
 * keeps its path and the counts.
 */
#include "game/core/LLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "engine/core/Files.h"
#include "game/core/DeviceUtility.h"

namespace {

struct TraceState {
  // One mutex serialises writing an entry, flushing and counting, so entries never interleave.
  std::mutex mu;
  bool isTrace = false;
  std::string path;
  std::FILE* file = nullptr;
  LogData data;
  // Id of the listener registered with the engine's logger; 0 means none.
  int engineListener = 0;

  std::mutex listenersMu;
  std::vector<std::pair<int, LLogTrace::Listener>> listeners;
  int nextListener = 1;
};
TraceState& T() {
  static TraceState s;
  return s;
}

std::string LocalTime(const char* fmt) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continues after the inserted text. Replacing "\n" by "</br>\n" puts a new "\n" into the
    // string, and searching from the old position would find it again without end.
    pos += to.size();
  }
  return s;
}

// Calls the listeners on a copy of the list, after the lock is released, so that a listener may
// add or remove listeners without deadlocking. One removed during the round can still get that
// round's call.
void RaiseNewLog(const LogData& d) {
  auto& s = T();
  std::vector<LLogTrace::Listener> ls;
  {
    std::lock_guard lk(s.listenersMu);
    for (auto& [id, l] : s.listeners) ls.push_back(l);
  }
  for (auto& l : ls) l(d);
}

}  // namespace

std::string LLogTrace::AddStr(const std::string& time, yl::LogType type, const std::string& logstr,
                              const std::string& stackTrace) {
  std::string color;
  switch (type) {
    case yl::LogType::Exception: color = "#FF0000"; break;
    case yl::LogType::Log: color = "#000000"; break;
    case yl::LogType::Error: color = "#FF0000"; break;
    // Other types, warnings among them, leave the colour empty; the trace listener filters
    // warnings out before this point.
    default: break;
  }
  std::string s;
  s += "<p>\n";
  s += "Time: " + time;
  s += "</br>\n";
  s += "<font color=" + color + ">LogType: " + yl::LogTypeName(type) + "</font>\n";
  s += "</br>\n";
  s += "<font color=" + color + ">LogMsg: " + ReplaceAll(logstr, "\n", "</br>\n") + "</font>\n";
  s += "</br>\n";
  s += "<font color=" + color + ">StackTrace:</br>\n " + stackTrace + "</font>\n";
  s += "</p>\n";
  s += std::string(174, '-') + "</br>";
  return s;
}

// Runs for every engine message while the trace is registered. Warnings are neither written nor
// counted, yet listeners are still notified, with unchanged counts.
void LLogTrace::OnLogMessage(yl::LogType type, const std::string& message, const std::string& stackTrace) {
  auto& s = T();
  LogData snapshot;
  {
    std::lock_guard lk(s.mu);
    if (type != yl::LogType::Warning && s.file) {
      std::string joined;
      std::size_t start = 0;
      // Ends each stack line with a break: "a\nb" becomes "a</br>\nb</br>\n". An empty trace still
      // yields one break.
      while (true) {
        std::size_t nl = stackTrace.find('\n', start);
        joined += stackTrace.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        joined += "</br>\n";
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
      std::string entry = AddStr(LocalTime("%Y/%m/%d-%H:%M:%S"), type, message, joined);
      bool ok = std::fwrite(entry.data(), 1, entry.size(), s.file) == entry.size();
      // Flushes after each entry so that it reaches the file even if the process dies soon after.
      // The flush stands first in the condition, so it runs even when the write fell short.
      ok = std::fflush(s.file) == 0 && ok;
      // An entry is counted only once written and flushed, so the counts follow the file rather
      // than the calls.
      if (ok) {
        if (type == yl::LogType::Exception) ++s.data.exception;
        else if (type == yl::LogType::Log) ++s.data.log;
        else if (type == yl::LogType::Error) ++s.data.error;
      }
    }
    snapshot = s.data;
  }
  // Raised after the mutex is released, because a listener may call GetLogData, which takes the
  // same non-recursive lock.
  RaiseNewLog(snapshot);
}

void LLogTrace::StartDebugTrace(bool pathForPersistentDataPath) {
  auto& s = T();
  std::string failure;
  {
    std::lock_guard lk(s.mu);
    if (s.isTrace) return;
    // Set under the lock before any file work, so a second call meanwhile returns at once.
    s.isTrace = true;
    std::string folder = pathForPersistentDataPath ? DeviceUtility::PersistentDataPath() + "/OutLog"
                                                   : DeviceUtility::DataPath() + "/../OutLog";
    std::string path = folder + "/" + DeviceUtility::DeviceName() + "_" + LocalTime("%Y%m%d%H%M%S") + "_log.html";
    if (!yl::Files::MakeDirs(folder)) {
      failure = "cannot create the folder " + folder;
    } else if (!(s.file = std::fopen(path.c_str(), "ab"))) {
      failure = "cannot open " + path;
    } else {
      s.path = path;
      std::string header = "设备名称:" + DeviceUtility::DeviceName() + " </br>\n" + "设备类型:" +
                           DeviceUtility::DeviceModel() + " </br>\n" + "系统名称:" +
                           DeviceUtility::OperatingSystem() + " </br>\n" + "显卡类型:" +
                           DeviceUtility::GraphicsDeviceType() + " </br>\n" + "ASTC:" +
                           (DeviceUtility::SupportsAstc() ? "True" : "False") + " </br>\n";
      std::fwrite(header.data(), 1, header.size(), s.file);
      std::fflush(s.file);
    }
    // Clearing the flag lets a later call try again.
    if (!failure.empty()) s.isTrace = false;
  }
  if (!failure.empty()) {
    // Logging goes on without the trace.
    yl::LogError("LLogTrace: {}; the HTML trace is off", failure);
    return;
  }
  // Registered last, once the file is open and its header written, so entries follow the header.
  int id = yl::Logger::AddListener(
      [](yl::LogType t, const std::string& m, const std::string& st) { OnLogMessage(t, m, st); });
  std::lock_guard lk(s.mu);
  s.engineListener = id;
}

// Does nothing when no trace is running. The listener is removed after the file is closed and the
// lock released; a message arriving in between finds no file and writes nothing.
void LLogTrace::CloseDebugTrace() {
  auto& s = T();
  int id = 0;
  {
    std::lock_guard lk(s.mu);
    if (!s.isTrace) return;
    s.isTrace = false;
    id = s.engineListener;
    s.engineListener = 0;
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
  }
  if (id) yl::Logger::RemoveListener(id);
}

void LLogTrace::ClearLogData() {
  std::lock_guard lk(T().mu);
  T().data = {};
}

bool LLogTrace::IsTrace() {
  std::lock_guard lk(T().mu);
  return T().isTrace;
}

std::string LLogTrace::LogFilePath() {
  std::lock_guard lk(T().mu);
  return T().path;
}

LogData LLogTrace::GetLogData() {
  std::lock_guard lk(T().mu);
  return T().data;
}

int LLogTrace::AddNewLogListener(Listener l) {
  auto& s = T();
  std::lock_guard lk(s.listenersMu);
  // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
  int id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(l));
  return id;
}

void LLogTrace::RemoveNewLogListener(int id) {
  auto& s = T();
  std::lock_guard lk(s.listenersMu);
  std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

bool LLog::EngineLogEnable() { return yl::Logger::Enabled(); }
void LLog::SetEngineLogEnable(bool on) { yl::Logger::SetEnabled(on); }

void LLog::Log(const std::string& message, const yl::Object*) { yl::Logger::Write(yl::LogType::Log, message); }
void LLog::LogWarning(const std::string& message, const yl::Object*) {
  yl::Logger::Write(yl::LogType::Warning, message);
}
void LLog::LogError(const std::string& message, const yl::Object*) {
  yl::Logger::Write(yl::LogType::Error, message);
}
void LLog::Log(const std::string& message, ColorType colorType) {
  yl::Logger::Write(yl::LogType::Log, RichString::Color(message, colorType));
}
void LLog::Log(const std::string& message, ColorType colorType, bool isBold, bool isItalic) {
  std::string s = message;
  if (isBold) s = RichString::Bold(s);
  if (isItalic) s = RichString::Italic(s);
  // Colour is applied last and so encloses the bold and italic forms.
  yl::Logger::Write(yl::LogType::Log, RichString::Color(s, colorType));
}
