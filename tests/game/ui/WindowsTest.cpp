/*
 * Opens dialog windows, presses their buttons and checks the stack of open windows, the dimmed
 * background and the events that come out; a separate test covers the click rules of ButtonPlus.
 * WindowTest writes the window template and loads a scene with a DialogWindow and a UI_Manager
 * before each test. Presses act at once while fades and closing take frames, so the tests step
 * about 20 frames before they look at the settled state.
 */
#include <gtest/gtest.h>

#include "game/ui/ButtonPlus.h"
#include "game/ui/DialogWindow.h"
#include "game/ui/UI_Manager.h"
#include "tests/game/core/GameFixture.h"

namespace {

// References start from the id "w" and go down by child name, as in "w/Left/Label", so renaming a
// child here means changing the panel's fields too.
constexpr const char* kWindow2 = R"({"object": {"id": "w", "name": "Window2", "components": [
  {"type": "RectTransform", "size": [600, 300]}, {"type": "CanvasGroup"},
  {"type": "DialogWindowPanel2", "cg": "w", "btnLeft": "w/Left", "btnRight": "w/Right", "textInfo": "w/Info",
   "textBtnLeft": "w/Left/Label", "textBtnRight": "w/Right/Label"}],
  "children": [
    {"name": "Info", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Left", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Right", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}})";

class WindowTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The singleton outlives a single test, so it is dropped before the new scene loads; Ins()
    // below then has to answer with this scene's window.
    DialogWindow::ResetSingleton();
    Write("data/templates/ui/dialog_window2.json", kWindow2);
    ASSERT_TRUE(LoadScene("w", R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"id": "dw", "name": "DialogWindow", "components": [{"type": "RectTransform", "stretch": true},
         {"type": "DialogWindow", "imgbg": "dim"}],
        "children": [{"id": "dim", "name": "Dim", "components": [{"type": "RectTransform", "stretch": true},
                       {"type": "Image"}]}]}]},
      {"id": "ui", "name": "UIRoot", "components": [{"type": "UI_Manager"}]}]})"));
    dw = DialogWindow::Ins();
    ASSERT_TRUE(dw);
    dw->ShowBlurBg(false);
  }
  bool Dimmed() { return dw->imgbg->enabled(); }
  DialogWindow* dw = nullptr;
};

TEST_F(WindowTest, OnlyTheTopWindowShowsAndClosingGoesBackDownTheStack) {
  auto* first = dw->ShowDialog2("第一个", "否", "是");
  ASSERT_TRUE(first);
  Step(20);
  EXPECT_TRUE(Dimmed());
  EXPECT_FLOAT_EQ(first->cg->alpha, 1);

  auto* second = dw->ShowDialog2("第二个", "取消", "确定", "，再问一次");
  ASSERT_TRUE(second);
  // The fourth argument is added to the end of the question.
  EXPECT_EQ(second->textInfo->text(), "第二个，再问一次");
  EXPECT_FLOAT_EQ(first->cg->alpha, 0) << "the window below hides at once";
  EXPECT_FALSE(first->cg->interactable);
  Step(20);

  // This closes the second window, and closed windows are destroyed, so `second` must not be used
  // after the frames that follow. `first` was only hidden and stays valid.
  second->btnLeft->Press();
  Step(20);
  EXPECT_EQ(dw->OpenCount(), 1);
  EXPECT_FLOAT_EQ(first->cg->alpha, 1);
  EXPECT_TRUE(first->cg->interactable);
  EXPECT_TRUE(Dimmed()) << "one window is still open";

  first->btnRight->Press();
  Step(20);
  EXPECT_EQ(dw->OpenCount(), 0);
  EXPECT_FALSE(Dimmed());
  EXPECT_EQ(yl::World::Get().Find("Window2", true), nullptr) << "closed windows are destroyed";
}

TEST_F(WindowTest, HidingTwiceRaisesOnHideTwiceButClosesOnce) {
  // The last argument turns off hiding on a button press; with no actions given either, the two
  // presses below change nothing.
  auto* w = dw->ShowDialog2("问", "否", "是", "", false);
  int hides = 0;
  w->OnHide.Subscribe([&] { ++hides; });
  Step(20);
  w->btnLeft->Press();
  w->btnRight->Press();
  Step(20);
  EXPECT_EQ(dw->OpenCount(), 1) << "not auto-hiding and no actions: it stays open";
  w->Hide();
  // No frame passes between the two calls, so the second one reaches a window that is already
  // closing. The event is raised again, but the window leaves the stack only once.
  w->Hide();
  EXPECT_EQ(hides, 2);
  Step(20);
  EXPECT_EQ(dw->OpenCount(), 0);
  EXPECT_FALSE(Dimmed());
}

TEST_F(WindowTest, BackQuestionRaisesTheEventOnlyOnYes) {
  auto* root = yl::World::Get().Find("UIRoot")->GetComponent<UI_Manager>();
  int back = 0;
  root->OnBackClickEvent.Subscribe([&] { ++back; });
  root->Button_OnBack();
  // Button_OnBack returns no window, so the test takes the top of the stack, which has to be cast
  // to the two-button panel to reach its texts and buttons.
  auto* w = dynamic_cast<DialogWindowPanel2*>(dw->Top());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->textInfo->text(), "是否返回关卡选择界面?");
  EXPECT_EQ(w->textBtnLeft->text(), "否");
  EXPECT_EQ(w->textBtnRight->text(), "是");
  Step(20);
  w->btnLeft->Press();
  Step(20);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(dw->OpenCount(), 0);

  // The first window went away with its answer, so the question is asked again and its window
  // fetched anew from the top.
  root->Button_OnBack();
  Step(20);
  dynamic_cast<DialogWindowPanel2*>(dw->Top())->btnRight->Press();
  Step(20);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(dw->OpenCount(), 0);
}

class ButtonTest : public GameTest {};

TEST_F(ButtonTest, CoolDownSwallowsTheSecondTapOfADoubleTap) {
  ASSERT_TRUE(LoadScene("b", R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"id": "b", "name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "ButtonPlus"}]},
      {"id": "m", "name": "M", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "ButtonPlus", "useInterverClick": false, "useCountClick": true}]}]}]})"));
  auto* b = yl::World::Get().Find("B")->GetComponent<ButtonPlus>();
  int clicks = 0;
  b->onClick.Subscribe([&] { ++clicks; });
  b->Click();
  Step(6);  // 0.1 s later
  b->Click();
  EXPECT_EQ(clicks, 1);
  Step(12);
  // 18 frames, or 0.3 s, after the first click and 0.2 s after the swallowed one, the button takes
  // clicks again. The cooldown therefore ends somewhere between 0.1 and 0.3 s.
  b->Click();
  EXPECT_EQ(clicks, 2);
  Step(30);
  EXPECT_NEAR(b->transform()->localScale().x, 1, 1e-4) << "the bounce returns to the scale it started from";

  auto* m = yl::World::Get().Find("M")->GetComponent<ButtonPlus>();
  int counted = 0, sent = 0;
  m->OnCountClick.AddListener([&](const std::vector<std::string>&) { ++counted; });
  m->onClick.Subscribe([&] { ++sent; });
  m->Click();
  Step(18);  // 0.3 s
  // Two clicks 0.3 s apart make one counted click. The cooldown is switched off for this button,
  // so it cannot swallow either of them.
  m->Click();
  EXPECT_EQ(counted, 1);
  // This click follows the counted pair at once and still adds nothing, so the count starts over
  // after a pair. The next one comes 0.4 s later, too late to make a second pair with it.
  m->Click();
  Step(24);  // 0.4 s
  m->Click();
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(sent, 0) << "counted clicks are not sent";
}

}  // namespace

// Every way out of the game asks once: pressing quit again while the question is up adds no
// second window, and "cancel" leaves the game running.
TEST_F(WindowTest, TheQuitQuestionIsAskedOnceAndCancelKeepsPlaying) {
  auto* q = dw->AskQuit();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->textInfo->text(), "确定退出游戏吗?");
  Step(20);
  EXPECT_EQ(dw->AskQuit(), q);
  EXPECT_EQ(dw->OpenCount(), 1);
  q->btnLeft->Press();
  Step(20);
  EXPECT_EQ(dw->OpenCount(), 0);
  // The engine holds this flag, not the window, so the cancel has to be checked before the second
  // half of the test answers yes and sets it.
  EXPECT_FALSE(yl::Engine::Get().QuitRequested());
  // Gone, it is asked afresh.
  auto* again = dw->AskQuit();
  ASSERT_TRUE(again);
  Step(20);
  again->btnRight->Press();
  Step(2);
  EXPECT_TRUE(yl::Engine::Get().QuitRequested());
}
