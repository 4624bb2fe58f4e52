#pragma once
// A sprite in the world: its picture scaled by pixels-per-unit, positioned by its pivot on the
// transform, tinted, flipped, and drawn through its material's effects (see Material.h).
#include "engine/render/Renderer.h"

namespace yl {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

class SpriteRenderer : public Renderer {
 public:
  Sprite sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};  // world size for sliced and tiled modes

  // Scene fields: "sprite" (texture path) or {"texture", "rect", "pivot", "pixelsPerUnit",
  // "border"}, "color", "flipX", "flipY", "drawMode" ("simple"|"sliced"|"tiled"), "size",
  // plus the Renderer fields.
  void ReadSettings(SettingsReader& r) override;
  void Emit(RenderContext& ctx) override;
  Rect WorldBounds() const override;
  uint64_t BatchTextureId() const override { return sprite.texture ? sprite.texture->id() : 0; }
  // Local-space rectangle the picture covers (before the transform).
  Rect LocalRect() const;
};

// Scales its object uniformly so that its sprite covers the main camera's whole view, never below
// the scale it was given: full-screen backgrounds on screens wider or taller than their art.
class CoverCameraView : public Component {
 public:
  void Start() override { Fit(); }
  void LateUpdate() override { Fit(); }
  void Fit();

 private:
  Vec3 baseScale_{1, 1, 1};
  bool based_ = false;
};

// Triangles for a picture in local units through a material's effects; used by sprites, UI
// images and glyphs alike. `local` is the rectangle in local units (y up), `uv` the texture rect
// in 0..1 (y down), `toScreen` maps local units to screen pixels.
struct EffectQuad {
  TexturePtr texture;
  Rect local;
  Rect uv{0, 0, 1, 1};
  Color color = Color::White();
  bool flipX = false, flipY = false;
};
void EmitEffectQuad(DrawList& dl, const EffectQuad& q, const MaterialParams& p, const Affine& toScreen);

}  // namespace yl

namespace yl {
class SettingsReader;
// Reads a sprite setting: "path.png" or {"texture", "rect", "pivot", "pixelsPerUnit", "border",
// "filter": "point"|"bilinear"}. False when the key is absent.
bool ReadSpriteSetting(SettingsReader& r, const char* key, Sprite& sp);
// A list of sprite settings; empty when the key is absent or not a list.
std::vector<Sprite> ReadSpriteList(SettingsReader& r, const char* key);
}  // namespace yl
