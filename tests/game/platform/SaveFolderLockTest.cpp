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
  // And a run killed while holding the lock. It says so through a pipe: probing for the lock
  // from here could take it just as the child tries, and the child would give up.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    SaveFolderLock held;
    std::string e;
    char ok = held.Acquire(dir.string(), e) ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1 || !ok) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 1);
  std::string error;
  SaveFolderLock probe;
  EXPECT_FALSE(probe.Acquire(dir.string(), error));
  EXPECT_NE(error.find("process " + std::to_string(child)), std::string::npos) << error;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);

  SaveFolderLock next;
  EXPECT_TRUE(next.Acquire(dir.string(), error)) << error;
}
