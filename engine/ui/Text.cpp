/*
 * Lays out a label's string at the size it has on screen and draws the glyph quads tinted with the
 * graphic's colour. Draw takes the cached quads from Layout, which rebuilds them when an input
 * held in key_ has changed, and maps them through local units to screen pixels. PreferredSize
 * measures separately, at scale 1.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Registry.h"

namespace yl {

void Text::SetText(std::string t) { text_ = std::move(t); }
void Text::SetFontSize(int s) { style.size = std::max(1, s); }

float Text::Scale() const {
  Affine m = rectTransform()->LocalToScreenMatrix();
  // The root of the determinant is the mean scale: 2 by 2 gives 2, and rotation or mirroring does
  // not change it. A nearly flat matrix falls back to 1, as Draw divides by the result.
  float k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  return k > 1e-4f ? k : 1.f;
}

TextStyle Text::StyleAt(float scale) const {
  TextStyle s = style;
  s.size = std::max(1, int(std::lround(style.size * scale)));
  s.letterSpacing = style.letterSpacing * scale;
  s.color = Color::White();
  s.wrap = wrap;
  // The anchors run row by row, as the names in ReadSettings list them: 5 is MiddleRight, since 5
  // % 3 = 2 is right and 5 / 3 = 1 is middle.
  int a = int(alignment);
  s.align = a % 3 == 0 ? TextAlign::Left : a % 3 == 1 ? TextAlign::Center : TextAlign::Right;
  s.valign = a / 3 == 0 ? TextVAlign::Top : a / 3 == 1 ? TextVAlign::Middle : TextVAlign::Bottom;
  return s;
}

const TextLayoutResult& Text::Layout() {
  Rect L = rectTransform()->rect();
  float k = Scale();
  LayoutKey& o = key_;
  // A new field that changes the layout must join this comparison and key_, or old quads stay in
  // use. The style's colour is left out because StyleAt replaces it with white.
  bool same = o.made && o.size == style.size && o.alignment == int(alignment) && o.scale == k && o.w == L.w &&
              o.h == L.h && o.lineSpacing == style.lineSpacing && o.letterSpacing == style.letterSpacing &&
              o.wrap == wrap && o.richText == style.richText && o.bold == style.bold && o.italic == style.italic &&
              o.text == text_ && o.font == style.font;
  if (!same) {
    key_ = {text_, style.font, style.size, int(alignment), k, L.w, L.h, style.lineSpacing, style.letterSpacing, wrap,
            style.richText, style.bold, style.italic, true};
    layout_ = LayoutText(text_, StyleAt(k), wrap ? L.w * k : 0, L.h * k);
  }
  return layout_;
}

void Text::Draw(UIDrawContext& ctx) {
  if (text_.empty()) return;
  const TextLayoutResult& lay = Layout();
  Rect L = rectTransform()->rect();
  float k = Scale();
  Affine m = rectTransform()->LocalToScreenMatrix();
  Color tint = DrawColor(ctx.alpha);
  if (tint.a <= 0.002f) return;
  // Layout pixels (y down from the top-left, at screen scale) -> local units -> screen.
  auto place = [&](const GlyphQuad& q, Vec2 pos[4], Color col[4]) {
    for (int i = 0; i < 4; ++i) {
      // With k = 2 and L.h = 40, a layout y of 20 lies 10 units below the top edge, at L.y + 30.
      pos[i] = m.Apply({L.x + q.pos[i].x / k, L.y + L.h - q.pos[i].y / k});
      col[i] = q.color[i] * tint;
    }
  };
  if (modifyQuads) {
    // The hook gets a copy, as layout_ is reused next frame and must stay in layout pixels.
    std::vector<GlyphQuad> quads = lay.quads;
    for (auto& q : quads) place(q, q.pos, q.color);
    modifyQuads(quads);
    for (auto& q : quads)
      if (q.texture) ctx.list->AddQuad(q.texture, q.pos, q.uv, q.color);
    return;
  }
  // Without a hook the laid-out quads are read in place: no copy of them per frame.
  for (const auto& q : lay.quads) {
    if (!q.texture) continue;
    Vec2 pos[4];
    Color col[4];
    place(q, pos, col);
    ctx.list->AddQuad(q.texture, pos, q.uv, col);
  }
}

Vec2 Text::PreferredSize() const {
  if (text_.empty()) return {0, 0};
  TextStyle s = StyleAt(1);
  Vec2 one = MeasureText(text_, s);
  if (!wrap) return one;
  float w = rectTransform()->rect().w;
  if (w <= 0) return one;
  // The width is the unwrapped one; the height is that of the text wrapped to the rectangle's
  // current width.
  return {one.x, LayoutText(text_, s, w, 0).size.y};
}

void Text::ReadSettings(SettingsReader& r) {
  Graphic::ReadSettings(r);
  r.Read("text", text_);
  r.Read("font", style.font);
  r.Read("fontSize", style.size);
  r.Read("lineSpacing", style.lineSpacing);
  r.Read("letterSpacing", style.letterSpacing);
  r.Read("richText", style.richText);
  r.Read("bold", style.bold);
  r.Read("italic", style.italic);
  r.Read("wrap", wrap);
  std::string a;
  if (r.Read("alignment", a)) {
    static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
      if (a == names[i]) alignment = TextAnchor(i);
  }
}

YL_REGISTER_COMPONENT(Text);

}  // namespace yl
