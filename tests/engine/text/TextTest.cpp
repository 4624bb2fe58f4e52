#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextRenderer.h"

using yl::GlyphQuad;
using yl::LayoutText;
using yl::TextStyle;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    yl::Logger::SetQuiet(true);
    yl::EngineOptions o;
    o.headless = true;
    o.dataDir = std::string(YENLO_SOURCE_DIR) + "/content";  // no fonts/ there: the system folders serve
    yl::Engine::Get().Configure(o);
  }
  static TextStyle Style(int size = 32, const char* font = yl::Fonts::kUi) {
    TextStyle s;
    s.font = font;
    s.size = size;
    return s;
  }
  static std::u32string Chars(const yl::TextLayoutResult& r, int line) {
    std::u32string out;
    for (const GlyphQuad& q : r.quads)
      if (q.line == line) out.push_back(char32_t(q.codepoint));
    return out;
  }
};

TEST_F(TextTest, BothFacesOpenAndTheUiFaceIsSimplifiedChinese) {
  yl::Font* ui = yl::Fonts::Get(yl::Fonts::kUi, 32);
  yl::Font* story = yl::Fonts::Get(yl::Fonts::kStory, 32);
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(story, nullptr);
  std::string family = TTF_FontFaceFamilyName(ui->native());
  EXPECT_NE(family.find("SC"), std::string::npos) << family;
  EXPECT_TRUE(ui->HasGlyph(U'笔'));
  EXPECT_TRUE(story->HasGlyph(U'笔'));
  EXPECT_EQ(yl::Fonts::Get("NoSuchFamily", 20), nullptr);
}

TEST_F(TextTest, FontsComeFromTheDataFolderFirst) {
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / ("yl_fonts_" + std::to_string(::getpid()));
  fs::create_directories(data / "fonts");
  fs::copy_file("/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf", data / "fonts/LXGWWenKai-Regular.ttf",
                fs::copy_options::overwrite_existing);
  yl::Paths::streamingAssets = data.string();
  EXPECT_EQ(yl::Fonts::Resolve(yl::Fonts::kStory), (data / "fonts/LXGWWenKai-Regular.ttf").string());
  // not shipped there: the system folder serves
  EXPECT_EQ(yl::Fonts::Resolve(yl::Fonts::kUi), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  yl::Fonts::Register("Missing", "NoSuchFont.ttf");
  EXPECT_EQ(yl::Fonts::Resolve("Missing"), "");
  EXPECT_EQ(yl::Fonts::Get("Missing", 20), nullptr);
  yl::Paths::streamingAssets = std::string(YENLO_SOURCE_DIR) + "/content";
  fs::remove_all(data);
}

TEST_F(TextTest, OneQuadPerVisibleCharacterWithItsSourceIndex) {
  auto r = LayoutText("<b>笔</b> 墨\n<color=#ff0000>纸</color>", Style());
  // 笔 墨 纸: the space, the line break and the tags make no quads
  ASSERT_EQ(r.quads.size(), 3u);
  EXPECT_EQ(r.quads[0].charIndex, 3);   // after "<b>"
  EXPECT_EQ(r.quads[1].charIndex, 9);   // after "</b> "
  EXPECT_EQ(r.quads[2].charIndex, 26);  // after "\n<color=#ff0000>" (15 code points)
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.quads[size_t(i)].visibleIndex, i);
  EXPECT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].startChar, 26);  // the line's first character, past its opening tag
  EXPECT_EQ(r.quads[2].line, 1);
  EXPECT_GT(r.quads[2].pos[0].y, r.quads[0].pos[3].y - 1);  // the second line is below
  EXPECT_EQ(r.quads[2].color[0], (yl::Color{1, 0, 0, 1}));
  EXPECT_EQ(r.plain, U"笔 墨\n纸");
  // quads are upright rectangles in reading order
  for (const GlyphQuad& q : r.quads) {
    EXPECT_GT(q.Width(), 5);
    EXPECT_GT(q.Height(), 5);
    EXPECT_NE(q.texture, nullptr);
  }
  EXPECT_LT(r.quads[0].pos[1].x, r.quads[1].pos[0].x + 1);
}

TEST_F(TextTest, ChineseBreaksAnywhereLatinWordsStayWhole) {
  TextStyle s = Style(32);
  float cjk = yl::Fonts::Get(s.font, 32)->GetGlyph(U'字').advance;
  auto r = LayoutText("永字八法笔墨纸砚", s, cjk * 3.5f);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(Chars(r, 0), U"永字八");
  EXPECT_EQ(Chars(r, 1), U"法笔墨");
  EXPECT_EQ(Chars(r, 2), U"纸砚");

  float width = yl::MeasureText("hello wor", s).x;
  auto l = LayoutText("hello world again", s, width);
  ASSERT_GE(l.lines.size(), 2u);
  EXPECT_EQ(Chars(l, 0), U"hello");
  EXPECT_EQ(Chars(l, 1).substr(0, 5), U"world");
  EXPECT_EQ(l.lines[1].startChar, 6);  // the space is dropped at the break

  // a word longer than the line breaks where it must instead of overflowing forever
  auto longWord = LayoutText("abcdefghijklmnopqrstuvwxyz", s, width);
  EXPECT_GE(longWord.lines.size(), 2u);
  for (auto& line : longWord.lines) EXPECT_LE(line.width, width + 1);

  // mixed: Chinese may break next to a latin word, the word itself stays together
  auto mix = LayoutText("中文text中文", s, cjk * 2 + yl::MeasureText("tex", s).x);
  for (size_t i = 0; i < mix.lines.size(); ++i) {
    std::u32string c = Chars(mix, int(i));
    bool hasPart = c.find(U't') != std::u32string::npos;
    if (hasPart) {
      EXPECT_NE(c.find(U"text"), std::u32string::npos) << "line " << i;
    }
  }
}

TEST_F(TextTest, PunctuationKeepsToItsNeighbourAcrossAWrap) {
  TextStyle s = Style(32);
  float cjk = yl::Fonts::Get(s.font, 32)->GetGlyph(U'字').advance;
  struct Case {
    const char* text;
    std::u32string first, second;
  } cases[] = {
      {"永字八。法", U"永字", U"八。法"},      // a full stop would open the second line
      {"永字八，法", U"永字", U"八，法"},
      {"永字（八法", U"永字", U"（八法"},      // an opening bracket would end the first line
      {"永字八法。", U"永字八", U"法。"},
      {"这里。", U"这里。", U""},              // fits: nothing moves
  };
  for (const Case& c : cases) {
    auto r = LayoutText(c.text, s, cjk * 3.5f);
    EXPECT_EQ(Chars(r, 0), c.first) << c.text;
    if (!c.second.empty()) {
      ASSERT_GE(r.lines.size(), 2u) << c.text;
      EXPECT_EQ(Chars(r, 1), c.second) << c.text;
    }
  }
}

TEST_F(TextTest, RichTextTagsChangeSizeStyleAndColour) {
  auto r = LayoutText("大<size=64>大</size>大<color=#00ff0080>绿</color><b>粗</b>粗", Style(32));
  ASSERT_EQ(r.quads.size(), 6u);
  EXPECT_GT(r.quads[1].Height(), r.quads[0].Height() * 1.6f);
  EXPECT_NEAR(r.quads[2].Height(), r.quads[0].Height(), 1);  // </size> restores
  EXPECT_NEAR(r.quads[3].color[0].g, 1, 1e-3);
  EXPECT_NEAR(r.quads[3].color[0].a, 128 / 255.f, 1e-2);
  // bold ink is wider than regular ink of the same character
  EXPECT_GT(r.quads[4].Width(), r.quads[5].Width());
  // all glyphs sit on one baseline: the big one reaches higher, not lower
  EXPECT_LT(r.quads[1].pos[0].y, r.quads[0].pos[0].y);
}

TEST_F(TextTest, CharactersTheFaceLacksComeFromTheOtherFace) {
  yl::Fonts::Clear();
  yl::Font* ui = yl::Fonts::Get(yl::Fonts::kUi, 30);
  ASSERT_FALSE(ui->HasGlyph(0x4DC0));  // a hexagram sign only the story face draws
  auto r = LayoutText("\u4DC0", Style(30));
  ASSERT_EQ(r.quads.size(), 1u);
  EXPECT_GT(r.quads[0].Width(), 5);
  EXPECT_TRUE(yl::Fonts::Get(yl::Fonts::kStory, 30)->IsCached(0x4DC0));
}

TEST_F(TextTest, MalformedTagsAreShownAsText) {
  for (const char* t : {"<size=abc>x", "<color=#zz>x", "<unknown>x", "<b x"}) {
    auto r = LayoutText(t, Style());
    EXPECT_GT(r.quads.size(), 1u) << t;
    EXPECT_EQ(r.quads.front().codepoint, uint32_t('<')) << t;
  }
  EXPECT_EQ(yl::StripRichText("<b>粗</b><i>斜</i><size=40>大</size><color=red>红</color>"), "粗斜大红");
  // stray closing tags do not underflow the style stacks
  auto r = LayoutText("</size></color></b>a", Style(20));
  ASSERT_EQ(r.quads.size(), 1u);
  EXPECT_EQ(r.quads[0].color[0], yl::Color::White());
  // broken UTF-8 becomes a replacement character instead of stopping the layout
  auto bad = LayoutText(std::string("a\xff") + "b", Style(20));
  EXPECT_EQ(bad.plain, U"a\uFFFDb");
}

TEST_F(TextTest, AlignmentAndLineSpacing) {
  TextStyle s = Style(32);
  s.align = yl::TextAlign::Center;
  auto c = LayoutText("字", s, 300);
  float mid = (c.quads[0].pos[0].x + c.quads[0].pos[1].x) / 2;
  EXPECT_NEAR(mid, 150, 4);
  s.align = yl::TextAlign::Right;
  auto r = LayoutText("字", s, 300);
  EXPECT_NEAR(r.quads[0].pos[1].x, 300, 5);
  s.align = yl::TextAlign::Left;
  auto one = LayoutText("一\n二", s);
  s.lineSpacing = 2;
  auto two = LayoutText("一\n二", s);
  float gap1 = one.lines[1].baseline - one.lines[0].baseline, gap2 = two.lines[1].baseline - two.lines[0].baseline;
  EXPECT_NEAR(gap2, gap1 * 2, 1);
  s.valign = yl::TextVAlign::Bottom;
  auto bottom = LayoutText("一", s, 0, 400);
  EXPECT_NEAR(bottom.lines[0].top + bottom.lines[0].height, 400, 1);
}

TEST_F(TextTest, GlyphsAreRenderedOnceIntoTheAtlas) {
  yl::Fonts::Clear();
  yl::Font* f = yl::Fonts::Get(yl::Fonts::kStory, 40);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsCached(U'砚'));
  f->Prewarm("砚台");
  EXPECT_TRUE(f->IsCached(U'砚'));
  size_t n = f->CachedGlyphs();
  const yl::Glyph& g1 = f->GetGlyph(U'砚');
  const yl::Glyph& g2 = f->GetGlyph(U'砚');
  EXPECT_EQ(&g1, &g2);
  EXPECT_EQ(f->CachedGlyphs(), n);
  ASSERT_GE(g1.page, 0);
  // the atlas holds white ink where the glyph is: tint happens at draw time
  auto& page = f->Pages()[size_t(g1.page)];
  int inked = 0;
  for (int y = int(g1.px.y); y < int(g1.px.y + g1.px.h); ++y)
    for (int x = int(g1.px.x); x < int(g1.px.x + g1.px.w); ++x) inked += page->AlphaAt(x, y) > 0.5f;
  EXPECT_GT(inked, 50);
  const auto* px = static_cast<const uint8_t*>(page->surface()->pixels);
  int cx = int(g1.px.x + g1.px.w / 2), cy = int(g1.px.y + g1.px.h / 2);
  for (int y = cy - 3; y < cy + 3; ++y)
    for (int x = cx - 3; x < cx + 3; ++x) {
      const uint8_t* p = px + y * page->surface()->pitch + x * 4;
      if (p[3] > 200) {
        EXPECT_EQ(p[0], 255);
      }
    }
  // hundreds of big glyphs spill onto new pages instead of overwriting old ones
  yl::Font* big = yl::Fonts::Get(yl::Fonts::kUi, 48);
  const yl::Glyph first = big->GetGlyph(0x4E00);
  ASSERT_GE(first.page, 0);
  auto ink = [&](const yl::Glyph& g) {
    auto& pg = big->Pages()[size_t(g.page)];
    int n = 0;
    for (int y = int(g.px.y); y < int(g.px.y + g.px.h); ++y)
      for (int x = int(g.px.x); x < int(g.px.x + g.px.w); ++x) n += pg->AlphaAt(x, y) > 0.5f;
    return n;
  };
  int before = ink(first);
  size_t pages = big->Pages().size();
  for (uint32_t c = 0x4E01; c < 0x4E00 + 700; ++c) big->GetGlyph(c);
  EXPECT_GT(big->Pages().size(), pages);
  EXPECT_EQ(ink(first), before);
}

TEST_F(TextTest, MixedSizesAndStylesShareAtlasPagesAndBatch) {
  yl::Fonts::Clear();  // a fresh atlas, so no page happens to fill up in the middle
  auto r = LayoutText("常<b>粗</b><i>斜</i><size=60>大</size><size=18>小</size>", Style(30));
  ASSERT_EQ(r.quads.size(), 5u);
  yl::DrawList dl;
  r.Draw(dl);
  EXPECT_EQ(dl.BatchCount(), 1u);
}

TEST_F(TextTest, SceneLoadPrewarmsTheGlyphsOfTextRenderers) {
  yl::World::Get().Reset();
  yl::World::Get().SetScenesDir(std::string(YENLO_SOURCE_DIR) + "/content/scenes");
  yl::Font* f = yl::Fonts::Get(yl::Fonts::kUi, 36);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(yl::World::Get().LoadSceneNow("sandbox"));
  // nothing has been drawn yet, but the scene's texts are in the atlas
  EXPECT_TRUE(f->IsCached(U'汉'));
  EXPECT_TRUE(f->IsCached(U'美'));
  yl::World::Get().Reset();
}
