#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "game/ui/ScrollViewSnap.h"
#include "tests/game/ui/WidgetFixture.h"

using yl::Vec2;

namespace {

// A 200-wide view in the middle of the screen (screen x 860..1060) over a row of 100-wide items,
// padded so that the first item stands in the view's centre at the left end and the last one at
// the right end: item i is centred at normalised position i / (count - 1).
class SnapTest : public WidgetTest {
 protected:
  void Build(int count, bool pages = false) {
    auto* view = yl::GameObject::Create("View", canvas->gameObject()->transform());
    view->AddComponent<yl::RectTransform>()->sizeDelta = {200, 100};
    view->AddComponent<yl::Image>();
    auto* content = yl::GameObject::Create("Content", view->transform());
    auto* cr = content->AddComponent<yl::RectTransform>();
    cr->anchorMin = {0, 0};
    cr->anchorMax = {0, 1};
    cr->pivot = {0, 0.5f};
    cr->sizeDelta = {100.f * float(count) + 100, 0};
    auto* row = content->AddComponent<yl::HorizontalLayoutGroup>();
    row->padding.left = row->padding.right = 50;
    row->childAlignment = yl::TextAnchor::MiddleLeft;
    for (int i = 0; i < count; ++i) {
      auto* item = yl::GameObject::Create("Item" + std::to_string(i), content->transform());
      item->AddComponent<yl::RectTransform>()->sizeDelta = {100, 100};
      item->AddComponent<yl::Image>();
      items.push_back(item);
    }
    scroll = view->AddComponent<yl::ScrollRect>();
    scroll->content = yl::Ref<yl::RectTransform>(cr);
    scroll->vertical = false;
    scroll->inertia = false;  // the list stays where the finger lets go
    snap = view->AddComponent<ScrollViewSnap>();
    snap->isCustom = pages;
    // Scale falls from 1 in the centre to 0.5 at the list's full span.
    snap->scaleCurveNormal.keys = {{0, 1, -0.5f, -0.5f}, {1, 0.5f, -0.5f, -0.5f}};
    snap->OnNavgationEvent.Subscribe([this](int i) { reports.push_back(i); });
    Step();
    snap->Init();
  }
  float Pos() { return snap->ScrollHorNormalPos(); }
  float ScaleOf(int i) { return items[size_t(i)]->transform()->localScale().x; }
  // A real mouse drag across the view by dx pixels, held still at the end for a frame.
  void DragBy(float dx) { MouseDrag({960, 540}, {960 + dx, 540}); }
  // The end of a drag as the scroll view would hand it on, with the list released at `pos`.
  void ReleaseAt(float pos) {
    yl::PointerEventData e(es);
    snap->OnBeginDrag(e);
    snap->SetScrollHorNormalPos(pos);
    snap->OnEndDrag(e);
  }

  yl::ScrollRect* scroll = nullptr;
  ScrollViewSnap* snap = nullptr;
  std::vector<yl::GameObject*> items;
  std::vector<int> reports;
};

TEST_F(SnapTest, ADragReleasedBetweenItemsGlidesToTheNearestAndReportsItOnce) {
  Build(5);
  EXPECT_EQ(snap->ItemPrecents(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_NEAR(ScaleOf(0), 1, 1e-4f) << "Init scales the items where they stand";
  EXPECT_NEAR(ScaleOf(4), 0.5f, 1e-4f);

  DragBy(-320);
  float released = Pos();
  ASSERT_GT(released, 0.5f);
  ASSERT_LT(released, 0.625f) << "the drag should leave the list nearest item 2";
  EXPECT_TRUE(reports.empty()) << "nothing is chosen while the list settles";

  Seconds(0.8f);
  EXPECT_EQ(reports, (std::vector<int>{2}));
  EXPECT_NEAR(Pos(), 0.5f, 1e-4f);
  EXPECT_FALSE(snap->IsSnapping());
  // Item 2 now stands in the centre; the ends are half the span away.
  EXPECT_NEAR(ScaleOf(2), 1, 1e-3f);
  EXPECT_NEAR(ScaleOf(0), 0.75f, 1e-3f);
  EXPECT_NEAR(ScaleOf(4), 0.75f, 1e-3f);

  Seconds(1);
  EXPECT_EQ(reports.size(), 1u) << "reported once";
}

TEST_F(SnapTest, TheReleasePositionPicksTheNearestItemTheLowerOneOnATie) {
  Build(5);
  struct Case {
    float released;
    int item;
  };
  for (Case c : {Case{0.6f, 2}, Case{0.375f, 1}, Case{0.1f, 0}, Case{0.9f, 4}, Case{0.7f, 3}}) {
    reports.clear();
    ReleaseAt(c.released);
    Seconds(0.8f);
    EXPECT_EQ(reports, (std::vector<int>{c.item})) << "released at " << c.released;
    EXPECT_NEAR(Pos(), snap->ItemPrecents()[size_t(c.item)], 1e-4f) << "released at " << c.released;
  }
}

TEST_F(SnapTest, TheGlideIsAnEvenMoveOverSnapTime) {
  Build(5);
  snap->NavigationIndex(5);
  Seconds(0.25f);
  EXPECT_NEAR(Pos(), 0.5f, 0.02f) << "half the way at half the time";
  Seconds(0.3f);
  EXPECT_NEAR(Pos(), 1, 1e-4f);
}

TEST_F(SnapTest, ANewDragCancelsTheSnapThatTheLastOneLeftPendingOrRunning) {
  Build(5);
  yl::PointerEventData e(es);
  snap->SetScrollHorNormalPos(0.6f);
  snap->OnEndDrag(e);
  Seconds(0.05f);
  snap->OnBeginDrag(e);  // the finger is back before the list chose
  Seconds(1);
  EXPECT_TRUE(reports.empty());
  EXPECT_NEAR(Pos(), 0.6f, 1e-4f);

  // Caught in the middle of a glide, the list stays under the finger.
  snap->NavigationIndex(1);
  Seconds(0.2f);
  float caught = Pos();
  snap->OnBeginDrag(e);
  Seconds(0.5f);
  EXPECT_NEAR(Pos(), caught, 1e-4f);
  EXPECT_FALSE(snap->IsSnapping());
}

TEST_F(SnapTest, IndicesCountFromOneAndStayInsideTheList) {
  Build(5);
  snap->NavigationIndex(4);
  EXPECT_EQ(reports, (std::vector<int>{3}));
  Seconds(0.6f);
  EXPECT_EQ(snap->TargetMoveIndex(), 3);
  EXPECT_NEAR(Pos(), 0.75f, 1e-4f);

  reports.clear();
  snap->NavigationIndexImmediate(2);
  EXPECT_NEAR(Pos(), 0.25f, 1e-4f) << "at once";
  EXPECT_EQ(snap->TargetMoveIndex(), 1);
  Seconds(0.6f);
  EXPECT_TRUE(reports.empty()) << "a jump is not reported";
  EXPECT_NEAR(Pos(), 0.25f, 1e-4f);

  snap->NavigationIndex(0);
  EXPECT_EQ(reports.back(), 0);
  snap->NavigationIndex(99);
  EXPECT_EQ(reports.back(), 4) << "past the end means the last item";
  Seconds(0.6f);
  EXPECT_NEAR(Pos(), 1, 1e-4f);
}

TEST_F(SnapTest, ASingleItemStaysPutAtFullSize) {
  Build(1);
  EXPECT_EQ(snap->ItemPrecents(), (std::vector<float>{0}));
  EXPECT_NEAR(ScaleOf(0), 1, 1e-4f);
  DragBy(-120);
  Seconds(0.8f);
  EXPECT_EQ(reports, (std::vector<int>{0}));
  EXPECT_TRUE(std::isfinite(Pos()));
  EXPECT_NEAR(ScaleOf(0), 1, 1e-4f);
}

TEST_F(SnapTest, PageByPageADragTurnsOnePageAndAShortOneTurnsNone) {
  Build(5, true);
  DragBy(-200);
  Seconds(0.8f);
  EXPECT_EQ(reports, (std::vector<int>{1})) << "a long drag to the left turns to the next page";
  EXPECT_NEAR(Pos(), 0.25f, 1e-4f);

  reports.clear();
  DragBy(-60);  // past the drag threshold, but under 50 pixels once the drag has begun
  Seconds(0.8f);
  EXPECT_EQ(snap->CurrPageIndex(), 2) << "a short drag goes back to its page";
  EXPECT_NEAR(Pos(), 0.25f, 1e-4f);

  DragBy(200);
  DragBy(200);
  Seconds(0.8f);
  EXPECT_EQ(snap->CurrPageIndex(), 1) << "no page before the first";
  EXPECT_NEAR(Pos(), 0, 1e-4f);

  // A jump from code moves the page too: the next drag turns from there.
  snap->NavigationIndexImmediate(4);
  DragBy(-200);
  Seconds(0.8f);
  EXPECT_EQ(snap->CurrPageIndex(), 5);
}

}  // namespace
