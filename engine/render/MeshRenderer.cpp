/*
 * Draws a material's picture either on a plain quad, which goes through the sprite effects, or on
 * its own triangles, which get only tint, opacity, UV scale and scroll, and blend. Emit maps local
 * points to the screen through the context's matrix. WorldBounds has to cover what Emit draws,
 * because the render system culls by it.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

YL_REGISTER_COMPONENT(MeshRenderer);

// An entry in the property block wins even when it holds a null texture; the shared material is
// asked only when there is no entry.
TexturePtr MeshRenderer::MainTexture() const {
  auto it = propertyBlock().textures.find("_MainTex");
  if (it != propertyBlock().textures.end()) return it->second;
  return sharedMaterial() ? sharedMaterial()->GetTexture("_MainTex") : nullptr;
}

void MeshRenderer::Emit(RenderContext& ctx) {
  MaterialParams p = Params(ctx.time);
  Affine m = ctx.worldToScreen * transform()->WorldMatrix();
  if (vertices.empty()) {
    EffectQuad q;
    q.texture = p.mainTex;
    q.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    q.color = color;
    EmitEffectQuad(*ctx.list, q, p, m);
    return;
  }
  Color c = color * p.color;
  c.a *= p.alpha;
  if (c.a <= 0.002f) return;
  SDL_Color sc = ToSdlColor(c);
  std::vector<SDL_Vertex> v(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vec2 s = m.Apply(vertices[i]);
    Vec2 uv = i < uvs.size() ? uvs[i] : Vec2{0, 0};
    // UVs run downwards but the offsets count upwards, so vertical offsets are subtracted: uv.y
    // 0.5 with offsetY 0.25 samples at 0.25.
    v[i] = {{s.x, s.y}, sc, {uv.x * p.mainTexScale.x + p.mainTexOffset.x + p.offsetX, uv.y * p.mainTexScale.y - p.mainTexOffset.y - p.offsetY}};
  }
  ctx.list->AddMesh(p.mainTex, v.data(), int(v.size()), indices.data(), int(indices.size()), p.blend);
}

Rect MeshRenderer::WorldBounds() const {
  Affine m = transform()->WorldMatrix();
  std::vector<Vec2> pts = vertices;
  if (pts.empty()) {
    Rect l{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    pts = {{l.x, l.y}, {l.x + l.w, l.y}, {l.x + l.w, l.y + l.h}, {l.x, l.y + l.h}};
  }
  Vec2 lo = m.Apply(pts[0]), hi = lo;
  for (Vec2 q : pts) {
    Vec2 w = m.Apply(q);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
  }
  // A 2 by 1 mesh gets 0.2 on each side, so it reports 2.4 by 1.4.
  float pad = 0.1f * std::max(hi.x - lo.x, hi.y - lo.y);  // room for the wobble effects
  return {lo.x - pad, lo.y - pad, hi.x - lo.x + 2 * pad, hi.y - lo.y + 2 * pad};
}

void MeshRenderer::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  std::string path;
  if (r.Read("texture", path)) material()->SetTexture("_MainTex", Textures::Load(path));
  r.Read("size", size);
  r.Read("pivot", pivot);
  r.Read("color", color);
  r.Read("vertices", vertices);
  r.Read("uvs", uvs);
  r.Read("indices", indices);
}

}  // namespace yl
