/*
 * Checks where rectangles end up on screen, from single anchored boxes up to layout groups and
 * scrolled content. Tests build objects under the fixture's canvas, set plain fields, run a layout
 * pass or whole frames where the result depends on one, and compare screen rectangles. Canvas
 * positions run upwards from the anchors, while screen rectangles have their origin at the top
 * left with y downwards, so a positive canvas y gives a smaller screen y. The scroll tests share
 * one helper that builds a viewport and its content.
 */
#include "UIFixture.h"

#include "engine/core/Tween.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"

using namespace yl;

// EXPECT rather than ASSERT, so one wrong edge still reports the other three; `what` names the
// failing case in each message.
static void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.w, w, 0.01f) << what;
  EXPECT_NEAR(r.h, h, 0.01f) << what;
}

TEST_F(UITest, AnchorsPivotAndSizePlaceRectangles) {
  auto* panel = Box("Panel", {0, 0}, {400, 200});  // screen 760..1160 x 440..640
  ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), 760, 440, 400, 200, "centred");

  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect screen;
  };
  // Size is added to the span between the anchors. Stretched over the 400 x 200 panel, {-20, -40}
  // leaves 380 x 160, centred at 770, 460. With both anchors on one point the span is zero and
  // size is the whole size. The pivot is the point that pos places: the top-right case puts its
  // right edge at 1160 - 10 = 1150, so its left edge is at 1100.
  const Case cases[] = {
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {770, 460, 380, 160}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {1100, 450, 50, 30}},
      {"bottom-left, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {765, 625, 10, 10}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 1}, {0, 0}, {0, 0}, {760, 440, 200, 200}},
  };
  for (const Case& c : cases) {
    auto* go = GameObject::Create(c.what, panel->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    // No layout pass runs between setting the fields and this read, so ScreenRect has to reflect
    // them at once.
    ExpectRect(rt->ScreenRect(), c.screen.x, c.screen.y, c.screen.w, c.screen.h, c.what);
  }
}

TEST_F(UITest, TheCanvasScalesTheReferenceResolution) {
  auto* box = Box("Box", {480, 270}, {192, 108});
  struct Case {
    Vec2 screen;
    float match;
    // Match 0 follows the width (1280 / 1920 = 2/3) and match 1 the height. In between the two
    // ratios blend as powers: 3840 x 1080 gives 2 and 1, and at 0.5 that is 2^0.5 * 1^0.5 = 1.414,
    // not the average 1.5.
    float scale;
  } cases[] = {{{1280, 720}, 0, 2.f / 3.f}, {{960, 1080}, 0, 0.5f}, {{960, 1080}, 1, 1.f}, {{3840, 1080}, 0.5f, 1.41421356f}};
  for (auto& c : cases) {
    UIScreen::SetSizeOverride(c.screen);
    canvas->matchWidthOrHeight = c.match;
    UISystem::UpdateLayout();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    Rect r = box->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.w, 192 * c.scale, 0.01f);
    // The offset from the screen centre scales along with the size: at 1280 x 720 the centre lies
    // at 640 + 320 = 960 across and 360 - 180 = 180 down.
    EXPECT_NEAR(r.Center().x, c.screen.x / 2 + 480 * c.scale, 0.01f);
    EXPECT_NEAR(r.Center().y, c.screen.y / 2 - 270 * c.scale, 0.01f);
  }
}

TEST_F(UITest, MovingTheTransformMovesTheRectangle) {
  auto* box = Box("Box", {100, 0}, {50, 50});
  auto* rt = box->GetComponent<RectTransform>();
  rt->Sync();
  // World positions of UI objects are bottom-left screen pixels.
  EXPECT_NEAR(box->transform()->position().x, 1060, 0.01f);
  EXPECT_NEAR(box->transform()->position().y, 540, 0.01f);
  // The tween writes only the Transform; the rectangle must take the move back into
  // anchoredPosition. From the centre at 960, 540 the target is 200 right and 100 up, which is
  // 1080 - 640 = 440 in screen y.
  Tweens::Move(box->transform(), {1160, 640, 0}, 0.1f)->SetEase(Ease::Linear);
  Step(10);
  EXPECT_NEAR(rt->anchoredPosition.x, 200, 0.01f);
  EXPECT_NEAR(rt->anchoredPosition.y, 100, 0.01f);
  EXPECT_NEAR(rt->ScreenCenter().x, 1160, 0.01f);
  EXPECT_NEAR(rt->ScreenCenter().y, 440, 0.01f);
  // Scale on the Transform scales the drawn and hit rectangle about the pivot.
  box->transform()->SetLocalScale({2, 2, 1});
  EXPECT_NEAR(rt->ScreenRect().w, 100, 0.01f);
  // 45 px from the centre is outside the unscaled half width of 25 but inside the doubled 50, so
  // this passes only if the hit test applies the scale.
  EXPECT_TRUE(rt->ContainsScreenPoint({1160 + 45, 440}));
}

TEST_F(UITest, HorizontalGroupAndFitterSizeTheContent) {
  auto* content = Box("Content", {0, 0}, {10, 80});
  auto* rt = content->GetComponent<RectTransform>();
  rt->pivot = {0, 0.5f};
  auto* h = content->AddComponent<HorizontalLayoutGroup>();
  h->padding = {5, 7, 0, 0};
  h->spacing = 10;
  h->childAlignment = TextAnchor::MiddleLeft;
  auto* fit = content->AddComponent<ContentSizeFitter>();
  fit->horizontalFit = FitMode::PreferredSize;
  float widths[] = {50, 60, 70};
  std::vector<RectTransform*> kids;
  for (float w : widths) kids.push_back(Box("Slot", {0, 0}, {w, 40}, content)->GetComponent<RectTransform>());
  // An inactive child takes no room.
  Box("Hidden", {0, 0}, {500, 40}, content)->SetActive(false);
  UISystem::UpdateLayout();

  // Left padding, the three widths with two gaps, then right padding: 212. The hidden slot adds
  // neither its 500 nor another gap.
  EXPECT_NEAR(rt->Size().x, 5 + 50 + 10 + 60 + 10 + 70 + 7, 0.01f);
  float left = rt->ScreenRect().x;
  // Each start is the previous one plus its width and the spacing: 5 + 50 + 10 = 65, then 65 + 60
  // + 10 = 135.
  float expectX[] = {5, 65, 135};
  for (int i = 0; i < 3; ++i) {
    Rect r = kids[size_t(i)]->ScreenRect();
    EXPECT_NEAR(r.x - left, expectX[i], 0.01f) << i;
    EXPECT_NEAR(r.w, widths[i], 0.01f) << i;
    EXPECT_NEAR(r.Center().y, rt->ScreenRect().Center().y, 0.01f) << "middle aligned " << i;
  }
  // A new child grows the content on the next layout pass.
  Box("Slot", {0, 0}, {30, 40}, content);
  UISystem::UpdateLayout();
  EXPECT_NEAR(rt->Size().x, 5 + 50 + 10 + 60 + 10 + 70 + 10 + 30 + 7, 0.01f);
}

TEST_F(UITest, VerticalGroupControlsAndExpandsChildren) {
  auto* list = Box("List", {0, 0}, {300, 400});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->padding = {10, 10, 20, 20};
  v->spacing = 5;
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  v->childControlHeight = true;
  auto* a = Box("A", {0, 0}, {10, 10}, list);
  auto* b = Box("B", {0, 0}, {10, 10}, list);
  a->AddComponent<LayoutElement>()->preferredHeight = 50;
  b->AddComponent<LayoutElement>()->preferredHeight = 70;
  UISystem::UpdateLayout();
  Rect lr = list->GetComponent<RectTransform>()->ScreenRect();
  Rect ar = a->GetComponent<RectTransform>()->ScreenRect(), br = b->GetComponent<RectTransform>()->ScreenRect();
  // The width is 300 less 10 of padding on each side. The height comes from the LayoutElement's
  // 50, not from the box's own 10.
  ExpectRect(ar, lr.x + 10, lr.y + 20, 280, 50, "first row");
  // 75 is the top padding 20, the first row's 50 and the spacing 5. Both rows keep their preferred
  // heights although the list has room to spare.
  ExpectRect(br, lr.x + 10, lr.y + 75, 280, 70, "second row");
}

TEST_F(UITest, GridFillsRowsThenColumns) {
  auto* grid = Box("Grid", {0, 0}, {500, 500});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 20};
  g->constraint = GridConstraint::FixedColumnCount;
  g->constraintCount = 2;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(Box("Cell", {0, 0}, {1, 1}, grid));
  UISystem::UpdateLayout();
  Rect gr = grid->GetComponent<RectTransform>()->ScreenRect();
  // Two columns, so the third cell wraps to a second row at 50 + 20 = 70.
  Vec2 expect[] = {{0, 0}, {110, 0}, {0, 70}};
  for (int i = 0; i < 3; ++i) {
    Rect r = cells[size_t(i)]->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.x - gr.x, expect[i].x, 0.01f) << i;
    EXPECT_NEAR(r.y - gr.y, expect[i].y, 0.01f) << i;
    EXPECT_NEAR(r.w, 100, 0.01f);
  }
  // Two columns and two rows with one gap each way: 2 * 100 + 10 by 2 * 50 + 20. The half-empty
  // last row counts in full.
  Vec2 pref = g->PreferredSize();
  EXPECT_NEAR(pref.x, 210, 0.01f);
  EXPECT_NEAR(pref.y, 120, 0.01f);
}

// A strip: a 200-wide viewport over a 1000-wide content laid out by a group.
struct Strip {
  // Sits on the viewport object, so the tests reach the view's rectangle through it.
  ScrollRect* scroll;
  RectTransform* content;
};
// The content hangs from the view's left edge with its pivot there, so anchoredPosition.x is 0 at
// the start and -800 at the far end (1000 - 200). Its vertical anchors stretch, so a height of 0
// means the full 100 of the view.
static Strip MakeStrip(UITest* t, GameObject* canvas, MovementType type) {
  auto* view = GameObject::Create("View", canvas->transform());
  auto* vr = view->AddComponent<RectTransform>();
  vr->sizeDelta = {200, 100};
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  auto* content = GameObject::Create("Content", view->transform());
  auto* cr = content->AddComponent<RectTransform>();
  cr->anchorMin = {0, 0};
  cr->anchorMax = {0, 1};
  cr->pivot = {0, 0.5f};
  cr->sizeDelta = {1000, 0};
  auto* s = view->AddComponent<ScrollRect>();
  s->content = Ref<RectTransform>(cr);
  s->vertical = false;
  s->movementType = type;
  (void)t;
  return {s, cr};
}

TEST_F(UITest, ScrollRectNormalisedPositionShowsTheEnds) {
  Strip st = MakeStrip(this, canvas->gameObject(), MovementType::Elastic);
  Step();
  EXPECT_NEAR(st.scroll->normalizedPosition().x, 0, 1e-4f);
  Rect view = st.scroll->gameObject()->GetComponent<RectTransform>()->ScreenRect();
  st.scroll->SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(st.content->ScreenRect().x + 1000, view.x + view.w, 0.01f) << "right end in view";
  EXPECT_NEAR(st.scroll->normalizedPosition().x, 1, 1e-4f);
  st.scroll->SetHorizontalNormalizedPosition(0.25f);
  // A quarter of the 800 px of hidden content lies left of the view.
  EXPECT_NEAR(st.content->ScreenRect().x, view.x - 200, 0.01f);
  EXPECT_NEAR(st.scroll->normalizedPosition().x, 0.25f, 1e-4f);
}

TEST_F(UITest, DraggingScrollsAndElasticSpringsBack) {
  Strip st = MakeStrip(this, canvas->gameObject(), MovementType::Elastic);
  Step();
  Vec2 c = st.scroll->gameObject()->GetComponent<RectTransform>()->ScreenCenter();
  // Drag left by 300: the content follows.
  MouseDrag(c + Vec2{50, 0}, c + Vec2{-250, 0}, 5);
  float n = st.scroll->normalizedPosition().x;
  // 300 of 800 px would be 0.375; the lower bound leaves slack for travel lost before the drag
  // begins.
  EXPECT_GT(n, 0.3f);
  // Drag right past the start: over-stretched, then springs back to 0 once released.
  MouseDrag(c + Vec2{-90, 0}, c + Vec2{90, 0}, 5);
  // One drag of 180 px cannot undo the 300 scrolled above; two make 360 and pass the start.
  MouseDrag(c + Vec2{-90, 0}, c + Vec2{90, 0}, 5);
  Step(120);
  EXPECT_NEAR(st.content->anchoredPosition.x, 0, 0.5f);
  // Zero velocity shows the content has come to rest, not that it was caught while passing 0.
  EXPECT_NEAR(st.scroll->velocity.x, 0, 1e-3f);
}

TEST_F(UITest, ClampedScrollStaysInside) {
  Strip st = MakeStrip(this, canvas->gameObject(), MovementType::Clamped);
  Step();
  Vec2 c = st.scroll->gameObject()->GetComponent<RectTransform>()->ScreenCenter();
  MouseDrag(c + Vec2{-90, 0}, c + Vec2{90, 0}, 5);
  // Checked straight after the release, with no frames to settle in: clamped content must not
  // leave the start even while dragged.
  EXPECT_NEAR(st.content->anchoredPosition.x, 0, 0.01f);
  st.scroll->SetHorizontalNormalizedPosition(1);
  Step(30);  // any inertia is held at the end
  EXPECT_NEAR(st.scroll->normalizedPosition().x, 1, 1e-3f);
}
