#pragma once
// A list of textured triangles, in screen pixels (origin top-left, y down), submitted with
// SDL_RenderGeometry. Consecutive items that share texture, blend mode and clip rectangle are
// merged into one call, so callers simply push in painter's order:
//   dl.PushClip({10, 10, 300, 200});
//   dl.AddQuad(tex, {x, y, w, h}, {0, 0, 1, 1}, yl::Color::White());
//   dl.PopClip();
//   int calls = dl.Submit(renderer);
#include <SDL2/SDL_blendmode.h>
#include <SDL2/SDL_render.h>

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace yl {

enum class BlendMode { Alpha, Additive, Multiply, None };
SDL_BlendMode ToSdl(BlendMode b);

inline SDL_Color ToSdlColor(Color c) {
  auto q = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

struct DrawBatch {
  TexturePtr texture;  // null: untextured (vertex colours only)
  BlendMode blend = BlendMode::Alpha;
  bool clipped = false;
  SDL_Rect clip{0, 0, 0, 0};
  int firstVertex = 0, vertexCount = 0;
  int firstIndex = 0, indexCount = 0;  // indices count from firstVertex
};

class DrawList {
 public:
  // Clip rectangles nest (intersected with the enclosing one); in screen pixels.
  void PushClip(Rect r);
  void PopClip();
  std::optional<Rect> CurrentClip() const;
  // The target's rectangle in pixels: quads wholly outside it (or outside the current clip) are
  // dropped before they cost vertices or a call. Without one only the clip culls. Kept by Clear.
  void SetView(std::optional<Rect> v) { view_ = v; }
  // Whether nothing of a box (screen pixels) would be drawn: wholly outside the view or the clip.
  bool Culls(Rect box) const;

  // Axis-aligned quad: rect in pixels (x,y top-left), uv rect in 0..1 (x,y top-left of the texture).
  void AddQuad(const TexturePtr& tex, Rect rect, Rect uv, Color c, BlendMode b = BlendMode::Alpha);
  // Any quad: corners in order top-left, top-right, bottom-right, bottom-left.
  void AddQuad(const TexturePtr& tex, const Vec2 pos[4], const Vec2 uv[4], const Color col[4],
               BlendMode b = BlendMode::Alpha);
  // Indexed triangles; indices refer to `verts` (0-based).
  void AddMesh(const TexturePtr& tex, const SDL_Vertex* verts, int nVerts, const int* idx, int nIdx,
               BlendMode b = BlendMode::Alpha);
  // Solid rectangle.
  void AddRect(Rect rect, Color c, BlendMode b = BlendMode::Alpha) { AddQuad(nullptr, rect, {0, 0, 1, 1}, c, b); }

  // One SDL_RenderGeometry per batch; returns the number of calls made. Leaves the renderer's
  // clip rectangle as it found it (none). Geometry SDL would refuse or, on the software
  // renderer, overflow on (huge triangles over large textures, corners far off the target,
  // texture coordinates outside 0..1, corners that are not numbers) is cut and clamped first.
  int Submit(SDL_Renderer* r) const;
  void Clear();

  // SDL's software renderer copies rectangle-shaped quads of one colour as whole-pixel rectangles;
  // with this on (the render system sets it for software renderers) such quads are snapped to
  // whole pixels so neighbours neither gap nor overlap, and warped ones are kept off that path.
  // Accelerated renderers keep sub-pixel positions for smooth motion.
  static void SetSoftwareQuadFixes(bool on);
  static bool SoftwareQuadFixes();

  bool empty() const { return batches_.empty(); }
  size_t BatchCount() const { return batches_.size(); }
  size_t VertexCount() const { return verts_.size(); }
  const std::vector<SDL_Vertex>& Vertices() const { return verts_; }
  const std::vector<int>& Indices() const { return idx_; }
  const std::vector<DrawBatch>& Batches() const { return batches_; }

 private:
  DrawBatch& BatchFor(const TexturePtr& tex, BlendMode b, int addIndices);
  std::vector<SDL_Vertex> verts_;
  std::vector<int> idx_;
  std::vector<DrawBatch> batches_;
  std::vector<Rect> clips_;
  std::optional<Rect> view_;
};

}  // namespace yl
