#pragma once
// Text layout: ONE QUAD PER VISIBLE CHARACTER, in text order, so typing reveals, vertical
// layout, offsets and mirroring can act on quads. Positions are in pixels with y DOWN from the
// top-left of the layout box (the UI's space); world text flips y when it draws.
// Rich text: <b> </b> <i> </i> <size=N> </size> <color=#rrggbb(aa)> <color=name> </color>;
// unknown or malformed tags are shown as plain text. Wrapping: Chinese/Japanese characters break
// anywhere, latin words stay whole (a word longer than the line breaks where it must).
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/text/Font.h"

namespace yl {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextStyle {
  std::string font = Fonts::kUi;
  int size = 32;
  Color color = Color::White();
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  float lineSpacing = 1;      // multiple of the font's line height
  float letterSpacing = 0;    // extra pixels between characters
  bool richText = true;
  bool wrap = true;
  bool bold = false, italic = false;
};

struct GlyphQuad {
  Vec2 pos[4];   // top-left, top-right, bottom-right, bottom-left (pixels, y down)
  Vec2 uv[4];
  Color color[4];
  TexturePtr texture;  // atlas page (null for a missing glyph)
  int charIndex = 0;   // index into the source text's code points, tags included
  int visibleIndex = 0;
  int line = 0;
  uint32_t codepoint = 0;
  float Width() const { return pos[1].x - pos[0].x; }
  float Height() const { return pos[3].y - pos[0].y; }
};

struct TextLine {
  int firstQuad = 0, quadCount = 0;
  int startChar = 0;  // code point index of its first character in the source text
  float width = 0, top = 0, baseline = 0, height = 0;
};

struct TextLayoutResult {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  Vec2 size;          // extent of the laid out text
  std::u32string plain;  // the text without tags
  // Adds the quads with an offset and tint (alpha multiplies).
  void Draw(DrawList& dl, Vec2 offset = {0, 0}, Color tint = Color::White()) const;
};

// A run of characters with one style, after tags are read.
struct RichRun {
  std::u32string text;
  std::vector<int> sourceIndex;  // code point index in the source for each character
  int size = 0;
  int style = kStyleNormal;
  Color color;
};
std::vector<RichRun> ParseRichText(const std::string& utf8, const TextStyle& base);
// The text without tags (what the reader sees).
std::string StripRichText(const std::string& utf8);

// Lays out in a box of `boxWidth` (<= 0: no wrapping) and `boxHeight` (for vertical alignment,
// <= 0: top).
TextLayoutResult LayoutText(const std::string& utf8, const TextStyle& style, float boxWidth = 0,
                            float boxHeight = 0);
// Preferred size without wrapping.
Vec2 MeasureText(const std::string& utf8, const TextStyle& style);
bool IsCjkBreakable(uint32_t cp);

}  // namespace yl
