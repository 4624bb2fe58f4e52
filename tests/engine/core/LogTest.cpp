#include <gtest/gtest.h>

#include "engine/core/Log.h"

using yl::Logger;

// Game text reaches the log with its rich-text tags; the terminal shows them as colour or not at all.
TEST(LogTest, RichTextTagsBecomeColourOrNothingOnTheTerminal) {
  struct Case {
    const char* in;
    const char* plain;
    const char* ansi;
  };
  const Case cases[] = {
      {"<color=yellow>不支持触摸</color>", "不支持触摸", "\033[38;2;255;220;0m不支持触摸\033[39m"},
      {"<color=#ff8000>火</color>起", "火起", "\033[38;2;255;128;0m火\033[39m起"},
      {"<color=#f00>x</color>", "x", "\033[38;2;255;0;0mx\033[39m"},
      {"<b>粗</b><i>斜</i><size=40>大</size>", "粗斜大", "\033[1m粗\033[22m斜大"},
      // Not tags: kept as they are.
      {"a < b > c", "a < b > c", "a < b > c"},
      {"<unknown>x", "<unknown>x", "<unknown>x"},
      {"unclosed <color=red", "unclosed <color=red", "unclosed <color=red"},
      {"<color=nonsense>y</color>", "y", "y\033[39m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Logger::ForTerminal(c.in, false), c.plain);
    EXPECT_EQ(Logger::ForTerminal(c.in, true), c.ansi);
  }
}
