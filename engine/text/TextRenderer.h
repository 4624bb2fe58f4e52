#pragma once
// Text in the world: laid out like UI text (one quad per character) and drawn in world units
// (pixelsPerUnit pixels of the layout are one unit). The scene hook prewarms the glyphs of
// every TextRenderer of a freshly loaded scene, so the first frame does not stall on glyphs.
#include <functional>

#include "engine/render/Renderer.h"
#include "engine/text/GlyphPrewarm.h"
#include "engine/text/TextLayout.h"

namespace yl {

class TextRenderer : public Renderer, public GlyphSource {
 public:
  TextStyle style;
  float pixelsPerUnit = 100;
  Vec2 boxSize{0, 0};         // layout box in pixels; 0 width: no wrap
  Vec2 pivot{0.5f, 0.5f};     // of the box (or text extent) on the transform
  // Called after layout, before drawing: the quads may be changed (typing, mirroring...).
  std::function<void(std::vector<GlyphQuad>&)> modifyQuads;

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  const TextLayoutResult& Layout();  // lays out again when text or style changed
  void MarkDirty() { dirty_ = true; }

  void ReadSettings(SettingsReader& r) override;
  void Emit(RenderContext& ctx) override;
  // Scene-wired action "SetText" (the text).
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  uint64_t BatchTextureId() const override {
    return !layout_.quads.empty() && layout_.quads[0].texture ? layout_.quads[0].texture->id() : 0;
  }

  void PrewarmGlyphs() override { Layout(); }
  // Subscribes the prewarm to scene loads (once per run; see GlyphPrewarm.h).
  static void InstallSceneHook() { InstallGlyphPrewarm(); }

 private:
  std::string text_;
  TextLayoutResult layout_;
  bool dirty_ = true;
  std::string lastKey_;
};

}  // namespace yl
