#pragma once
// The game's logging front over the engine log, and the HTML trace that copies log messages into
// a file a tester can open in a browser.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "game/core/RichString.h"

namespace yl {
class Object;
}

struct LogData {
  std::int32_t log = 0;
  std::int32_t error = 0;
  std::int32_t exception = 0;
  bool operator==(const LogData&) const = default;
};

class LLogTrace {
 public:
  using Listener = std::function<void(const LogData&)>;

  // Folder: PersistentDataPath + "/OutLog" when pathForPersistentDataPath, else DataPath + "/../OutLog".
  // A folder or file that cannot be created is logged and the trace stays off.
  static void StartDebugTrace(bool pathForPersistentDataPath);
  static void CloseDebugTrace();
  static void ClearLogData();
  static bool IsTrace();
  static std::string LogFilePath();
  static LogData GetLogData();

  // OnNewLogEvent: called on the thread that logged, after the entry is written (warnings too).
  static int AddNewLogListener(Listener l);
  static void RemoveNewLogListener(int id);

  // One entry of the file, exactly as written.
  static std::string AddStr(const std::string& time, yl::LogType type, const std::string& logstr,
                            const std::string& stackTrace);
  // Handles one engine log message; public so tests can feed the stack trace directly.
  static void OnLogMessage(yl::LogType type, const std::string& message, const std::string& stackTrace);
};

class LLog {
 public:
  static bool EngineLogEnable();
  static void SetEngineLogEnable(bool on);

  static void Log(const std::string& message, const yl::Object* obj = nullptr);
  static void LogWarning(const std::string& message, const yl::Object* obj = nullptr);
  static void LogError(const std::string& message, const yl::Object* obj = nullptr);
  static void Log(const std::string& message, ColorType colorType);
  static void Log(const std::string& message, ColorType colorType, bool isBold, bool isItalic);

  static bool IsDebugTrace() { return LLogTrace::IsTrace(); }
  static std::string LogFilePath() { return LLogTrace::LogFilePath(); }
  static void StartDebugTrace(bool pathForPersistentDataPath) { LLogTrace::StartDebugTrace(pathForPersistentDataPath); }
  static void CloseDebugTrace() { LLogTrace::CloseDebugTrace(); }
};
