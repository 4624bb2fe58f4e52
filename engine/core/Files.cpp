/*
 * Reads whole files into memory and replaces them whole on disk through POSIX calls. Both readers
 * and the readability check go through one opening step, which turns away anything but a regular
 * file within the size limit. Writing fills a uniquely named temporary beside the target, renames
 * it into place and then clears out leftovers of processes that have ended. Failures come back as
 * return values, with a message where the caller gives a place for one.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace yl::Files {

namespace fs = std::filesystem;

namespace {

std::string Reason(const std::string& path, const std::string& why) { return path + ": " + why; }

// Opens without blocking (a FIFO with no writer would otherwise hang us) and accepts only a
// regular file. Returns the descriptor and its size, or -1 with the reason.
int OpenRegular(const std::string& path, size_t maxBytes, size_t* size, std::string* error) {
  // Returns -1 so that each failed check can store its reason and leave in one statement.
  auto fail = [&](const std::string& why) {
    if (error) *error = Reason(path, why);
    return -1;
  };
  if (path.empty()) return fail("no file name");
  // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal, and
  // O_CLOEXEC keeps the descriptor out of programs started with exec.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st{};
  // Looks at the open descriptor, not the path, so the file checked is the one that gets read even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so it is saved first.
    int e = errno;
    ::close(fd);
    return fail(std::strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
  }
  if (uint64_t(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("file of " + std::to_string(st.st_size) + " bytes is larger than the limit of " +
                std::to_string(maxBytes));
  }
  // Regular files never block; clear the flag so reads behave normally.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  *size = size_t(st.st_size);
  return fd;
}

}  // namespace

bool IsReadableFile(const std::string& path, std::string* error, size_t maxBytes) {
  size_t size = 0;
  int fd = OpenRegular(path, maxBytes, &size, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The size from the open step only reserves memory. The loop reads until end of file, so a file
// that reports 0 bytes yet has content, as many under /proc do, still comes back whole.
std::optional<std::string> ReadText(const std::string& path, std::string* error, size_t maxBytes) {
  size_t size = 0;
  int fd = OpenRegular(path, maxBytes, &size, error);
  if (fd < 0) return std::nullopt;
  std::string s;
  s.reserve(size);
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      if (error) *error = Reason(path, std::strerror(e));
      return std::nullopt;
    }
    if (r == 0) break;
    // The file may grow while we read it; the limit holds all the same.
    if (s.size() + size_t(r) > maxBytes) {
      ::close(fd);
      if (error) *error = Reason(path, "file is larger than the limit of " + std::to_string(maxBytes));
      return std::nullopt;
    }
    s.append(buf, size_t(r));
  }
  ::close(fd);
  return s;
}

// A std::string holds zero bytes like any others, so binary data passes through ReadText
// unchanged. Both copies exist at once while the vector is built.
std::optional<std::vector<unsigned char>> ReadBytes(const std::string& path, std::string* error, size_t maxBytes) {
  auto s = ReadText(path, error, maxBytes);
  if (!s) return std::nullopt;
  return std::vector<unsigned char>(s->begin(), s->end());
}

bool WriteAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  fs::path p(path);
  std::error_code ec;
  // A failure here is not reported by itself; the open below then fails and gives the reason.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  static thread_local std::mt19937 rng(std::random_device{}());
  // The pid keeps processes apart and the random number keeps writes within one process apart. The
  // file sits in the target's directory because rename cannot cross filesystems.
  std::string tmp = path + kTempMarker + std::to_string(::getpid()) + "_" + std::to_string(rng());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open");
  const char* b = static_cast<const char*>(data);
  size_t left = size;
  // write may take fewer bytes than asked, so the loop advances by what was taken. With size 0 it
  // does not run and the target becomes an empty file.
  while (left > 0) {
    ssize_t w = ::write(fd, b, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("write");
    }
    b += w;
    left -= size_t(w);
  }
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on incomplete data.
  if (::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("fsync");
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail("rename");
  }
  SweepTemporaries(path);
  // Make the rename itself durable.
  std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// For target "save.json", the name "save.json.tmp123_42" matches with pid 123, while
// "save.json.tmp123" and "save.json.tmp123_4x" do not. *pid is written only on a match.
bool IsTemporaryOf(const std::string& name, const std::string& target, long* pid) {
  std::string prefix = target + kTempMarker;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  // Exactly "<target>.tmp<pid>_<number>": a user file that only starts like one is not ours.
  size_t i = prefix.size(), digits = 0;
  long value = 0;
  // The ten-digit cap bounds the value; a longer run of digits stops here on a digit instead of
  // '_' and is rejected below.
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && digits < 10; ++i, ++digits)
    value = value * 10 + (name[i] - '0');
  if (digits == 0 || i >= name.size() || name[i] != '_') return false;
  size_t rest = ++i;
  for (; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  if (i == rest) return false;
  if (pid) *pid = value;
  return true;
}

void SweepTemporaries(const std::string& path) {
  fs::path p(path);
  std::string target = p.filename().string();
  fs::path dirp = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dirp, ec)) {
    long pid = 0;
    if (!IsTemporaryOf(entry.path().filename().string(), target, &pid)) continue;
    // Signal 0 only tests for the process, and ESRCH alone means it is gone; EPERM means it exists
    // under another user. Our own pid is skipped because another thread may still be writing its
    // temporary.
    if (pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH &&
        entry.is_regular_file(ec))
      fs::remove(entry.path(), ec);
  }
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}
bool MakeDirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories returns false when the folder already exists, so the answer comes from
  // looking at the result.
  return fs::is_directory(path, ec);
}
bool Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}
bool Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

}  // namespace yl::Files
