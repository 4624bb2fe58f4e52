/*
 * Shows an element with a UITween on it and checks where it stands at chosen moments. Activating
 * the object is what starts the motion, so most tests take an inactive element from Element, set
 * its fields and then call SetActive(true); the rotation test turns that off and calls DoRotate
 * itself. Time passes only through Seconds and Step, at 60 frames to the second, so each check
 * falls on a known frame. The last test takes its settings from scene JSON instead of from code.
 */
#include <gtest/gtest.h>

#include "game/ui/UITween.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/ui/WidgetFixture.h"

using yl::Vec2;
using yl::Vec3;

namespace {

class UITweenTest : public WidgetTest {
 protected:
  // An element at anchoredPosition `pos`, made inactive so its tween can be set up before it shows.
  UITween* Element(Vec2 pos, TweenType type) {
    go = yl::GameObject::Create("Element", canvas->gameObject()->transform());
    go->SetActive(false);
    rt = go->AddComponent<yl::RectTransform>();
    rt->anchoredPosition = pos;
    auto* t = go->AddComponent<UITween>();
    t->tweenType = type;
    return t;
  }
  // Both are set by Element and describe the element it made last, so it has to run before a test
  // reads them.
  yl::GameObject* go = nullptr;
  yl::RectTransform* rt = nullptr;
};

// A failure is reported at a line in this helper, not at the caller's, so `what` is the part that
// tells the calls apart.
void ExpectVec(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST_F(UITweenTest, MoveComesInFromBelowToWhereTheSceneHasIt) {
  UITween* t = Element({300, 200}, TweenType::Move);
  t->startPos = {-999, -400};  // only y counts by default: it comes straight up
  t->delayMove = 0.25f;
  go->SetActive(true);
  EXPECT_EQ(t->targetPos, (Vec2{300, 200}));
  EXPECT_EQ(rt->anchoredPosition, (Vec2{300, -400})) << "set to the start at once";
  Seconds(0.2f);
  EXPECT_EQ(rt->anchoredPosition, (Vec2{300, -400})) << "still waiting out the delay";
  // This makes 0.5 s in all, 0.25 s of it after the delay, so the element is between its two ends;
  // 0.3 s later it has arrived.
  Seconds(0.3f);
  EXPECT_GT(rt->anchoredPosition.y, -400);
  EXPECT_LT(rt->anchoredPosition.y, 200);
  Seconds(0.3f);
  EXPECT_EQ(rt->anchoredPosition, (Vec2{300, 200}));
}

TEST_F(UITweenTest, EveryActivationPlaysAgainFromTheStart) {
  UITween* t = Element({0, 0}, TweenType::Scale);
  t->startScale = {0.2f, 0.2f, 1};
  // The second round begins with the scale at 1, where the first one left it, so the small scale
  // right after activation can only come from the new show.
  for (int show = 0; show < 2; ++show) {
    go->SetActive(true);
    ExpectVec(go->transform()->localScale(), {0.2f, 0.2f, 1}, "each show starts small");
    Seconds(0.25f);
    EXPECT_GT(go->transform()->localScale().x, 0.2f) << "growing";
    Seconds(0.35f);
    ExpectVec(go->transform()->localScale(), {1, 1, 1}, "each show ends at the target");
    go->SetActive(false);
  }
}

TEST_F(UITweenTest, AShowCutShortDoesNotKeepMovingTheNextOne) {
  UITween* t = Element({0, 200}, TweenType::Move);
  t->startPos = {0, -300};
  t->delayMove = 0.3f;
  go->SetActive(true);
  Seconds(0.5f);  // on its way up
  ASSERT_GT(rt->anchoredPosition.y, -300);
  // No frame passes between hiding and showing, so a tween left over from the first show would
  // still be running and would move the element during the new delay.
  go->SetActive(false);
  go->SetActive(true);
  Seconds(0.2f);
  EXPECT_EQ(rt->anchoredPosition, (Vec2{0, -300})) << "the new show is still waiting out its delay";
  Seconds(0.7f);
  // Arriving at 200 also shows that the position where the first show was cut short did not become
  // the new target.
  EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 200}));
}

TEST_F(UITweenTest, OnlyWhenPlayOnAwakeAndAlwaysUpright) {
  UITween* t = Element({0, 0}, TweenType::Scale);
  t->playOnAwake = false;
  // A scale of zero would be plain to see if the tween played in spite of the flag.
  t->startScale = {0, 0, 0};
  go->transform()->SetLocalEulerAngles({0, 0, 30});
  go->SetActive(true);
  Seconds(0.6f);
  ExpectVec(go->transform()->localScale(), {1, 1, 1}, "left alone");
  ExpectVec(go->transform()->localEulerAngles(), {0, 0, 30}, "left alone");

  go->SetActive(false);
  t->playOnAwake = true;
  go->SetActive(true);
  ExpectVec(go->transform()->localEulerAngles(), {0, 0, 0}, "a show straightens it");
}

TEST_F(UITweenTest, RotateAddsTheAngleAndCallsBackOnceDone) {
  UITween* t = Element({0, 0}, TweenType::Rotate);
  t->playOnAwake = false;
  t->startAngle = {0, 0, 10};
  t->addAngle = {0, 0, -100};
  t->rotateDuartion = 0.5f;
  go->SetActive(true);
  int done = 0;
  t->DoRotate([&] { ++done; });
  ExpectVec(go->transform()->localEulerAngles(), {0, 0, 10}, "starts at the start angle");
  Seconds(0.3f);
  EXPECT_EQ(done, 0);
  Seconds(0.5f);
  EXPECT_EQ(done, 1);
  // The added angle counts from the start angle: 10 + (-100) = -90.
  ExpectVec(go->transform()->localEulerAngles(), {0, 0, -90}, "turned by the added angle");
}

class UITweenSceneTest : public GameTest {};

TEST_F(UITweenSceneTest, SceneSettingsChooseTheMotion) {
  ASSERT_TRUE(LoadScene("tween", R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"id": "p", "name": "Panel", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 100]},
      {"type": "UITween", "tweenType": "Move", "moveEase": "Linear", "moveDuartion": 1,
       "startPos": [-500, 0], "onlyMoveX": true}]}]}]})"));
  auto* panel = yl::World::Get().Find("Panel", true);
  ASSERT_TRUE(panel);
  auto* rt = panel->GetComponent<yl::RectTransform>();
  // Half of the 1 s move from x -500 to 0, so about -250. One frame covers 500 / 60, or 8.3 units,
  // and the tolerance of 10 allows for being one frame off.
  Step(30);
  // Across in a straight line at an even pace: halfway along at half time, at its own height.
  EXPECT_NEAR(rt->anchoredPosition.x, -250, 10);
  EXPECT_NEAR(rt->anchoredPosition.y, 100, 1e-3f);
  Step(40);
  EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 100}));
}

}  // namespace
