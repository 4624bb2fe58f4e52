// Layout runs only when something it reads has changed; changes made straight to the fields,
// with no setter to notice them, must still be laid out.
#include <functional>

#include "UIFixture.h"

#include "engine/render/DrawList.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace yl;

namespace {

class LayoutSkip : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    row = Box("Row", {0, 0}, {10, 50});
    group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    row->AddComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
    a = Box("A", {0, 0}, {100, 50}, row);
    b = Box("B", {0, 0}, {100, 50}, row);
    Step(3);
  }
  float RowWidth() const { return row->GetComponent<RectTransform>()->Size().x; }
  GameObject *row = nullptr, *a = nullptr, *b = nullptr;
  HorizontalLayoutGroup* group = nullptr;
};

TEST_F(LayoutSkip, AnUnchangedCanvasIsNotLaidOutAgain) {
  ASSERT_FLOAT_EQ(RowWidth(), 210);
  EXPECT_FALSE(canvas->UpdateLayout());
  Step(2);
  EXPECT_FALSE(canvas->UpdateLayout());
  a->GetComponent<RectTransform>()->sizeDelta.x = 120;
  EXPECT_TRUE(canvas->UpdateLayout());
  EXPECT_FLOAT_EQ(RowWidth(), 230);
}

TEST_F(LayoutSkip, EveryKindOfChangeIsLaidOut) {
  struct Case {
    const char* what;
    std::function<void()> change;
    float width;
  };
  const Case cases[] = {
      {"a child's size", [&] { a->GetComponent<RectTransform>()->sizeDelta.x = 150; }, 260},
      {"a child added", [&] { Box("C", {0, 0}, {100, 50}, row); }, 370},
      {"a child switched off", [&] { b->SetActive(false); }, 260},
      {"the group's spacing", [&] { group->spacing = 20; }, 270},
      {"a child ignoring layout", [&] { a->AddComponent<LayoutElement>()->ignoreLayout = true; }, 100},
      {"the element switched off", [&] { a->GetComponent<LayoutElement>()->SetEnabled(false); }, 270},
  };
  for (const Case& c : cases) {
    c.change();
    Step();
    EXPECT_FLOAT_EQ(RowWidth(), c.width) << c.what;
  }
  // Reordering moves the children without changing the width.
  auto* ra = a->GetComponent<RectTransform>();
  float before = ra->anchoredPosition.x;
  a->transform()->SetAsLastSibling();
  Step();
  EXPECT_FLOAT_EQ(ra->anchoredPosition.x, before + 120) << "after C (100) and the spacing";
}

TEST_F(LayoutSkip, ANewScreenSizeRefitsTheCanvas) {
  auto* rt = canvas->GetComponent<RectTransform>();
  ASSERT_FLOAT_EQ(rt->Size().x, 1920);
  UIScreen::SetSizeOverride({960, 1080});  // scale 0.5 by width
  Step();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_FLOAT_EQ(rt->Size().y, 2160);
  EXPECT_FLOAT_EQ(RowWidth(), 210);
}

}  // namespace

// Images wholly outside their mask are not drawn; one reaching into it still is, clipped.
TEST_F(UITest, ImagesOutsideTheirMaskAreNotDrawn) {
  auto* view = Box("View", {0, 0}, {200, 100});
  view->AddComponent<RectMask2D>();
  Box("Inside", {0, 0}, {50, 50}, view);
  Box("Edge", {110, 0}, {40, 40}, view);   // 90..130: reaches 10 px into the view
  Box("Outside", {300, 0}, {40, 40}, view);
  Step();
  DrawList dl;
  canvas->Draw(dl);
  EXPECT_EQ(dl.VertexCount(), 3u * 4u) << "the view, the inside and the edge images";
}

// A label keeps its laid-out glyphs while nothing they depend on changes, and lays them out again
// for any change of its text or style, letter spacing included.
TEST_F(LayoutSkip, ALabelIsLaidOutAgainForEveryChangeOfItsTextOrStyle) {
  auto* label = Box("Label", {0, 0}, {600, 80})->AddComponent<Text>();
  label->wrap = false;
  label->SetText("abc");
  float before = label->Layout().size.x;
  ASSERT_GT(before, 0);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the text", [&] { label->SetText("abcd"); }},
      {"the size", [&] { label->SetFontSize(label->fontSize() + 8); }},
      {"the letter spacing", [&] { label->style.letterSpacing = 12; }},
  };
  for (const Case& c : cases) {
    float was = label->Layout().size.x;
    EXPECT_EQ(label->Layout().size.x, was) << c.what << ": asked twice, laid out the same";
    c.change();
    EXPECT_GT(label->Layout().size.x, was) << c.what;
  }
}
