#pragma once
// A textured mesh in the world whose picture comes from its material's "_MainTex" (frame
// animations and scrollers swap it there). Without vertices of its own it is a quad of `size`
// around `pivot`, drawn through the material effects like a sprite. Without a texture it draws
// its colour.
#include <vector>

#include "engine/render/Renderer.h"

namespace yl {

class MeshRenderer : public Renderer {
 public:
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};
  Color color = Color::White();
  // Optional own mesh in local units (y up) with UVs (0..1, y down) and triangle indices.
  std::vector<Vec2> vertices, uvs;
  std::vector<int> indices;

  TexturePtr MainTexture() const;
  // Scene fields: "texture" (path: the own material's "_MainTex"), "size", "pivot", "color",
  // "vertices", "uvs", "indices", plus the Renderer fields.
  void ReadSettings(SettingsReader& r) override;
  void Emit(RenderContext& ctx) override;
  Rect WorldBounds() const override;
  uint64_t BatchTextureId() const override {
    auto t = MainTexture();
    return t ? t->id() : 0;
  }
};

}  // namespace yl
