/*
 * Holds the preferences in one process-wide map and moves them to and from a JSON file. Open fills
 * the map through LoadFromText and Parse, the typed getters and setters go through the Get and Set
 * templates, and Save writes a Serialise snapshot. Setters only change the map and mark it dirty;
 * Save clears the mark. An unreadable file that cannot be moved aside blocks saving until the next
 * Open.
 */
#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/prefs/BadFile.h"

namespace yl {
namespace {

using Value = std::variant<int, float, std::string>;

// mu guards the map and its flags; opened is atomic because it is tested without the lock.
struct Store {
  std::mutex mu;
  std::atomic<bool> opened{false};
  std::string folder, path;
  std::map<std::string, Value> values;
  bool dirty = false;
  bool keepOff = false;  // the file on disk could not be read nor moved aside
};
Store& S() {
  static Store s;
  return s;
}

// Without an explicit Open the store lives in the engine's persistent folder, opened on first use.
void EnsureOpen() {
  if (!S().opened.load()) Prefs::Open(Paths::persistentData);
}

// File layout: {"version":1,"values":{"key":{"i":3}|{"f":0.5}|{"s":"text"}}}
std::string Serialise(const std::map<std::string, Value>& values) {
  // Starts as an object and not null, so an empty store still writes a "values" object that Parse
  // accepts.
  nlohmann::json vals = nlohmann::json::object();
  for (auto& [k, v] : values) {
    if (auto* i = std::get_if<int>(&v)) vals[k] = {{"i", *i}};
    else if (auto* f = std::get_if<float>(&v)) vals[k] = {{"f", *f}};
    else vals[k] = {{"s", std::get<std::string>(v)}};
  }
  nlohmann::json root = {{"version", 1}, {"values", vals}};
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw.
  return root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Stops at the first bad entry, with out possibly half filled, so the caller has to drop it on
// failure.
bool Parse(const std::string& text, std::map<std::string, Value>& out, std::string& err) {
  out.clear();
  auto root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) return err = "not valid JSON", false;
  if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
    return err = "no \"values\" object", false;
  for (auto& [k, v] : root["values"].items()) {
    if (!v.is_object() || v.size() != 1) return err = "bad entry for key \"" + k + "\"", false;
    if (v.contains("i") && v["i"].is_number_integer()) {
      // Read in 64 bits so the range is checked before narrowing: 3000000000 is refused and not
      // wrapped.
      auto n = v["i"].get<std::int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) return err = "int out of range for key \"" + k + "\"", false;
      out[k] = static_cast<int>(n);
    } else if (v.contains("f") && v["f"].is_number()) {
      out[k] = v["f"].get<float>();
    } else if (v.contains("s") && v["s"].is_string()) {
      out[k] = v["s"].get<std::string>();
    } else {
      return err = "bad entry for key \"" + k + "\"", false;
    }
  }
  return true;
}

template <typename T> T Get(const std::string& key, T def) {
  // Must run before the lock: Open takes the same mutex, which is not recursive.
  EnsureOpen();
  auto& s = S();
  std::lock_guard lk(s.mu);
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

template <typename T> void Set(const std::string& key, T value) {
  EnsureOpen();
  auto& s = S();
  std::lock_guard lk(s.mu);
  auto it = s.values.find(key);
  // Comparing variants compares the type too, so float 1 over int 1 counts as a change, while an
  // equal value of the same type does not mark the store dirty.
  if (it != s.values.end() && it->second == Value(value)) return;
  s.values[key] = std::move(value);
  s.dirty = true;
}

}  // namespace

bool Prefs::LoadFromText(const std::string& text, std::string* error) {
  std::map<std::string, Value> parsed;
  std::string err;
  bool ok = Parse(text, parsed, err);
  auto& s = S();
  std::lock_guard lk(s.mu);
  // Parsing ran on a local map, so other threads wait only for this swap.
  s.values = ok ? std::move(parsed) : std::map<std::string, Value>{};
  s.dirty = false;
  if (!ok && error) *error = err;
  return ok;
}

void Prefs::Open(const std::string& folder) {
  auto& s = S();
  std::string path = folder + "/" + kFileName;
  {
    // Released at the end of this block, since LoadFromText below locks again.
    std::lock_guard lk(s.mu);
    s.folder = folder;
    s.path = path;
    s.values.clear();
    s.dirty = false;
    s.keepOff = false;
    s.opened = true;
  }
  if (!Files::MakeDirs(folder)) LogError("Prefs: cannot create folder {}", folder);
  Files::SweepTemporaries(path);
  // A missing file is a normal first start: the store stays empty, and Save creates the file
  // later.
  if (!Files::Exists(path)) return;
  std::string err;
  auto text = Files::ReadText(path, &err);
  if (text && LoadFromText(*text, &err)) return;
  // Whatever is there was not read: keep it aside like a damaged save, and if it cannot be moved,
  // never write over it.
  std::string aside = MoveAside(path, ".corrupt-" + LocalTimeStamp());
  LogError("Prefs: {} is unreadable ({}), moved aside to {} - starting with empty preferences", path, err,
           aside.empty() ? std::string("(move failed)") : aside);
  if (aside.empty()) {
    std::lock_guard lk(s.mu);
    s.keepOff = true;
    LogError("Prefs: {} is left as it is; preferences will not be saved this session", path);
  }
}

bool Prefs::IsOpen() { return S().opened.load(); }

const std::string& Prefs::FilePath() {
  EnsureOpen();
  return S().path;
}

void Prefs::SetInt(const std::string& key, int value) { Set<int>(key, value); }
int Prefs::GetInt(const std::string& key, int def) { return Get<int>(key, def); }
void Prefs::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity; keep the file readable.
  if (!std::isfinite(value)) {
    LogError("Prefs: refusing non-finite float for key {}", key);
    return;
  }
  Set<float>(key, value);
}
float Prefs::GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set<std::string>(key, value); }
std::string Prefs::GetString(const std::string& key, const std::string& def) { return Get<std::string>(key, def); }

bool Prefs::HasKey(const std::string& key) {
  EnsureOpen();
  auto& s = S();
  std::lock_guard lk(s.mu);
  return s.values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
  EnsureOpen();
  auto& s = S();
  std::lock_guard lk(s.mu);
  if (s.values.erase(key)) s.dirty = true;
}

void Prefs::DeleteAll() {
  EnsureOpen();
  auto& s = S();
  std::lock_guard lk(s.mu);
  // Tested before the clear, so emptying an empty store does not mark it dirty.
  if (!s.values.empty()) s.dirty = true;
  s.values.clear();
}

bool Prefs::Save() {
  EnsureOpen();
  auto& s = S();
  std::string path, text;
  {
    std::lock_guard lk(s.mu);
    if (s.keepOff) return false;
    // A clean store is still written when its file has gone missing.
    if (!s.dirty && Files::Exists(s.path)) return true;
    path = s.path;
    text = Serialise(s.values);
    // Cleared under the same lock as the snapshot: a Set that lands during the write marks the
    // store again and is picked up by the next Save.
    s.dirty = false;
  }
  std::string err;
  // The disk work runs unlocked so getters need not wait for it; on failure dirty goes back on and
  // the next Save tries again.
  if (!Files::WriteAtomic(path, text, &err)) {
    LogError("Prefs: cannot save preferences: {}", err);
    std::lock_guard lk(s.mu);
    s.dirty = true;
    return false;
  }
  return true;
}

}  // namespace yl
