/*
 * Writes engine log messages to an HTML file and checks the exact text, the counters, the
 * listeners and the behaviour under many threads. A trace is opened with StartDebugTrace, fed
 * directly or through the engine logger, and read back only after CloseDebugTrace. Its state is
 * static, so the fixture clears the counters before each test and closes the trace after it. The
 * counters cover logs, errors and exceptions, and they survive closing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "game/core/LLog.h"
#include "tests/game/core/LogCapture.h"

namespace fs = std::filesystem;

namespace {

class TraceTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    // The process id keeps runs that happen at the same time out of each other's folder.
    root = fs::temp_directory_path() / ("yl_trace_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Data");
    yl::Paths::dataPath = (root / "Data").string();
    yl::Paths::persistentData = (root / "persist").string();
    yl::Logger::SetQuiet(true);
    LLogTrace::ClearLogData();
  }
  void TearDown() override {
    // Closes the file before its folder is deleted; this also covers a test that stopped early
    // with the trace still open.
    LLogTrace::CloseDebugTrace();
    fs::remove_all(root);
  }
  static std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> out;
    // directory_iterator throws on a missing folder, so that case returns an empty list instead.
    if (fs::exists(dir))
      for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
  }
};

TEST_F(TraceTest, EntryTextIsExact) {
  std::string rule(174, '-');
  // Line breaks in the message become a tag plus a newline, while the stack text goes in as given
  // and so already carries its own tags here.
  EXPECT_EQ(LLogTrace::AddStr("2024/01/02-03:04:05", yl::LogType::Error, "a\nb\nc", "f1</br>\n"),
            "<p>\nTime: 2024/01/02-03:04:05</br>\n"
            "<font color=#FF0000>LogType: Error</font>\n</br>\n"
            "<font color=#FF0000>LogMsg: a</br>\nb</br>\nc</font>\n</br>\n"
            "<font color=#FF0000>StackTrace:</br>\n f1</br>\n</font>\n</p>\n" +
                rule + "</br>");
  // Assert has no colour.
  EXPECT_NE(LLogTrace::AddStr("t", yl::LogType::Assert, "m", "").find("<font color=>LogType: Assert</font>"),
            std::string::npos);
}

TEST_F(TraceTest, FileBesideDataFolderWithHeaderAndEntries) {
  LLogTrace::StartDebugTrace(false);
  ASSERT_TRUE(LLogTrace::IsTrace());
  std::string path = LLogTrace::LogFilePath();
  LLogTrace::StartDebugTrace(false);  // ignored while running
  EXPECT_EQ(LLogTrace::LogFilePath(), path);
  auto files = Files(root / "OutLog");
  ASSERT_EQ(files.size(), 1u);
  // Canonical paths make two spellings of the same file compare equal.
  EXPECT_EQ(fs::canonical(files[0]), fs::canonical(path));
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(".+_[0-9]{14}_log\\.html")))
      << files[0];

  std::vector<LogData> events;
  int id = LLogTrace::AddNewLogListener([&](const LogData& d) { events.push_back(d); });
  LLogTrace::OnLogMessage(yl::LogType::Log, "one\ntwo", "at A\nat B");
  LLogTrace::OnLogMessage(yl::LogType::Warning, "not written", "");
  LLogTrace::OnLogMessage(yl::LogType::Error, "e", "");
  LLogTrace::OnLogMessage(yl::LogType::Error, "e", "");
  LLogTrace::OnLogMessage(yl::LogType::Exception, "x", "");
  LLogTrace::OnLogMessage(yl::LogType::Assert, "a", "");
  LLogTrace::RemoveNewLogListener(id);
  // Six messages, six events: listeners hear about warnings and asserts too, although these change
  // no counter.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[1], (LogData{1, 0, 0}));  // the warning raises the event with unchanged counters
  // The order is logs, errors, exceptions: one log, two errors and one exception. The last message
  // was an assert, which is written to the file but not counted.
  EXPECT_EQ(events.back(), (LogData{1, 2, 1}));
  LLogTrace::CloseDebugTrace();
  EXPECT_FALSE(LLogTrace::IsTrace());
  EXPECT_EQ(LLogTrace::GetLogData(), (LogData{1, 2, 1}));  // closing keeps the counters

  std::string text = *yl::Files::ReadText(path);
  // Searching backwards from position 0 can only match at the very start, so this tests how the
  // file begins.
  EXPECT_EQ(text.rfind("设备名称:", 0), 0u);
  EXPECT_NE(text.find(" </br>\nASTC:False </br>\n<p>\n"), std::string::npos);
  EXPECT_NE(text.find("LogMsg: one</br>\ntwo</font>"), std::string::npos);
  EXPECT_NE(text.find("StackTrace:</br>\n at A</br>\nat B</br>\n</font>"), std::string::npos);
  EXPECT_EQ(text.find("not written"), std::string::npos);
  EXPECT_NE(text.find("LogType: Assert"), std::string::npos);
  LLogTrace::ClearLogData();
  EXPECT_EQ(LLogTrace::GetLogData(), (LogData{}));
}

TEST_F(TraceTest, ConcurrentLoggingNeverInterleavesAndCountsExactly) {
  LLogTrace::StartDebugTrace(true);  // under the persistent folder this time
  ASSERT_TRUE(LLogTrace::IsTrace());
  ASSERT_EQ(Files(root / "persist" / "OutLog").size(), 1u);
  constexpr int kThreads = 8, kEach = 300;
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // The message has two lines, so that output from another thread slipping in between them
        // would break the entry.
        std::string msg = "thread " + std::to_string(t) + " line " + std::to_string(i) + "\nsecond line";
        // Each thread sends every type 300 / 4 = 75 times; the warnings are there to be left out
        // of the file.
        switch (i % 4) {
          case 0: yl::Logger::Write(yl::LogType::Log, msg); break;
          case 1: yl::Logger::Write(yl::LogType::Error, msg); break;
          case 2: yl::Logger::Write(yl::LogType::Exception, msg); break;
          case 3: yl::Logger::Write(yl::LogType::Warning, msg); break;
        }
      }
    });
  // All writers must have finished before the trace closes, or late messages would be missing from
  // the counts.
  for (auto& t : ts) t.join();
  std::string path = LLogTrace::LogFilePath();
  LLogTrace::CloseDebugTrace();
  yl::Logger::Write(yl::LogType::Log, "after close");

  // 8 * 300 / 4 = 600 messages of each type.
  constexpr int kPerType = kThreads * kEach / 4;
  EXPECT_EQ(LLogTrace::GetLogData(), (LogData{kPerType, kPerType, kPerType}));

  std::string text = *yl::Files::ReadText(path);
  std::string rule = std::string(174, '-') + "</br>";
  // The back-reference demands the same colour in all three parts of an entry, so pieces of a
  // black and a red entry cannot pass as one.
  std::regex entry(
      "<p>\nTime: [0-9]{4}/[0-9]{2}/[0-9]{2}-[0-9]{2}:[0-9]{2}:[0-9]{2}</br>\n"
      "<font color=(#000000|#FF0000)>LogType: (Log|Error|Exception)</font>\n</br>\n"
      "<font color=\\1>LogMsg: thread [0-9] line [0-9]+</br>\nsecond line</font>\n</br>\n"
      "<font color=\\1>StackTrace:</br>\n </br>\n</font>\n</p>\n");
  // Skips the header, which has no separator of its own.
  std::size_t start = text.find("<p>\n");
  ASSERT_NE(start, std::string::npos);
  int entries = 0;
  std::set<std::string> seen;
  // Each pass takes the text up to the next separator and goes on right behind it. The loop ends
  // only if the last separator closes the file, so stray text after it fails the test.
  while (start < text.size()) {
    std::size_t end = text.find(rule, start);
    ASSERT_NE(end, std::string::npos);
    std::string one = text.substr(start, end - start);
    ASSERT_TRUE(std::regex_match(one, entry)) << "entry " << entries << ":\n" << one;
    // The time and type are cut off, which leaves the thread and line number to tell the messages
    // apart.
    seen.insert(one.substr(one.find("LogMsg")));
    ++entries;
    start = end + rule.size();
  }
  // Three of the four types are written, so 3 * 600 = 1800 entries.
  EXPECT_EQ(entries, 3 * kPerType);
  EXPECT_EQ(seen.size(), std::size_t(3 * kPerType));  // every message exactly once
  EXPECT_EQ(text.find("after close"), std::string::npos);
}

TEST_F(TraceTest, UncreatableFolderLogsAndLoggingGoesOn) {
  // A file where the folder should be.
  ASSERT_TRUE(yl::Files::WriteAtomic((root / "OutLog").string(), "x"));
  LogCapture log;
  LLogTrace::StartDebugTrace(false);
  EXPECT_FALSE(LLogTrace::IsTrace());
  auto errs = log.Of(yl::LogType::Error);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("OutLog"), std::string::npos);
  // With no trace running, an ordinary message must still reach the other log listeners.
  LLog::Log("still logging");
  EXPECT_TRUE(log.Has(yl::LogType::Log, "still logging"));
}

}  // namespace
