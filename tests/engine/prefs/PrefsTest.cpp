/*
 * Exercises the preference store against real files: round trips, lost changes, damaged files and
 * a folder that cannot be written. The store is global to the process and stays open from one test
 * to the next, so tests point it at their own temporary folder with Open. Opening the same folder
 * again drops what is in memory and reads the disk, which is how the tests prove what Save wrote.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/prefs/BadFile.h"

namespace fs = std::filesystem;

namespace {

// Collects error messages, not warnings, for as long as it lives. The listener holds this, so the
// object must stay where it was made until the destructor removes the listener.
struct LogCapture {
  std::mutex mu;
  std::vector<std::string> errors;
  int id;
  LogCapture() {
    yl::Logger::SetQuiet(true);
    id = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      std::lock_guard lk(mu);
      if (t == yl::LogType::Error) errors.push_back(m);
    });
  }
  ~LogCapture() { yl::Logger::RemoveListener(id); }
};

class PrefsTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep parallel runs and different tests out of each other's
    // folder. It is only removed here, not created, so tests begin with no folder.
    dir = fs::temp_directory_path() /
          ("yl_prefs_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file() const { return (dir / yl::Prefs::kFileName).string(); }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sort before comparing.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Callers that never open the store still keep their values: it opens in the persistent folder.
TEST_F(PrefsTest, FirstUseWithoutOpenLandsInThePersistentFolder) {
  // Opening on first use happens only while the store is closed, so this can be checked only
  // before another test has opened it.
  if (yl::Prefs::IsOpen()) GTEST_SKIP() << "an earlier test in this process opened the store";
  fs::create_directories(dir);
  yl::Paths::persistentData = dir.string();
  yl::Prefs::SetInt("kNewPlayer", 1);
  ASSERT_TRUE(yl::Prefs::Save());
  EXPECT_EQ(yl::Prefs::FilePath(), file());
  // Reads the file back, so the value below comes from disk and not from memory.
  yl::Prefs::Open(dir.string());
  EXPECT_EQ(yl::Prefs::GetInt("kNewPlayer"), 1);
}

TEST_F(PrefsTest, ValuesSurviveSaveAndReopenWithTheirTypes) {
  yl::Prefs::Open(dir.string());
  EXPECT_FALSE(yl::Prefs::HasKey("BGMVOLUME"));
  EXPECT_FLOAT_EQ(yl::Prefs::GetFloat("BGMVOLUME", 0.8f), 0.8f);
  yl::Prefs::SetFloat("BGMVOLUME", 0.25f);
  yl::Prefs::SetInt("startpv", 1);
  // Non-ASCII text, quotes and a line break have to survive the escaping in the file.
  yl::Prefs::SetString("Localizationlanguage", "简体中文 \"quoted\"\n");
  yl::Prefs::SetInt("gone", 5);
  yl::Prefs::DeleteKey("gone");
  ASSERT_TRUE(yl::Prefs::Save());

  yl::Prefs::Open(dir.string());
  EXPECT_FLOAT_EQ(yl::Prefs::GetFloat("BGMVOLUME", 1.f), 0.25f);
  EXPECT_EQ(yl::Prefs::GetInt("startpv", 0), 1);
  EXPECT_EQ(yl::Prefs::GetString("Localizationlanguage"), "简体中文 \"quoted\"\n");
  EXPECT_FALSE(yl::Prefs::HasKey("gone"));
  // Reading as another type gives the default; setting another type replaces the value.
  EXPECT_EQ(yl::Prefs::GetInt("BGMVOLUME", -3), -3);
  yl::Prefs::SetString("startpv", "x");
  EXPECT_EQ(yl::Prefs::GetInt("startpv", 7), 7);
  // Only the prefs file is left: no temp files from the atomic write.
  EXPECT_EQ(listing(), std::vector<std::string>{yl::Prefs::kFileName});
}

TEST_F(PrefsTest, UnsavedChangesAreNotWrittenAndReopenDropsThem) {
  yl::Prefs::Open(dir.string());
  yl::Prefs::SetInt("kNewPlayer", 1);
  ASSERT_TRUE(yl::Prefs::Save());
  // Never saved, so the reopen below must bring back 1.
  yl::Prefs::SetInt("kNewPlayer", 2);
  yl::Prefs::Open(dir.string());
  EXPECT_EQ(yl::Prefs::GetInt("kNewPlayer"), 1);
}

TEST_F(PrefsTest, BadFilesAreLoggedMovedAsideAndStartEmpty) {
  // A fixed seed gives the same 300 bytes on each run.
  std::mt19937 rng(3);
  std::string random(300, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  // A damaged file is rejected whole. Several cases hold a key "a", one of them intact before the
  // cut, so finding no "a" shows that nothing was partly loaded. 99999999999 is beyond a 32-bit
  // int, whose largest value is 2147483647.
  const std::pair<const char*, std::string> cases[] = {
      {"zero-length", ""},
      {"truncated", R"({"version":1,"values":{"a":{"i":1},"b":{"s":"te)"},
      {"random bytes", random},
      {"wrong shape", R"([1,2,3])"},
      {"int overflow", R"({"version":1,"values":{"a":{"i":99999999999}}})"},
      {"mixed entry", R"({"version":1,"values":{"a":{"i":1,"s":"x"}}})"},
  };
  for (auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    // The previous case leaves a saved file and a moved copy, which would upset the count of files
    // below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(yl::Files::WriteAtomic(file(), content));
    LogCapture log;
    yl::Prefs::Open(dir.string());
    EXPECT_FALSE(yl::Prefs::HasKey("a"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("unreadable"), std::string::npos) << log.errors[0];
    // The bad file is kept for inspection, and a save writes a fresh good one.
    auto names = listing();
    // Just the moved file: Open does not write a new one, that waits for Save.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(std::string(yl::Prefs::kFileName) + ".corrupt-", 0), 0u) << names[0];
    yl::Prefs::SetInt("a", 4);
    ASSERT_TRUE(yl::Prefs::Save());
    yl::Prefs::Open(dir.string());
    EXPECT_EQ(yl::Prefs::GetInt("a"), 4);
  }
}

TEST_F(PrefsTest, UnwritableFolderReportsFailureAndKeepsValues) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  yl::Prefs::Open(dir.string());
  // Files can be listed and entered but not created. Open must already have made the folder, since
  // permissions() throws on a missing path.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  yl::Prefs::SetInt("a", 1);
  EXPECT_FALSE(yl::Prefs::Save());
  EXPECT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(yl::Prefs::GetInt("a"), 1);
  // Lets the retry succeed, and lets TearDown delete the folder's contents.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_TRUE(yl::Prefs::Save());
}

TEST(MoveAside, KeepsEveryEarlierCopy) {
  fs::path d = fs::temp_directory_path() / ("yl_moveaside_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  std::string p = (d / "x.data").string();
  ASSERT_TRUE(yl::Files::WriteAtomic(p, "first"));
  auto first = yl::MoveAside(p, ".bad");
  ASSERT_TRUE(yl::Files::WriteAtomic(p, "second"));
  // Same path and suffix as before, so the name has to differ or the first copy would be
  // overwritten.
  auto second = yl::MoveAside(p, ".bad");
  EXPECT_NE(first, second);
  EXPECT_FALSE(yl::Files::Exists(p));
  EXPECT_EQ(*yl::Files::ReadText(first), "first");
  EXPECT_EQ(*yl::Files::ReadText(second), "second");
  EXPECT_EQ(yl::MoveAside(p, ".bad"), "");  // nothing left to move
  fs::remove_all(d);
}

}  // namespace
