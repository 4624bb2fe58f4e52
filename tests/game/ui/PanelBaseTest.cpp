/*
 * Checks the panel base's show and hide: the fade of the group's alpha, the blurred background,
 * the touch flags and the callbacks. Show and Hide are the calls made from outside, and they reach
 * the virtual ShowPanel and HidePanel, which FadingPanel counts before passing them on to the
 * base. Comparing those counts with the callbacks tells a request that was ignored from one that
 * started a fade.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UI_PanelBase.h"
#include "tests/game/core/GameFixture.h"

namespace {

// A panel that keeps the base's fade and counts what the base asks of it.
class FadingPanel : public UI_PanelBase {
 public:
  int shows = 0, hides = 0;
  void Init() override {}
  void ShowPanel(bool immediate, Action callback) override {
    ++shows;
    UI_PanelBase::ShowPanel(immediate, std::move(callback));
  }
  void HidePanel(bool immediate, Action callback) override {
    ++hides;
    UI_PanelBase::HidePanel(immediate, std::move(callback));
  }
};

// A page that closes the panel and goes on only when the panel says it is gone.
class ClosingPage : public yl::Component {
 public:
  yl::Ref<UI_PanelBase> panel;
  bool closed = false;
  void Close() { yl::StartRoutine(this, Run()); }

 private:
  // The flag lives in the coroutine's frame, so the callback's reference stays good across the
  // wait. If the panel answers at once, the flag is already set when the wait first looks at it.
  yl::Routine Run() {
    bool hidden = false;
    panel->Hide(false, [&hidden] { hidden = true; });
    co_await yl::Until([&hidden] { return hidden; });
    closed = true;
  }
};

class PanelBase : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Both types must be registered before Load, since the scene names its components by string.
    yl::ComponentRegistry::Register<FadingPanel>("FadingPanel");
    yl::ComponentRegistry::Register<ClosingPage>("ClosingPage");
    Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "blur", "name": "Blur", "active": false, "components": [{"type": "RectTransform"}]},
      {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0},
        {"type": "FadingPanel", "blurBgGo": "blur"}]}]}]})");
    panel = On<FadingPanel>("Canvas/Panel");
    group = On<yl::CanvasGroup>("Canvas/Panel");
    ASSERT_TRUE(panel && group);
  }
  FadingPanel* panel = nullptr;
  yl::CanvasGroup* group = nullptr;
};

TEST_F(PanelBase, ShowAndHideCallBackWhenTheFadeEndsAndRepeatsDoNothing) {
  int shown = 0, hidden = 0;
  panel->Show(false, [&] { ++shown; });
  EXPECT_TRUE(panel->IsActive());
  EXPECT_TRUE(yl::World::Get().Find("Canvas/Blur", true)->activeSelf()) << "the blurred background";
  EXPECT_TRUE(group->interactable && group->blocksRaycasts);
  // Six frames in the fade is still running; by frame 18 it is over.
  Step(6);
  EXPECT_EQ(shown, 0) << "called before the panel is there";
  panel->Show(false, [&] { shown += 10; });  // already shown: nothing, no second fade or blur
  // The repeated call's callback would add 10, so a count of 1 shows that it was dropped, not
  // merely delayed.
  Step(12);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(panel->shows, 1);
  EXPECT_FLOAT_EQ(group->alpha, 1);

  panel->Hide(false, [&] { ++hidden; });
  // Touches and blur go off as soon as Hide is called, before a frame has passed; only the alpha
  // takes time.
  EXPECT_FALSE(group->interactable || group->blocksRaycasts) << "no touches while it fades out";
  EXPECT_FALSE(yl::World::Get().Find("Canvas/Blur", true)->activeSelf());
  panel->Hide(false, [&] { hidden += 10; });
  Step(13);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(panel->hides, 1);
  EXPECT_FLOAT_EQ(group->alpha, 0);

  // Immediate: at once, callback included.
  panel->Show(true, [&] { ++shown; });
  EXPECT_EQ(shown, 2);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  panel->Hide(true, [&] { ++hidden; });
  EXPECT_EQ(hidden, 2);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(PanelBase, AShowCutShortByAHideStillCallsBackOnce) {
  int shown = 0, hidden = 0;
  panel->Show(false, [&] { ++shown; });
  Step(3);
  panel->Hide(false, [&] { ++hidden; });
  // No frame is stepped between the hide and this check, so the show's callback has to come from
  // within Hide.
  EXPECT_EQ(shown, 1) << "the show's wait ends when its fade is cut short";
  Step(20);
  EXPECT_EQ(hidden, 1);
  // Extra frames to catch a late second callback from either fade.
  Step(20);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
}

TEST_F(PanelBase, APageWaitingForTheHideGoesOn) {
  auto* page = yl::GameObject::Create("Page")->AddComponent<ClosingPage>();
  page->panel = yl::Ref<UI_PanelBase>(panel);
  // Shown at once, so the page's hide starts from a fully visible panel.
  panel->Show(true);
  page->Close();
  Step(6);
  EXPECT_FALSE(page->closed);
  Step(14);
  EXPECT_TRUE(page->closed);
  // A panel without a group has nothing to fade and answers at once.
  auto* bare = yl::GameObject::Create("Bare")->AddComponent<FadingPanel>();
  bool done = false;
  bare->Show(false, [&] { done = true; });
  EXPECT_TRUE(done);
}

}  // namespace
