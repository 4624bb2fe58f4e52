#include "engine/render/DrawList.h"

#include <cmath>
#include <cstring>

namespace yl {

namespace {
bool g_softwareFixes = true;
}
void DrawList::SetSoftwareQuadFixes(bool on) { g_softwareFixes = on; }
bool DrawList::SoftwareQuadFixes() { return g_softwareFixes; }

SDL_BlendMode ToSdl(BlendMode b) {
  switch (b) {
    case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
    case BlendMode::None: return SDL_BLENDMODE_NONE;
  }
  return SDL_BLENDMODE_BLEND;
}

void DrawList::PushClip(Rect r) {
  if (!clips_.empty()) {
    const Rect& o = clips_.back();
    float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
    r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clips_.push_back(r);
}

void DrawList::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

std::optional<Rect> DrawList::CurrentClip() const {
  if (clips_.empty()) return std::nullopt;
  return clips_.back();
}

DrawBatch& DrawList::BatchFor(const TexturePtr& tex, BlendMode b, int addVertices) {
  bool clipped = !clips_.empty();
  SDL_Rect clip{0, 0, 0, 0};
  if (clipped) {
    const Rect& c = clips_.back();
    int x0 = int(std::floor(c.x)), y0 = int(std::floor(c.y));
    clip = {x0, y0, int(std::ceil(c.x + c.w)) - x0, int(std::ceil(c.y + c.h)) - y0};
  }
  if (!batches_.empty()) {
    DrawBatch& last = batches_.back();
    bool same = last.texture == tex && last.blend == b && last.clipped == clipped &&
                (!clipped || (last.clip.x == clip.x && last.clip.y == clip.y && last.clip.w == clip.w &&
                              last.clip.h == clip.h));
    if (same) return last;
  }
  DrawBatch nb;
  nb.texture = tex;
  nb.blend = b;
  nb.clipped = clipped;
  nb.clip = clip;
  nb.firstVertex = int(verts_.size());
  nb.firstIndex = int(idx_.size());
  batches_.push_back(std::move(nb));
  (void)addVertices;
  return batches_.back();
}

void DrawList::AddQuad(const TexturePtr& tex, Rect rect, Rect uv, Color c, BlendMode b) {
  Vec2 pos[4] = {{rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}};
  Vec2 tc[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
  Color col[4] = {c, c, c, c};
  AddQuad(tex, pos, tc, col, b);
}

void DrawList::AddQuad(const TexturePtr& tex, const Vec2 pos[4], const Vec2 uv[4], const Color col[4], BlendMode b) {
  if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
  DrawBatch& bt = BatchFor(tex, b, 4);
  int base = int(verts_.size()) - bt.firstVertex;
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {pos[i].x, pos[i].y};
    v[i].color = ToSdlColor(col[i]);
    v[i].tex_coord = {uv[i].x, uv[i].y};
  }
  bool rectShaped = pos[0].y == pos[1].y && pos[1].x == pos[2].x && pos[2].y == pos[3].y && pos[3].x == pos[0].x;
  if (rectShaped && g_softwareFixes) {
    // SDL's software renderer turns rectangle-shaped quads of one colour into whole-pixel copies;
    // snapping the corners keeps neighbouring quads from leaving gaps or overlapping.
    for (auto& x : v) x.position = {std::round(x.position.x), std::round(x.position.y)};
    // Those copies take the texture rectangle from two corners only, so a quad whose picture is
    // mirrored, turned or warped must not look uniform: nudge one corner's colour by one step.
    bool uvUpright = uv[0].y == uv[1].y && uv[1].x == uv[2].x && uv[2].y == uv[3].y && uv[3].x == uv[0].x &&
                     uv[1].x > uv[0].x && uv[3].y > uv[0].y;
    bool uniform = true;
    for (int i = 1; i < 4; ++i)
      uniform &= std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) == 0;
    if (tex && uniform && !uvUpright) {
      SDL_Color& c = v[2].color;
      c.a = c.a > 0 ? Uint8(c.a - 1) : Uint8(1);
    }
  }
  verts_.insert(verts_.end(), v, v + 4);
  const int q[6] = {0, 1, 2, 2, 3, 0};
  for (int i : q) idx_.push_back(base + i);
  bt.vertexCount += 4;
  bt.indexCount += 6;
}

void DrawList::AddMesh(const TexturePtr& tex, const SDL_Vertex* verts, int nVerts, const int* idx, int nIdx,
                       BlendMode b) {
  if (nVerts <= 0 || nIdx <= 0) return;
  if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
  DrawBatch& bt = BatchFor(tex, b, nVerts);
  int base = int(verts_.size()) - bt.firstVertex;
  verts_.insert(verts_.end(), verts, verts + nVerts);
  // whole triangles only; one with an index outside the mesh would read past its vertices
  for (int i = 0; i + 2 < nIdx; i += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) ok &= idx[i + k] >= 0 && idx[i + k] < nVerts;
    if (!ok) continue;
    for (int k = 0; k < 3; ++k) idx_.push_back(base + idx[i + k]);
    bt.indexCount += 3;
  }
  bt.vertexCount += nVerts;
}

int DrawList::Submit(SDL_Renderer* r) const {
  if (!r) return 0;
  int calls = 0;
  bool clipOn = false;
  for (const DrawBatch& b : batches_) {
    if (b.indexCount == 0) continue;
    SDL_Texture* nt = nullptr;
    if (b.texture) {
      nt = b.texture->Native();
      if (!nt) continue;
      SDL_SetTextureBlendMode(nt, ToSdl(b.blend));
    } else {
      SDL_SetRenderDrawBlendMode(r, ToSdl(b.blend));
    }
    if (b.clipped) {
      SDL_RenderSetClipRect(r, &b.clip);
      clipOn = true;
    } else if (clipOn) {
      SDL_RenderSetClipRect(r, nullptr);
      clipOn = false;
    }
    SDL_RenderGeometry(r, nt, verts_.data() + b.firstVertex, b.vertexCount, idx_.data() + b.firstIndex, b.indexCount);
    ++calls;
  }
  if (clipOn) SDL_RenderSetClipRect(r, nullptr);
  return calls;
}

void DrawList::Clear() {
  verts_.clear();
  idx_.clear();
  batches_.clear();
  clips_.clear();
}

}  // namespace yl
