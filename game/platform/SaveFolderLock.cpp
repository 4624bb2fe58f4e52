/*
 * Guards a save folder with a flock on a file inside it, and stores the holder's process id there
 * for the message a second run shows. On Windows Acquire takes no lock and returns true.
 */
#include "game/platform/SaveFolderLock.h"

#include <filesystem>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

bool SaveFolderLock::Acquire(const std::string& folder, std::string& error) {
  // Drops a lock this object already holds; a second open of the same file would otherwise
  // conflict with it.
  Release();
#ifdef _WIN32
  (void)folder;
  (void)error;
  return true;
#else
  std::error_code ec;
  // A failure here is not checked, as it shows up when the open below fails.
  std::filesystem::create_directories(folder, ec);
  std::string path = (std::filesystem::path(folder) / kFileName).string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the lock file " + path;
    return false;
  }
  // Non-blocking, so a second run is told at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid = n > 0 ? std::string(buf, size_t(n)) : std::string();
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    ::close(fd);
    error = "another Yenlo is already running with the save folder " + folder +
            (pid.empty() ? std::string() : " (process " + pid + ")") +
            "; close it first, or pass another --save-dir";
    return false;
  }
  std::string me = std::to_string(::getpid()) + "\n";
  // Written only once the lock is held, so a refused run cannot erase the holder's id. A failed
  // write is ignored, because the lock itself does the guarding.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, me.data(), me.size(), 0);
  fd_ = fd;
  return true;
#endif
}

void SaveFolderLock::Release() {
#ifndef _WIN32
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
#endif
  fd_ = -1;
}
