/*
 * Turns a string into glyph quads, caches them, and draws them as textured quads in the world.
 * Emit asks Layout for the current quads, so setters and settings only change fields and the work
 * waits for the next Layout call. Layout spots style and box changes by comparing a key with the
 * previous one, while text changes arrive through a dirty flag.
 */
#include "engine/text/TextRenderer.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace yl {

YL_REGISTER_COMPONENT(TextRenderer);

void TextRenderer::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}

const TextLayoutResult& TextRenderer::Layout() {
  // style fields are public, so a change of any of them lays out again
  std::string key = style.font + "|" + std::to_string(style.size) + "|" + std::to_string(int(style.align)) + "|" +
                    std::to_string(int(style.valign)) + "|" + std::to_string(style.lineSpacing) + "|" +
                    std::to_string(style.letterSpacing) + "|" + std::to_string(style.richText) +
                    std::to_string(style.wrap) + std::to_string(style.bold) + std::to_string(style.italic) + "|" +
                    std::to_string(style.color.r) + std::to_string(style.color.g) + std::to_string(style.color.b) +
                    std::to_string(style.color.a) + "|" + std::to_string(boxSize.x) + "x" + std::to_string(boxSize.y);
  // The text is not part of the key, so it relies on dirty_. The returned reference is to the
  // member, which the next relayout overwrites.
  if (dirty_ || key != lastKey_) {
    layout_ = LayoutText(text_, style, boxSize.x, boxSize.y);
    lastKey_ = key;
    dirty_ = false;
  }
  return layout_;
}

void TextRenderer::Emit(RenderContext& ctx) {
  const TextLayoutResult& lay = Layout();
  if (lay.quads.empty()) return;
  // Works on a copy, because modifyQuads would otherwise edit the cached layout and its changes
  // would pile up frame after frame.
  std::vector<GlyphQuad> quads = lay.quads;
  if (modifyQuads) modifyQuads(quads);
  MaterialParams mp = Params(ctx.time);
  Color tint = mp.color;
  tint.a *= mp.alpha;
  float W = boxSize.x > 0 ? boxSize.x : lay.size.x, H = boxSize.y > 0 ? boxSize.y : lay.size.y;
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  // layout pixels (y down) -> local units (y up) around the pivot
  Affine toLocal{1 / ppu, 0, 0, -1 / ppu, -pivot.x * W / ppu, (H - pivot.y * H) / ppu};
  // Applied right to left. With ppu 100, a 200x100 box and pivot 0.5, toLocal maps layout corner
  // (0,0) to (-1,0.5) and (200,100) to (1,-0.5).
  Affine m = ctx.worldToScreen * transform()->WorldMatrix() * toLocal;
  for (const GlyphQuad& q : quads) {
    if (!q.texture) continue;
    Vec2 p[4];
    Color c[4];
    for (int k = 0; k < 4; ++k) {
      p[k] = m.Apply(q.pos[k]);
      c[k] = q.color[k] * tint;
    }
    ctx.list->AddQuad(q.texture, p, q.uv, c, mp.blend);
  }
}

bool TextRenderer::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "SetText") return false;
  // No argument clears the text, and that still counts as handled.
  SetText(args.empty() ? std::string() : args[0]);
  return true;
}

static TextAlign ParseAlign(const std::string& s) {
  if (s == "center" || s == "middle") return TextAlign::Center;
  if (s == "right") return TextAlign::Right;
  return TextAlign::Left;
}

void TextRenderer::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  std::string s;
  // Goes through SetText so that dirty_ is set; the style fields below need no flag, since
  // Layout's key covers them.
  if (r.Read("text", s)) SetText(s);
  r.Read("font", style.font);
  r.Read("fontSize", style.size);
  r.Read("color", style.color);
  if (r.Read("alignment", s)) style.align = ParseAlign(s);
  if (r.Read("verticalAlignment", s)) style.valign = s == "middle" || s == "center" ? TextVAlign::Middle : s == "bottom" ? TextVAlign::Bottom : TextVAlign::Top;
  r.Read("lineSpacing", style.lineSpacing);
  r.Read("letterSpacing", style.letterSpacing);
  r.Read("richText", style.richText);
  r.Read("wrap", style.wrap);
  r.Read("bold", style.bold);
  r.Read("italic", style.italic);
  r.Read("pixelsPerUnit", pixelsPerUnit);
  r.Read("boxSize", boxSize);
  r.Read("pivot", pivot);
  InstallSceneHook();
}

}  // namespace yl
