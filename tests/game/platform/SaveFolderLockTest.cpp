#include "game/platform/SaveFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class SaveFolderLockTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/yl_lock_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SaveFolderLockTest, ASecondRunOnTheFolderIsRefusedWithWhoHoldsItUntilTheFirstLetsGo) {
  SaveFolderLock first, second;
  std::string error;
  ASSERT_TRUE(first.Acquire(dir.string(), error)) << error;
  EXPECT_FALSE(second.Acquire(dir.string(), error));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
  EXPECT_FALSE(second.Held());

  // Another folder is free.
  SaveFolderLock elsewhere;
  EXPECT_TRUE(elsewhere.Acquire((dir / "other").string(), error)) << error;

  first.Release();
  EXPECT_TRUE(second.Acquire(dir.string(), error)) << error;
}

TEST_F(SaveFolderLockTest, ALockLeftByAKilledRunDoesNotBlock) {
  // A lock file from an earlier run that never cleaned up.
  std::ofstream(dir / SaveFolderLock::kFileName) << "99999\n";
  // And a run killed while holding the lock.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SaveFolderLock held;
    std::string e;
    if (!held.Acquire(dir.string(), e)) _exit(1);
    pause();
    _exit(0);
  }
  // Wait until the child holds it, then kill it.
  std::string error;
  for (int i = 0; i < 200; ++i) {
    SaveFolderLock probe;
    if (!probe.Acquire(dir.string(), error)) break;
    probe.Release();
    usleep(10000);
  }
  EXPECT_NE(error.find("process " + std::to_string(child)), std::string::npos) << error;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  SaveFolderLock next;
  EXPECT_TRUE(next.Acquire(dir.string(), error)) << error;
}
