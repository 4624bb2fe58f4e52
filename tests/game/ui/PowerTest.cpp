/*
 * Checks the power counter: it stays within 0 to 50, its text and event follow each set, and
 * recharging adds a point every 80 seconds while the bar fills. SetUp loads a small scene and
 * records each value the event carries in seen.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/ui/UI_Power.h"
#include "tests/game/core/GameFixture.h"

namespace {

class PowerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Load(R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "p", "name": "Power", "components": [{"type": "RectTransform"},
        {"type": "UI_Power", "img_Progress": "p/Bar", "textPower": "p/Text"}],
       "children": [{"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                    {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})");
    power = On<UI_Power>("Canvas/Power");
    ASSERT_TRUE(power);
    power->OnChangeUserPower.Subscribe([this](int v) { seen.push_back(v); });
  }
  UI_Power* power = nullptr;
  std::vector<int> seen;
};

TEST_F(PowerTest, TheCounterIsClampedAndShown) {
  const std::pair<int, int> cases[] = {{70, 50}, {-3, 0}, {0, 0}, {50, 50}, {17, 17}};
  for (auto [in, stored] : cases) {
    power->SetUserPower(in);
    EXPECT_EQ(power->UserPower(), stored) << in;
    EXPECT_EQ(power->textPower->text(), "x" + std::to_string(stored));
  }
  // The event carries the stored value, not the one asked for: 70 arrives as 50 and -3 as 0. The
  // second 0 shows that an unchanged value is raised too.
  EXPECT_EQ(seen, (std::vector<int>{50, 0, 0, 50, 17})) << "raised on every set";
  power->Init();
  EXPECT_EQ(power->UserPower(), 50);
  EXPECT_FLOAT_EQ(power->powerSpeed, 1.f / 80);
}

TEST_F(PowerTest, RechargeAddsAPointEveryEightySecondsUntilFull) {
  power->SetUserPower(50);
  power->Recharge();
  Seconds(1);
  EXPECT_FLOAT_EQ(power->img_Progress->fillAmount, 1) << "full: no recharge runs";

  power->SetUserPower(48);
  power->Recharge();
  Seconds(40);
  // 40 of 80 seconds is half a bar, and no point has been added yet.
  EXPECT_NEAR(power->img_Progress->fillAmount, 0.5f, 0.02f);
  EXPECT_EQ(power->UserPower(), 48);
  // Brings the total to 80.1 seconds, just past the first point.
  Seconds(40.1f);
  EXPECT_EQ(power->UserPower(), 49);
  Seconds(80);
  EXPECT_EQ(power->UserPower(), 50);
  Seconds(100);
  EXPECT_EQ(power->UserPower(), 50) << "stops when full";
  EXPECT_FLOAT_EQ(power->img_Progress->fillAmount, 0);
}

}  // namespace
