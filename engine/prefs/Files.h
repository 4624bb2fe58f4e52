#pragma once
// Whole-file helpers for the persistent folder. Paths are UTF-8 strings.
#include <optional>
#include <string>
#include <string_view>

namespace yl {

struct Files {
  // The whole file, or nullopt (with the reason in *error) when it cannot be read.
  static std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr);

  // Replaces `path` so that a reader (or a crash at any moment) sees either the old file or the
  // new one, never a mix: the bytes go to a temporary file in the same folder, are flushed and
  // fsync'ed, then renamed over the old file, and the folder itself is fsync'ed.
  static bool WriteAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

  static bool Exists(const std::string& path);
  // Creates the folder and its parents; true when it exists afterwards.
  static bool MakeDirs(const std::string& path);
  static bool Remove(const std::string& path);
  // Renames a bad file out of the way as "<path><suffix>" and returns the new path (empty on failure).
  static std::string MoveAside(const std::string& path, const std::string& suffix);
  // Local time as yyyyMMddHHmmss, for names of moved-aside files.
  static std::string TimeStamp();
};

}  // namespace yl
