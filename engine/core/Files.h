#pragma once
// Whole-file helpers. WriteAtomic puts the bytes in a temporary file beside the target, flushes
// and fsyncs it, then renames it over the target: a crash leaves the old file or the new one.
#include <optional>
#include <string>
#include <vector>

namespace yl::Files {

std::optional<std::string> ReadText(const std::string& path);
std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path);
bool WriteAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
inline bool WriteAtomic(const std::string& path, const std::string& s, std::string* error = nullptr) {
  return WriteAtomic(path, s.data(), s.size(), error);
}
bool Exists(const std::string& path);
bool MakeDirs(const std::string& path);
bool Remove(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
std::string Join(const std::string& a, const std::string& b);

}  // namespace yl::Files
