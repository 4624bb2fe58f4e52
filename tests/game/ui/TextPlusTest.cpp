#include <gtest/gtest.h>

#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "game/ui/TextPlus.h"
#include "tests/game/core/GameFixture.h"

namespace {

yl::GlyphQuad Box(float x, float y, float w, float h, int line = 0) {
  yl::GlyphQuad q;
  q.pos[0] = {x, y};
  q.pos[1] = {x + w, y};
  q.pos[2] = {x + w, y + h};
  q.pos[3] = {x, y + h};
  for (auto& c : q.color) c = yl::Color::White();
  q.line = line;
  return q;
}

// Line starts are code point indices, as the layout reports them.
TEST(TextPlusBreak, NoLineBeginsWithPunctuation) {
  struct Case {
    const char* text;
    std::vector<int> starts;
    const char* want;
  } cases[] = {
      // "，" would open the second line: the character before it comes down too.
      {"天上有两个太阳，一个是日", {0, 7}, "天上有两个太\n阳，一个是日"},
      // Two marks in a row: the last ordinary character before both comes down.
      {"你好吗？！我很好", {0, 4}, "你好\n吗？！我很好"},
      {"你好吗？！我很好", {0, 3}, "你好\n吗？！我很好"},
      // A line that already begins with a character is left alone.
      {"一二三四五六", {0, 3}, "一二三四五六"},
      // Every later line is looked at, and the first insertion shifts the second check.
      {"甲乙。丙丁。戊己", {0, 2, 5}, "甲\n乙。丙\n丁。戊己"},
      // Closing quotes and brackets count as well.
      {"他说好」然后）", {0, 3, 6}, "他说\n好」然\n后）"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textplus::BreakBeforePunctuation(c.text, c.starts), c.want) << c.text;
}

TEST(TextPlusBreak, PunctuationIsTheUnicodeClassNotSymbols) {
  for (char32_t p : {U'，', U'。', U'！', U'？', U'、', U'；', U'：', U'」', U'）', U'…', U'—', U'.', U','})
    EXPECT_TRUE(textplus::IsPunctuation(p)) << uint32_t(p);
  for (char32_t n : {U'字', U'a', U'1', U'+', U'$', U'~', U' '}) EXPECT_FALSE(textplus::IsPunctuation(n)) << uint32_t(n);
}

TEST(TextPlusVertical, CharactersStackAndWrapIntoTheNextColumn) {
  // y down: the top is at 10; 30-unit characters with a 14 gap in a 100-high rectangle.
  std::vector<yl::GlyphQuad> q = {Box(0, 10, 30, 30), Box(30, 10, 30, 30), Box(60, 10, 30, 30), Box(90, 10, 30, 30)};
  textplus::Vertical(q, 100, 14, 14, false);
  EXPECT_FLOAT_EQ(q[0].pos[0].y, 10);
  EXPECT_FLOAT_EQ(q[1].pos[0].y, 10 + 44);
  EXPECT_FLOAT_EQ(q[1].pos[0].x, 0);
  // The third would end 118 below the top: it goes to the top of a column shifted by 14.
  EXPECT_FLOAT_EQ(q[2].pos[0].y, 10);
  EXPECT_FLOAT_EQ(q[2].pos[0].x, 14);
  EXPECT_FLOAT_EQ(q[2].pos[2].y, 40);
  EXPECT_FLOAT_EQ(q[3].pos[0].y, 10 + 44);
  EXPECT_FLOAT_EQ(q[3].pos[0].x, 14);
}

TEST(TextPlusVertical, CentringLinesNarrowCharactersUpUnderWideOnes) {
  std::vector<yl::GlyphQuad> q = {Box(0, 0, 20, 30), Box(20, 0, 40, 30), Box(60, 0, 10, 30)};
  textplus::Vertical(q, 1000, 5, 14, true);
  auto mid = [](const yl::GlyphQuad& g) { return (g.pos[0].x + g.pos[1].x) / 2; };
  EXPECT_FLOAT_EQ(mid(q[0]), 20);  // widest is 40: the first moves right by 10
  EXPECT_FLOAT_EQ(mid(q[1]), mid(q[0]));
  EXPECT_FLOAT_EQ(mid(q[2]), mid(q[1]));
  EXPECT_FLOAT_EQ(q[2].Width(), 10);
}

TEST(TextPlusMirror, EachGlyphFlipsInPlaceKeepingItsTexture) {
  std::vector<yl::GlyphQuad> q = {Box(5, 0, 10, 20)};
  q[0].uv[0] = {0, 0};
  q[0].uv[1] = {1, 0};
  textplus::Mirror(q);
  EXPECT_FLOAT_EQ(q[0].pos[0].x, 15);
  EXPECT_FLOAT_EQ(q[0].pos[1].x, 5);
  EXPECT_FLOAT_EQ(q[0].pos[3].x, 15);
  EXPECT_EQ(q[0].uv[0].x, 0);  // texture stays: the picture is drawn reversed
}

TEST(TextPlusOffset, EachCharacterGetsItsOwnLinesOffset) {
  std::vector<yl::GlyphQuad> q = {Box(0, 0, 10, 10, 0), Box(10, 0, 10, 10, 0), Box(0, 20, 10, 10, 1),
                                  Box(10, 20, 10, 10, 1)};
  textplus::LineOffset(q, 100, 3);
  EXPECT_FLOAT_EQ(q[0].pos[0].x, 0);
  EXPECT_FLOAT_EQ(q[1].pos[0].x, 13);
  EXPECT_FLOAT_EQ(q[2].pos[0].x, 100);
  EXPECT_FLOAT_EQ(q[3].pos[0].x, 113);
}

TEST(TextPlusFade, RevealFrontAndFinalOpacity) {
  HermiteCurve c = HermiteCurve::TypingDefault();
  EXPECT_NEAR(c.Evaluate(0.5f), 1 - 0.125f, 1e-5);
  // A single character follows p itself and stays full after 1.
  EXPECT_FLOAT_EQ(textplus::FadeOpacity(0, 1, 0.4f, c), 0.4f);
  EXPECT_FLOAT_EQ(textplus::FadeOpacity(0, 1, 1.7f, c), 1.f);
  // Nothing shows at p = 0; characters ahead of the front stay hidden.
  EXPECT_EQ(textplus::FadeOpacity(0, 5, 0, c), 0);
  EXPECT_EQ(textplus::FadeOpacity(3, 5, 0.5f, c), 0);
  EXPECT_GT(textplus::FadeOpacity(1, 5, 0.5f, c), 0);
  // At the end of typing the last character is at 1 - (1/1.7)^3.
  std::vector<yl::GlyphQuad> q(4, Box(0, 0, 1, 1));
  textplus::Fade(q, 1.7f, c, 0.5f);
  float last = float(std::nearbyint((1 - std::pow(1 / 1.7f, 3.f)) * 255)) / 255 * 0.5f;
  EXPECT_FLOAT_EQ(q[3].color[0].a, last);
  EXPECT_GT(q[0].color[0].a, q[3].color[0].a);
  EXPECT_FLOAT_EQ(q[0].color[2].r, 1);  // colour kept, alpha replaced
}

class TextPlusLabel : public GameTest {};

TEST_F(TextPlusLabel, TypingTenCharactersTakesHalfASecondAfterTheFirstFrame) {
  if (!yl::Fonts::Get(yl::Fonts::kUi, 32)) GTEST_SKIP() << "no interface font on this machine";
  ASSERT_TRUE(LoadScene("t", R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"id": "l", "name": "Label", "components": [{"type": "RectTransform", "size": [1200, 200]},
      {"type": "Text", "fontSize": 32}, {"type": "TextPlus", "isFadeTyper": true}]}]}]})"));
  auto* tp = yl::World::Get().Find("Label")->GetComponent<TextPlus>();
  ASSERT_TRUE(tp);
  bool done = false;
  tp->DoTextAuto("一二三四五六七八九十", 0.05f, [&](yl::TweenPtr) { done = true; });
  EXPECT_FLOAT_EQ(tp->typerPercentageValue, 0);
  Step();  // the label is laid out
  EXPECT_EQ(tp->RealTextCharCount(), 10);
  Step(28);  // 29 frames: 0.483 s of typing
  EXPECT_FALSE(done);
  EXPECT_TRUE(tp->IsTyping());
  Step(2);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(tp->typerPercentageValue, 1.7f);

  // Stopping freezes the reveal where it is; a new typing starts again from 0.
  tp->DoTextAuto("一二三四", 0.05f);
  Step(6);
  tp->StopTweener();
  float p = tp->typerPercentageValue;
  EXPECT_GT(p, 0);
  EXPECT_LT(p, 1.7f);
  Step(10);
  EXPECT_FLOAT_EQ(tp->typerPercentageValue, p);
}

TEST_F(TextPlusLabel, SetTextSkipPointMendsTheLabelsOwnLineBreaks) {
  if (!yl::Fonts::Get(yl::Fonts::kUi, 40)) GTEST_SKIP() << "no interface font on this machine";
  // Five 40-pixel characters fit a 210-wide label: "（" would start the second line (the layout
  // itself only keeps closing marks off a line start).
  ASSERT_TRUE(LoadScene("t", R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas",
      "scaleMode": "ConstantPixelSize"}],
    "children": [{"id": "l", "name": "Label", "components": [{"type": "RectTransform", "size": [210, 400]},
      {"type": "Text", "fontSize": 40}, {"type": "TextPlus"}]}]}]})"));
  auto* tp = yl::World::Get().Find("Label")->GetComponent<TextPlus>();
  tp->Text()->SetText("一二三四五（六七");
  const auto& before = tp->Text()->Layout();
  ASSERT_GE(before.lines.size(), 2u);
  ASSERT_EQ(before.lines[1].startChar, 5) << "the layout's wrap moved; the case needs another width";
  tp->SetTextSkipPoint("一二三四五（六七");
  EXPECT_EQ(tp->Text()->text(), "一二三四\n五（六七");
  for (const auto& l : tp->Text()->Layout().lines)
    if (l.quadCount > 0) EXPECT_FALSE(textplus::IsPunctuation(tp->Text()->Layout().quads[size_t(l.firstQuad)].codepoint));
}

}  // namespace
