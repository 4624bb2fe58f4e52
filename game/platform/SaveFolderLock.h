#pragma once
// One running game per save folder: a lock file in the folder, held for the whole run. The lock is
// the operating system's (released when the process ends however it ends), so a run that was
// killed leaves nothing that blocks the next one; the file only says who held it last.
#include <string>

class SaveFolderLock {
 public:
  SaveFolderLock() = default;
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;
  ~SaveFolderLock() { Release(); }

  static constexpr const char* kFileName = "yenlo.lock";

  // Takes the folder (made if missing). False with `error` saying why, and which process holds
  // it when another run does.
  bool Acquire(const std::string& folder, std::string& error);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
