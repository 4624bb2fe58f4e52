/*
 * Puts a file aside under a free name next to it, by rename or by copy, and formats the local time
 * as digits.
 */
#include "engine/prefs/BadFile.h"

#include <ctime>
#include <filesystem>

#include "engine/core/Files.h"

namespace yl {

namespace {
std::string FreeName(const std::string& path, const std::string& suffix) {
  std::string to = path + suffix;
  // For path "a" and suffix ".bad", with "a.bad" and "a.bad-1" taken, this ends at "a.bad-2".
  for (int i = 1; Files::Exists(to); ++i) to = path + suffix + "-" + std::to_string(i);
  return to;
}
}  // namespace

std::string MoveAside(const std::string& path, const std::string& suffix) {
  std::string to = FreeName(path, suffix);
  return Files::Rename(path, to) ? to : std::string();
}

std::string CopyAside(const std::string& path, const std::string& suffix) {
  auto bytes = Files::ReadText(path);
  // An unreadable source stops here, before a copy is created.
  if (!bytes) return {};
  std::string to = FreeName(path, suffix);
  return Files::WriteAtomic(to, *bytes) ? to : std::string();
}

std::string LocalTimeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

}  // namespace yl
