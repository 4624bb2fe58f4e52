/*
 * Loads the WidgetBench object of the real UI lab scene and checks that its widgets work and carry
 * the settings written there. SetUp cuts that object out of the scene file and loads it as a scene
 * of its own, so a change to the content file can fail these tests without a change in code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ui/Selectable.h"
#include "game/ui/ImagePlus.h"
#include "game/ui/RawImagePlus.h"
#include "game/ui/ScrollViewSnap.h"
#include "game/ui/UITween.h"
#include "tests/game/core/GameFixture.h"

namespace {

// The widget corner of the UI lab scene, loaded on its own.
class WidgetBenchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::ifstream in(std::string(YENLO_SOURCE_DIR) + "/content/scenes/ui_lab.json");
    ASSERT_TRUE(in);
    nlohmann::json lab = nlohmann::json::parse(in);
    nlohmann::json bench;
    for (auto& o : lab["objects"])
      if (o.value("name", "") == "WidgetBench") bench = o;
    // A fatal failure here ends SetUp, and the test body is then not run.
    ASSERT_FALSE(bench.is_null()) << "the lab scene has a widget bench";
    nlohmann::json scene = {{"objects", nlohmann::json::array({bench})}};
    ASSERT_TRUE(LoadScene("bench", scene.dump()));
    Step();
  }
  // A missing object and a missing component both give null, so callers check the result before
  // using it.
  template <class T> T* Find(const char* name) {
    auto* go = yl::World::Get().Find(name, true);
    return go ? go->GetComponent<T>() : nullptr;
  }
};

TEST_F(WidgetBenchTest, TheButtonLaysOutTheListAndGlidesToTheThirdItem) {
  auto* snap = Find<ScrollViewSnap>("SnapList");
  auto* button = Find<yl::Button>("BtnSnapThird");
  ASSERT_TRUE(snap && button);
  std::vector<int> reports;
  snap->OnNavgationEvent.Subscribe([&](int i) { reports.push_back(i); });
  button->Press();
  EXPECT_EQ(snap->ItemsCount(), 5);
  // Reports count from 0, so the third item is 2, and it is reported on the press, before the list
  // has moved. With five items it rests at 2 / 4 = 0.5.
  EXPECT_EQ(reports, (std::vector<int>{2}));
  Step(40);
  EXPECT_NEAR(snap->ScrollHorNormalPos(), 0.5f, 1e-3f);
}

TEST_F(WidgetBenchTest, TheOtherWidgetsAreSetUpAsTheSceneSays) {
  auto* raw = Find<RawImagePlus>("RawPicture");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->GetScaleMode(), ScaleMode::ScaleAndCrop);
  auto* tween = Find<UITween>("TweenCard");
  ASSERT_TRUE(tween);
  EXPECT_EQ(tween->tweenType, TweenType::Scale);
  EXPECT_EQ(tween->scaleOpenEase, yl::Ease::OutBack);
  auto* round = Find<ImagePlus>("RoundHit");
  ASSERT_TRUE(round);
  EXPECT_TRUE(round->collid) << "the round button takes its circle when it starts";
}

}  // namespace
