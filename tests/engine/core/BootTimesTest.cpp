#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BootTimes.h"
#include "engine/core/Engine.h"

namespace bt = yl::BootTimes;

namespace {
std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const auto& s : bt::Steps()) out.push_back(s.name);
  return out;
}
}  // namespace

// Steps are stamped only between Start and Finish, in order, each timed from the one before; the
// table is the one the boot bench reads.
TEST(BootTimesTest, StepsBetweenStartAndFinishAreStampedInOrderAndTabled) {
  bt::Start();
  bt::Mark("flags");
  bt::Mark("RenderSystem");
  bt::Finish("游戏初始化完毕");
  bt::Mark("frame 2");      // after the boot: not part of it
  bt::Finish("again");      // only the first finish counts
  EXPECT_TRUE(bt::Finished());
  ASSERT_EQ(Names(), (std::vector<std::string>{"flags", "RenderSystem", "游戏初始化完毕"}));
  double sum = 0, last = 0;
  for (const auto& s : bt::Steps()) {
    EXPECT_GE(s.tookMs, 0);
    EXPECT_GE(s.atMs, last);
    sum += s.tookMs;
    last = s.atMs;
  }
  EXPECT_NEAR(sum, bt::Steps().back().atMs, 1e-6);
  std::string table = bt::Table();
  double at = 0, took = 0;
  int used = 0;
  std::string lastLine = table.substr(table.rfind('\n', table.size() - 2) + 1);
  ASSERT_EQ(std::sscanf(lastLine.c_str(), "boot-times: %lf ms +%lf ms %n", &at, &took, &used), 2);
  EXPECT_EQ(lastLine.substr(size_t(used)), "游戏初始化完毕\n");
}

// A run whose first scene is not the boot never finishes: its per-frame stamps stop at a bound,
// and the finish is still recorded if it comes.
TEST(BootTimesTest, ARunThatNeverBootsKeepsABoundedListButStillFinishes) {
  bt::Start();
  for (int i = 0; i < 10000; ++i) bt::Mark("frame " + std::to_string(i));
  size_t kept = bt::Steps().size();
  EXPECT_LT(kept, 10000u);
  EXPECT_GT(kept, 100u);
  bt::Finish("late");
  EXPECT_EQ(bt::Steps().back().name, "late");
}

TEST(BootTimesTest, TheFlagIsAnEngineOption) {
  const char* argv[] = {"yenlo", "--boot-times", "--headless"};
  yl::EngineOptions o;
  std::string error;
  ASSERT_TRUE(o.Parse(3, const_cast<char**>(argv), error)) << error;
  EXPECT_TRUE(o.bootTimes);
  EXPECT_TRUE(o.extra.empty());
  EXPECT_NE(yl::EngineOptions::Usage().find("--boot-times"), std::string::npos);
}
