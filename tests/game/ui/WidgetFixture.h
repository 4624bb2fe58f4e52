#pragma once
// The UI test bench (a 1920x1080 canvas with an event system) with the tweens and timers the
// widgets start cleared around every test.
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "tests/engine/ui/UIFixture.h"

class WidgetTest : public UITest {
 protected:
  void SetUp() override {
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    UITest::SetUp();
  }
  void TearDown() override {
    yl::Tweens::KillAll();
    yl::Timer::CancelAll();
    UITest::TearDown();
  }
  void Seconds(float s) { Step(int(s * 60 + 0.5f)); }
};
