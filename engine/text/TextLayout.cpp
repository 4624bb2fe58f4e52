/*
 * Turns UTF-8 text with optional tags into positioned, coloured quads, one for each character that
 * has a bitmap. Text is decoded to code points, and Flatten resolves the tags into one style per
 * character while keeping its index in the source. LayoutText then works in two passes: the first
 * picks fonts, advances a pen and wraps lines, the second finds line heights, aligns and emits
 * quads. ParseRichText and StripRichText reuse the same flattening, so they agree with the layout
 * on what counts as a tag.
 */
#include "engine/text/TextLayout.h"

#include <string_view>

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace yl {

namespace {

// Each bad byte becomes one code point, so source indices stay defined for damaged text.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  auto it = s.begin();
  while (it != s.end()) {
    try {
      out.push_back(utf8::next(it, s.end()));
    } catch (const std::exception&) {
      out.push_back(0xFFFD);  // a broken byte shows as a replacement character, not a crash
      ++it;
    }
  }
  return out;
}

std::string Encode(const std::u32string& s) {
  std::string out;
  // utf8::append throws on invalid code points; text that came through Decode has none.
  for (char32_t c : s) utf8::append(uint32_t(c), std::back_inserter(out));
  return out;
}

// The match is exact and case-sensitive, and c is left alone when the name is unknown.
bool NamedColor(const std::string& n, Color& c) {
  static const std::pair<const char*, Color> table[] = {
      {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
      {"green", {0, 0.5f, 0, 1}},     {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
      {"yellow", {1, 1, 0, 1}},       {"orange", {1, 0.65f, 0, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.65f, 0.16f, 0.16f, 1}},
  };
  for (auto& [name, col] : table)
    if (n == name) {
      c = col;
      return true;
    }
  return false;
}

// src is the index among the decoded code points, tags included: in "<b>Hi" the H has src 3.
struct StyledChar {
  char32_t cp;
  int src;
  int size;
  int style;
  Color color;
};

std::vector<StyledChar> Flatten(const std::u32string& text, const TextStyle& base) {
  std::vector<StyledChar> out;
  // The base style sits at the bottom of both stacks and is never popped, so back() is valid even
  // after surplus closing tags.
  std::vector<int> sizes{base.size};
  std::vector<Color> colors{base.color};
  // Bold and italic are depths rather than flags: in "<b><b>x</b>y" the y is still bold.
  int bold = base.bold ? 1 : 0, italic = base.italic ? 1 : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (base.richText && text[i] == U'<') {
      size_t close = text.find(U'>', i + 1);
      // The limit keeps a stray '<' in prose from pairing with a '>' far away.
      if (close != std::u32string::npos && close - i <= 40) {
        std::string tag = Encode(text.substr(i + 1, close - i - 1));
        bool ok = true;
        if (tag == "b") ++bold;
        else if (tag == "/b") bold = std::max(0, bold - 1);
        else if (tag == "i") ++italic;
        else if (tag == "/i") italic = std::max(0, italic - 1);
        else if (tag == "/size") { if (sizes.size() > 1) sizes.pop_back(); }
        else if (tag == "/color") { if (colors.size() > 1) colors.pop_back(); }
        else if (tag.rfind("size=", 0) == 0) {
          char* end = nullptr;
          long v = std::strtol(tag.c_str() + 5, &end, 10);
          // The whole value must be a number, so "size=40px" is refused and shown as text.
          if (end && *end == 0 && v > 0 && v <= 512) sizes.push_back(int(v));
          else ok = false;
        } else if (tag.rfind("color=", 0) == 0) {
          std::string v = tag.substr(6);
          // Strips one matching pair of quotes, so color="red" and color=red mean the same.
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
          Color c;
          if ((v[0] == '#' && Color::FromHex(v.c_str(), c)) || NamedColor(v, c)) colors.push_back(c);
          else ok = false;
        } else {
          ok = false;
        }
        if (ok) {
          // Jumps to the '>', and the loop's increment passes it. A refused tag falls through
          // instead, and its '<' and the characters after it are added as ordinary text.
          i = close;
          continue;
        }
      }
    }
    int st = (bold ? kStyleBold : 0) | (italic ? kStyleItalic : 0);
    out.push_back({text[i], int(i), sizes.back(), st, colors.back()});
  }
  return out;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Closing punctuation never opens a line and opening punctuation never ends one: a wrap moves
// the character before it (or after it) along.
bool NoLineStart(char32_t c) {
  static constexpr std::u32string_view set = U"。，、；：？！）」』】》〉〕〗”’…—～·,.;:?!)]}%";
  return set.find(c) != std::u32string_view::npos;
}
bool NoLineEnd(char32_t c) {
  static constexpr std::u32string_view set = U"（「『【《〈〔〖“‘([{";
  return set.find(c) != std::u32string_view::npos;
}

}  // namespace

bool IsCjkBreakable(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) ||   // radicals, punctuation, kana, unified ideographs
         (cp >= 0xAC00 && cp <= 0xD7AF) ||   // hangul
         (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
         (cp >= 0xFE30 && cp <= 0xFE4F) ||   // compatibility forms
         (cp >= 0xFF00 && cp <= 0xFFEF) ||   // full-width forms
         (cp >= 0x20000 && cp <= 0x3FFFF);   // extension planes
}

std::vector<RichRun> ParseRichText(const std::string& utf8, const TextStyle& base) {
  std::vector<RichRun> runs;
  for (const StyledChar& c : Flatten(Decode(utf8), base)) {
    // Runs split on a change of style, not on tags: "a<b></b>c" gives a single run.
    if (runs.empty() || runs.back().size != c.size || runs.back().style != c.style || !(runs.back().color == c.color))
      runs.push_back({{}, {}, c.size, c.style, c.color});
    runs.back().text.push_back(c.cp);
    runs.back().sourceIndex.push_back(c.src);
  }
  return runs;
}

std::string StripRichText(const std::string& utf8) {
  TextStyle s;
  std::u32string out;
  for (const StyledChar& c : Flatten(Decode(utf8), s)) out.push_back(c.cp);
  return Encode(out);
}

TextLayoutResult LayoutText(const std::string& utf8, const TextStyle& style, float boxWidth, float boxHeight) {
  TextLayoutResult res;
  std::vector<StyledChar> chars = Flatten(Decode(utf8), style);
  for (auto& c : chars) res.plain.push_back(c.cp);

  struct Item {
    const StyledChar* ch;
    Font* font;
    const Glyph* glyph;
    float x, adv;
  };
  struct Line {
    std::vector<Item> items;
    int startChar = 0;
  };
  // There is always at least one line, so empty text still has a height and back() is valid.
  std::vector<Line> lines(1);
  lines[0].startChar = chars.empty() ? 0 : chars[0].src;
  bool wrap = style.wrap && boxWidth > 0;
  float penX = 0;
  int lastBreak = -1;  // items before this index may stay on the line when wrapping
  char32_t prev = 0;
  Font* prevFont = nullptr;

  int lastSize = -1, lastStyle = -1;
  Font* lastFont = nullptr;
  auto fontFor = [&](const StyledChar& c) -> Font* {
    // Neighbouring characters mostly share a style, so remembering the last font spares building a
    // cache key for each one.
    if (c.size != lastSize || c.style != lastStyle) {
      lastFont = Fonts::Get(style.font, c.size, c.style);
      lastSize = c.size;
      lastStyle = c.style;
    }
    Font* f = lastFont;
    // ASCII is taken without a check. For the rest, the first font is also the last resort and
    // supplies its missing-glyph box when no other face has the character.
    if (f && (c.cp < 0x80 || f->GetGlyph(c.cp).present)) return f;
    // fall back to the other built-in face for characters the first one lacks
    for (const char* other : {Fonts::kUi, Fonts::kStory}) {
      if (style.font == other) continue;
      Font* g = Fonts::Get(other, c.size, c.style);
      if (g && g->HasGlyph(c.cp)) return g;
    }
    return f;
  };

  for (size_t i = 0; i < chars.size(); ++i) {
    const StyledChar& c = chars[i];
    if (c.cp == U'\n') {
      lines.emplace_back();
      // In "ab\ncd" the second line starts at 3; after a final newline the start is one past it.
      lines.back().startChar = i + 1 < chars.size() ? chars[i + 1].src : c.src + 1;
      penX = 0;
      lastBreak = -1;
      prev = 0;
      continue;
    }
    // Dropping the carriage return makes "\r\n" a single line break.
    if (c.cp == U'\r') continue;
    Font* f = fontFor(c);
    if (!f) continue;
    const Glyph& g = f->GetGlyph(c.cp);
    // Kerning pairs exist only within one font, so a change of font gets none.
    float kern = (prevFont == f) ? f->Kerning(prev, c.cp) : 0;
    float adv = g.advance + style.letterSpacing;
    Line* line = &lines.back();
    bool cjk = IsCjkBreakable(c.cp);
    if (!line->items.empty()) {
      char32_t p = line->items.back().ch->cp;
      bool between = IsSpace(p) || ((cjk || IsCjkBreakable(p)) && !IsSpace(c.cp));
      // Runs before the overflow test, so a break directly before this character counts. In "你好。"
      // the full stop may not open a line, so the last break stays before 好, which then wraps
      // along with it.
      if (between && !NoLineStart(c.cp) && !NoLineEnd(p)) lastBreak = int(line->items.size());
    }
    // Spaces never cause a wrap and may hang over the edge. The half pixel absorbs rounding when a
    // box is exactly as wide as its text.
    if (wrap && !IsSpace(c.cp) && !line->items.empty() && penX + kern + g.offsetX + std::max(g.width, g.advance) > boxWidth + 0.5f) {
      // move the unfinished word (or nothing, for a break right here) to a new line
      int cut = lastBreak > 0 ? lastBreak : int(line->items.size());
      std::vector<Item> carry(line->items.begin() + cut, line->items.end());
      line->items.resize(size_t(cut));
      lines.emplace_back();
      line = &lines.back();
      while (!carry.empty() && IsSpace(carry.front().ch->cp)) carry.erase(carry.begin());
      penX = 0;
      for (Item it : carry) {
        it.x = penX;
        penX += it.adv;
        line->items.push_back(it);
      }
      line->startChar = line->items.empty() ? c.src : line->items.front().ch->src;
      // The carried items come after the latest break, so none of them offers another.
      lastBreak = -1;
      kern = 0;
    }
    // spaces that open a wrapped line are dropped (a line after "\n" keeps them)
    if (wrap && line->items.empty() && IsSpace(c.cp) && lines.size() > 1 && i > 0 && chars[i - 1].cp != U'\n') continue;
    penX += kern;
    // The items point into chars, which must not change size from here on.
    line->items.push_back({&c, f, &g, penX, adv});
    penX += adv;
    prev = c.cp;
    prevFont = f;
  }

  // vertical metrics per line, then alignment
  float y = 0, maxW = 0;
  std::vector<float> widths, tops, bases, heights;
  for (Line& l : lines) {
    float asc = 0, lh = 0, w = 0;
    for (const Item& it : l.items) {
      asc = std::max(asc, it.font->ascent());
      lh = std::max(lh, it.font->lineHeight());
      // Taking the width at the last non-space character keeps trailing spaces from shifting
      // centred or right-aligned lines.
      if (!IsSpace(it.ch->cp)) w = it.x + it.adv;
    }
    if (l.items.empty()) {
      // A blank line takes its height from the base style; the fixed ratios stand in when no font
      // could be opened.
      Font* f = Fonts::Get(style.font, style.size, 0);
      asc = f ? f->ascent() : style.size * 0.8f;
      lh = f ? f->lineHeight() : style.size * 1.2f;
    }
    widths.push_back(w);
    tops.push_back(y);
    // The tallest ascent sets the baseline, so characters of mixed sizes on a line stand on the
    // same one.
    bases.push_back(y + asc);
    heights.push_back(lh);
    y += lh * style.lineSpacing;
    maxW = std::max(maxW, w);
  }
  // Line spacing scales the step between lines but not the last line: two lines of height 40 at
  // spacing 1.5 have tops 0 and 60 and a total of 100.
  float totalH = lines.empty() ? 0 : tops.back() + heights.back();
  // Without a box, lines align within the widest one.
  float alignW = boxWidth > 0 ? boxWidth : maxW;
  float dy = 0;
  if (boxHeight > 0) {
    // Text taller than its box gives a negative shift: 140 in a box of 100 moves up by 20 and
    // overflows equally at both ends.
    if (style.valign == TextVAlign::Middle) dy = (boxHeight - totalH) * 0.5f;
    else if (style.valign == TextVAlign::Bottom) dy = boxHeight - totalH;
  }
  int visible = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    Line& l = lines[li];
    float dx = 0;
    if (style.align == TextAlign::Center) dx = (alignW - widths[li]) * 0.5f;
    else if (style.align == TextAlign::Right) dx = alignW - widths[li];
    TextLine tl;
    tl.firstQuad = int(res.quads.size());
    tl.startChar = l.startChar;
    tl.width = widths[li];
    tl.top = tops[li] + dy;
    tl.baseline = bases[li] + dy;
    tl.height = heights[li];
    for (const Item& it : l.items) {
      const Glyph& g = *it.glyph;
      if (g.page < 0) continue;  // spaces make no quad
      GlyphQuad q;
      float x0 = dx + it.x + g.offsetX, y0 = tl.baseline + g.offsetY;
      q.pos[0] = {x0, y0};
      q.pos[1] = {x0 + g.width, y0};
      q.pos[2] = {x0 + g.width, y0 + g.height};
      q.pos[3] = {x0, y0 + g.height};
      q.uv[0] = {g.uv.x, g.uv.y};
      q.uv[1] = {g.uv.x + g.uv.w, g.uv.y};
      q.uv[2] = {g.uv.x + g.uv.w, g.uv.y + g.uv.h};
      q.uv[3] = {g.uv.x, g.uv.y + g.uv.h};
      for (auto& c : q.color) c = it.ch->color;
      q.texture = it.font->Pages()[size_t(g.page)];
      q.charIndex = it.ch->src;
      // Counts quads only: in "<b>A B" the B has charIndex 5 but visibleIndex 1.
      q.visibleIndex = visible++;
      q.line = int(li);
      q.codepoint = uint32_t(it.ch->cp);
      res.quads.push_back(q);
    }
    tl.quadCount = int(res.quads.size()) - tl.firstQuad;
    res.lines.push_back(tl);
  }
  // The size is that of the text, not of the box, and leaves out the alignment shift.
  res.size = {maxW, totalH};
  return res;
}

// Newlines still start new lines, and trailing spaces add nothing to the width.
Vec2 MeasureText(const std::string& utf8, const TextStyle& style) {
  TextStyle s = style;
  s.wrap = false;
  return LayoutText(utf8, s).size;
}

void TextLayoutResult::Draw(DrawList& dl, Vec2 offset, Color tint) const {
  for (const GlyphQuad& q : quads) {
    if (!q.texture) continue;
    Vec2 p[4];
    Color c[4];
    for (int k = 0; k < 4; ++k) {
      p[k] = q.pos[k] + offset;
      // The tint multiplies the character's own colour, so a white tint leaves tag colours
      // unchanged.
      c[k] = q.color[k] * tint;
    }
    dl.AddQuad(q.texture, p, q.uv, c, BlendMode::Alpha);
  }
}

}  // namespace yl
