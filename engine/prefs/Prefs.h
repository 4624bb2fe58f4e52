#pragma once
// Small per-device key-value preferences (int, float, string) kept in one file of the persistent
// folder. Set* changes memory only; Save() writes the file atomically (yl::Files::WriteAtomic).
// Without Open(folder) the store opens in the engine's persistent folder (yl::Paths) on first use.
//
// A key holds one value of one type; setting it with another type replaces it, and reading it as
// another type gives the default. A file that cannot be parsed is logged, moved aside as
// "<file>.corrupt-<time>" and the store starts empty. All functions are thread-safe.
#include <string>

namespace yl {

class Prefs {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Loads <folder>/prefs.json (creating the folder). Reopening discards unsaved changes.
  static void Open(const std::string& folder);
  static const std::string& FilePath();
  static bool IsOpen();

  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.f);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the file if anything changed since the last load or save; false when writing failed
  // (logged).
  static bool Save();

  // Replaces the store by the parsed text; false (store emptied) when it is not a valid prefs text.
  // Exposed for the fuzzer; Open uses it.
  static bool LoadFromText(const std::string& text, std::string* error = nullptr);
};

}  // namespace yl
