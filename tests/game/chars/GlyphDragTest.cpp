// Which way a drag on a strip glyph goes: it lifts the glyph unless it starts sideways on a strip
// that can scroll.
#include <gtest/gtest.h>

#include "game/chars/SingleCharController.h"

TEST(GlyphDragTest, OnlyASidewaysStartOnAScrollableStripScrolls) {
  struct Case {
    const char* what;
    yl::Vec2 moved;  // screen pixels, y down
    bool canScroll, scrolls;
  };
  const Case cases[] = {
      {"right", {30, 0}, true, true},
      {"left", {-30, 0}, true, true},
      {"right, a little down", {30, 5}, true, true},
      {"left, a little up", {-30, -5}, true, true},
      {"11 degrees up", {30, -5.9f}, true, false},
      {"11 degrees down", {30, 5.9f}, true, false},
      {"straight down", {0, 30}, true, false},
      {"straight up", {0, -30}, true, false},
      {"right, strip too short to scroll", {30, 0}, false, false},
      {"left, strip too short to scroll", {-30, 0}, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SingleCharController::ScrollsStrip(c.moved, c.canScroll), c.scrolls) << c.what;
}
