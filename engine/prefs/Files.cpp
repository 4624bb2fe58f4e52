/*
 * Reads and replaces whole files, and wraps a few folder operations so that they report failure by
 * return value and not by exception. ReadAll and WriteAtomic can also hand back a reason through
 * an optional string, which may be null.
 */
#include "engine/prefs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace yl {
namespace fs = std::filesystem;

namespace {
// Call it straight after the failing call: a later close or unlink may overwrite errno, which is
// why the text is built before those.
std::string Errno(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}
void SetErr(std::string* e, std::string msg) {
  if (e) *e = std::move(msg);
}
}  // namespace

std::optional<std::string> Files::ReadAll(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetErr(error, Errno("cannot open", path));
    return std::nullopt;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SetErr(error, "read error in " + path);
    return std::nullopt;
  }
  return data;
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  static std::atomic<unsigned> counter{0};
  fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // Process id and counter keep concurrent writers apart: "saves/a.json" in process 42 first goes
  // through "saves/.a.json.tmp-42-0". Using the same folder keeps the rename on one file system.
  std::string tmp = (dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter++)))
                        .string();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetErr(error, Errno("cannot create", tmp));
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take only part: with 10 bytes left and 6 taken, p moves on by 6 and 4 remain.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetErr(error, Errno("cannot write", tmp));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Must come before the rename, or a crash could leave the final name pointing at data not yet on
  // disk.
  if (::fsync(fd) != 0) {
    SetErr(error, Errno("cannot fsync", tmp));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    SetErr(error, Errno("cannot rename over", path));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Checked separately, since create_directories returns false for a folder that was already
  // there.
  return fs::is_directory(path, ec);
}

// Also false when there was nothing to remove.
bool Files::Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

std::string Files::MoveAside(const std::string& path, const std::string& suffix) {
  std::string to = path + suffix;
  // Never overwrite an earlier moved-aside copy.
  for (int i = 1; Exists(to); ++i) to = path + suffix + "-" + std::to_string(i);
  std::error_code ec;
  fs::rename(path, to, ec);
  return ec ? std::string() : to;
}

std::string Files::TimeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return buf;
}

}  // namespace yl
