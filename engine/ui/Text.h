#pragma once
// A text label on a canvas: the text module's layout (one quad per character) in the label's
// rectangle. Laid out at the screen's scale so glyphs stay sharp however the canvas is scaled.
// Rich text tags work as in TextLayout.h; the graphic's colour tints them.
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace yl {

class Text : public Graphic {
 public:
  TextStyle style;  // style.color is ignored: the graphic's colour applies
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // false: one line per paragraph, running past the rectangle

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  int fontSize() const { return style.size; }
  void SetFontSize(int s);
  // Layout in canvas units with y down from the rectangle's top-left (for effects and tests).
  const TextLayoutResult& Layout();
  // Called after layout with the quads in screen pixels, before drawing (typing reveals...).
  std::function<void(std::vector<GlyphQuad>&)> modifyQuads;

  void Draw(UIDrawContext& ctx) override;
  Vec2 PreferredSize() const override;
  void ReadSettings(SettingsReader& r) override;

 private:
  TextStyle StyleAt(float scale) const;
  float Scale() const;
  std::string text_;
  TextLayoutResult layout_;
  // What the last layout was made from; compared in place each frame, so nothing is built to ask.
  struct LayoutKey {
    std::string text, font;
    int size = 0, alignment = 0;
    float scale = 0, w = 0, h = 0, lineSpacing = 0, letterSpacing = 0;
    bool wrap = false, richText = false, bold = false, italic = false, made = false;
  } key_;
};

}  // namespace yl
