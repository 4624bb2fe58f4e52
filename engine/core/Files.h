#pragma once
// Whole-file helpers. WriteAtomic puts the bytes in a temporary file beside the target, flushes
// and fsyncs it, then renames it over the target: a crash leaves the old file or the new one.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace yl::Files {

// Largest file the game reads whole; anything bigger is damage or a trick.
inline constexpr size_t kMaxReadBytes = size_t(256) << 20;

// Whole-file reads of regular files only. They never throw and never block: a missing file, a
// folder, a device, a FIFO, a file over maxBytes or a read error gives nullopt, and *error
// (when given) says which, starting with the path.
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr,
                                    size_t maxBytes = kMaxReadBytes);
std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path, std::string* error = nullptr,
                                                    size_t maxBytes = kMaxReadBytes);
// The same checks without reading, for files a library opens by name.
bool IsReadableFile(const std::string& path, std::string* error = nullptr, size_t maxBytes = kMaxReadBytes);
bool WriteAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
inline bool WriteAtomic(const std::string& path, const std::string& s, std::string* error = nullptr) {
  return WriteAtomic(path, s.data(), s.size(), error);
}
// Temporary files are "<target>.tmp<pid>_<n>"; names handed in from outside (user ids) must not
// hold the marker.
inline constexpr const char* kTempMarker = ".tmp";
bool IsTemporaryOf(const std::string& name, const std::string& target, long* pid = nullptr);
// Removes the temporaries of `path` whose writer is gone (WriteAtomic does it after each write;
// call it at start for files that are read before they are written).
void SweepTemporaries(const std::string& path);
bool Exists(const std::string& path);
bool MakeDirs(const std::string& path);
bool Remove(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
std::string Join(const std::string& a, const std::string& b);

}  // namespace yl::Files
