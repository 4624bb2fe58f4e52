#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace yl {

namespace {
bool g_softwareFixes = true;

bool SameColor(const SDL_Color& a, const SDL_Color& b) { return std::memcmp(&a, &b, sizeof(SDL_Color)) == 0; }

// Corners top-left, top-right, bottom-right, bottom-left lying on an axis-aligned rectangle.
bool RectShaped(const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& c, const SDL_FPoint& d) {
  return a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
}

// A quad SDL's software renderer copies as a rectangle: rectangle-shaped, one colour and, when
// textured, a picture that is neither mirrored nor turned.
bool CopiedAsRect(const SDL_Vertex* q[4], bool textured) {
  if (!RectShaped(q[0]->position, q[1]->position, q[2]->position, q[3]->position)) return false;
  for (int i = 1; i < 4; ++i)
    if (!SameColor(q[i]->color, q[0]->color)) return false;
  if (!textured) return true;
  const SDL_FPoint &a = q[0]->tex_coord, &b = q[1]->tex_coord, &d = q[3]->tex_coord;
  return RectShaped(a, b, q[2]->tex_coord, d) && b.x > a.x && d.y > a.y;
}

// What SDL's software rasterizer can take. It works in 32-bit integers: the texel coordinate
// times twice the triangle's area (in half pixels) must stay below 2^31, or it reads far outside
// the texture, and positions much beyond the target overflow its edge sums. SDL also refuses a
// whole call when one texture coordinate leaves 0..1. Triangles outside these limits are cut
// into pieces that keep them (clipped to the target, in cells small enough for the texture),
// which looks the same since the pieces interpolate exactly as the whole did.
class SoftwareGuard {
 public:
  SoftwareGuard(int texW, int texH, int targetW, int targetH, bool software)
      : textured_(texW > 0), software_(software), W_(float(targetW)), H_(float(targetH)) {
    int dim = std::max({texW, texH, 1});
    // a convex piece of a G x G cell holds triangles of at most G*G/2; keep 8*area*dim <= 2^30
    cell_ = textured_ ? std::max(16.f, std::floor(float(std::sqrt((double(1 << 30) / 4) / dim)))) : 1024.f;
    areaLimit_ = textured_ ? double(1 << 30) / (8.0 * dim) : 1e300;
  }

  // Fills ov/oi with a safe version of the mesh and returns true, or returns false when the
  // mesh is safe as it is.
  bool Rebuild(const SDL_Vertex* v, int nv, const int* idx, int ni, std::vector<SDL_Vertex>& ov, std::vector<int>& oi) {
    if (!NeedsWork(v, nv, idx, ni)) return false;
    // SDL checks every vertex given, used or not; the ones kept as they are were fine already
    ov.assign(v, v + nv);
    for (SDL_Vertex& o : ov) {
      if (!std::isfinite(o.position.x) || !std::isfinite(o.position.y)) o.position = {0, 0};
      auto unit = [](float t) { return std::isfinite(t) ? std::clamp(t, 0.f, 1.f) : 0.f; };
      if (textured_) o.tex_coord = {unit(o.tex_coord.x), unit(o.tex_coord.y)};
    }
    oi.clear();
    for (int t = 0; t + 2 < ni; t += 3) {
      if (const SDL_Vertex* q[4]; QuadAt(v, idx, ni, t, q)) {
        if (FarOut(*q[0]) || FarOut(*q[2]) || !Finite(*q[0]) || !Finite(*q[2]) || !UvInRange(q)) {
          ClipRectQuad(q, ov, oi);
        } else {
          for (int k = 0; k < 6; ++k) oi.push_back(idx[t + k]);
        }
        t += 3;
        continue;
      }
      const SDL_Vertex* tri[3] = {&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]};
      if (TriangleOk(tri)) {
        for (int k = 0; k < 3; ++k) oi.push_back(idx[t + k]);
      } else {
        Cut(tri, ov, oi);
      }
    }
    return true;
  }

 private:
  struct P {  // a vertex while clipping
    double x, y, u, v, r, g, b, a;
  };

  bool NeedsWork(const SDL_Vertex* v, int nv, const int* idx, int ni) const {
    for (int i = 0; i < nv; ++i)
      if (!Finite(v[i]) || !UvOk(v[i])) return true;
    for (int t = 0; t + 2 < ni; t += 3) {
      if (const SDL_Vertex* q[4]; QuadAt(v, idx, ni, t, q)) {
        if (FarOut(*q[0]) || FarOut(*q[2]) || !Finite(*q[0]) || !Finite(*q[2]) || !UvInRange(q)) return true;
        t += 3;
        continue;
      }
      const SDL_Vertex* tri[3] = {&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]};
      if (!TriangleOk(tri)) return true;
    }
    return false;
  }

  // Triangles t and t+1 written by AddQuad (a b c, c d a) that SDL copies as a rectangle.
  bool QuadAt(const SDL_Vertex* v, const int* idx, int ni, int t, const SDL_Vertex* q[4]) const {
    if (!software_ || t + 5 >= ni) return false;
    if (idx[t + 3] != idx[t + 2] || idx[t + 5] != idx[t]) return false;
    q[0] = &v[idx[t]], q[1] = &v[idx[t + 1]], q[2] = &v[idx[t + 2]], q[3] = &v[idx[t + 4]];
    return CopiedAsRect(q, textured_);
  }

  static bool Finite(const SDL_Vertex& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.tex_coord.x) &&
           std::isfinite(p.tex_coord.y);
  }
  bool UvOk(const SDL_Vertex& p) const {
    return !textured_ || (p.tex_coord.x >= 0 && p.tex_coord.x <= 1 && p.tex_coord.y >= 0 && p.tex_coord.y <= 1);
  }
  bool UvInRange(const SDL_Vertex* const q[4]) const { return UvOk(*q[0]) && UvOk(*q[2]); }
  bool FarOut(const SDL_Vertex& p) const {
    if (!software_) return false;
    const float m = 4096;
    return p.position.x < -m || p.position.y < -m || p.position.x > W_ + m || p.position.y > H_ + m;
  }
  bool TriangleOk(const SDL_Vertex* const t[3]) const {
    for (int k = 0; k < 3; ++k)
      if (!Finite(*t[k]) || !UvOk(*t[k]) || FarOut(*t[k])) return false;
    if (!software_ || !textured_) return true;
    double ax = t[1]->position.x - t[0]->position.x, ay = t[1]->position.y - t[0]->position.y;
    double bx = t[2]->position.x - t[0]->position.x, by = t[2]->position.y - t[0]->position.y;
    return std::fabs(ax * by - ay * bx) * 0.5 <= areaLimit_;
  }

  static P ToP(const SDL_Vertex& s) {
    return {s.position.x, s.position.y, s.tex_coord.x, s.tex_coord.y, double(s.color.r), double(s.color.g),
            double(s.color.b), double(s.color.a)};
  }
  static P Mix(const P& a, const P& b, double t) {
    auto l = [t](double x, double y) { return x + (y - x) * t; };
    return {l(a.x, b.x), l(a.y, b.y), l(a.u, b.u), l(a.v, b.v), l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
  }
  SDL_Vertex ToVertex(const P& p) const {
    auto c8 = [](double c) { return Uint8(std::clamp(std::lround(c), 0l, 255l)); };
    SDL_Vertex o;
    o.position = {float(p.x), float(p.y)};
    o.tex_coord = {textured_ ? float(std::clamp(p.u, 0.0, 1.0)) : float(p.u), textured_ ? float(std::clamp(p.v, 0.0, 1.0)) : float(p.v)};
    o.color = {c8(p.r), c8(p.g), c8(p.b), c8(p.a)};
    return o;
  }

  // Keeps the part of poly where (axis ? y : x) * sign >= edge * sign.
  static void ClipPlane(std::vector<P>& poly, bool axisY, double edge, bool keepAbove) {
    std::vector<P> out;
    auto side = [&](const P& p) { double c = axisY ? p.y : p.x; return keepAbove ? c - edge : edge - c; };
    for (size_t i = 0; i < poly.size(); ++i) {
      const P &a = poly[i], &b = poly[(i + 1) % poly.size()];
      double da = side(a), db = side(b);
      if (da >= 0) out.push_back(a);
      if ((da >= 0) != (db >= 0)) out.push_back(Mix(a, b, da / (da - db)));
    }
    poly.swap(out);
  }

  void Cut(const SDL_Vertex* const t[3], std::vector<SDL_Vertex>& ov, std::vector<int>& oi) const {
    for (int k = 0; k < 3; ++k)
      if (!Finite(*t[k])) return;  // nothing sensible to draw
    P p[3] = {ToP(*t[0]), ToP(*t[1]), ToP(*t[2])};
    double x0 = std::min({p[0].x, p[1].x, p[2].x}), x1 = std::max({p[0].x, p[1].x, p[2].x});
    double y0 = std::min({p[0].y, p[1].y, p[2].y}), y1 = std::max({p[0].y, p[1].y, p[2].y});
    if (software_) {  // what lies outside the target is never seen
      x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
      x1 = std::min(x1, double(W_)), y1 = std::min(y1, double(H_));
    }
    if (x1 <= x0 || y1 <= y0) return;
    double g = software_ ? cell_ : std::max(x1 - x0, y1 - y0);
    // cells on a grid fixed to the target, so pieces of neighbouring triangles meet on its lines
    double cx0 = software_ ? std::floor(x0 / g) * g : x0, cy0 = software_ ? std::floor(y0 / g) * g : y0;
    for (double cy = cy0; cy < y1; cy += g)
      for (double cx = cx0; cx < x1; cx += g) {
        std::vector<P> poly(p, p + 3);
        ClipPlane(poly, false, std::max(cx, x0), true);
        ClipPlane(poly, false, std::min(cx + g, x1), false);
        ClipPlane(poly, true, std::max(cy, y0), true);
        ClipPlane(poly, true, std::min(cy + g, y1), false);
        if (poly.size() < 3) continue;
        int base = int(ov.size());
        for (const P& q : poly) ov.push_back(ToVertex(q));
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
          int a = base, b = base + int(k), c = base + int(k) + 1;
          // a piece of a mirrored or turned picture must not be copied as a rectangle either
          if (textured_ && software_ && SameColor(ov[a].color, ov[b].color) &&
              SameColor(ov[b].color, ov[c].color)) {
            SDL_Color& n = ov[c].color;
            n.a = n.a > 0 ? Uint8(n.a - 1) : Uint8(1);
          }
          oi.insert(oi.end(), {a, b, c});
        }
      }
  }

  // A rectangle copy cut to the target (and its texture coordinates into 0..1), still a rectangle.
  void ClipRectQuad(const SDL_Vertex* const q[4], std::vector<SDL_Vertex>& ov, std::vector<int>& oi) const {
    if (!Finite(*q[0]) || !Finite(*q[2])) return;
    double px0 = q[0]->position.x, py0 = q[0]->position.y, px1 = q[2]->position.x, py1 = q[2]->position.y;
    double u0 = q[0]->tex_coord.x, v0 = q[0]->tex_coord.y, u1 = q[2]->tex_coord.x, v1 = q[2]->tex_coord.y;
    if (px1 <= px0 || py1 <= py0) return;
    double ax0 = std::max(px0, 0.0), ay0 = std::max(py0, 0.0);
    double ax1 = std::min(px1, double(W_)), ay1 = std::min(py1, double(H_));
    if (textured_) {  // the part whose texture coordinates lie in 0..1
      auto keep = [](double& a0, double& a1, double p0, double p1, double t0, double t1) {
        double k = (p1 - p0) / (t1 - t0);
        a0 = std::max(a0, p0 + (std::max(t0, 0.0) - t0) * k);
        a1 = std::min(a1, p0 + (std::min(t1, 1.0) - t0) * k);
      };
      keep(ax0, ax1, px0, px1, u0, u1);
      keep(ay0, ay1, py0, py1, v0, v1);
    }
    if (ax1 <= ax0 || ay1 <= ay0) return;
    auto at = [](double a, double p0, double p1, double t0, double t1) { return t0 + (a - p0) / (p1 - p0) * (t1 - t0); };
    double nu0 = at(ax0, px0, px1, u0, u1), nu1 = at(ax1, px0, px1, u0, u1);
    double nv0 = at(ay0, py0, py1, v0, v1), nv1 = at(ay1, py0, py1, v0, v1);
    const double xs[4] = {ax0, ax1, ax1, ax0}, ys[4] = {ay0, ay0, ay1, ay1};
    const double us[4] = {nu0, nu1, nu1, nu0}, vs[4] = {nv0, nv0, nv1, nv1};
    int base = int(ov.size());
    for (int k = 0; k < 4; ++k) {
      SDL_Vertex o = *q[k];
      o.position = {std::round(float(xs[k])), std::round(float(ys[k]))};
      if (textured_) o.tex_coord = {float(std::clamp(us[k], 0.0, 1.0)), float(std::clamp(vs[k], 0.0, 1.0))};
      ov.push_back(o);
    }
    for (int k : {0, 1, 2, 2, 3, 0}) oi.push_back(base + k);
  }

  bool textured_, software_;
  float W_, H_;
  double cell_ = 1024, areaLimit_ = 1e300;
};

}  // namespace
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

bool DrawList::Culls(Rect b) const {
  // A pixel of slack: the software renderer's whole-pixel snapping may round an edge outwards.
  auto outside = [&](const Rect& r) {
    return b.x + b.w < r.x - 1 || b.x > r.x + r.w + 1 || b.y + b.h < r.y - 1 || b.y > r.y + r.h + 1;
  };
  if (view_ && outside(*view_)) return true;
  return !clips_.empty() && outside(clips_.back());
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
  if (view_ || !clips_.empty()) {
    float x0 = std::min({pos[0].x, pos[1].x, pos[2].x, pos[3].x}), x1 = std::max({pos[0].x, pos[1].x, pos[2].x, pos[3].x});
    float y0 = std::min({pos[0].y, pos[1].y, pos[2].y, pos[3].y}), y1 = std::max({pos[0].y, pos[1].y, pos[2].y, pos[3].y});
    if (Culls({x0, y0, x1 - x0, y1 - y0})) return;
  }
  DrawBatch& bt = BatchFor(tex, b, 4);
  int base = int(verts_.size()) - bt.firstVertex;
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {pos[i].x, pos[i].y};
    v[i].color = ToSdlColor(col[i]);
    v[i].tex_coord = {uv[i].x, uv[i].y};
  }
  bool rectShaped = RectShaped(v[0].position, v[1].position, v[2].position, v[3].position);
  if (rectShaped && g_softwareFixes) {
    // A quad mirrored by its positions (a negative scale) is put in reading order, each corner
    // keeping its texture coordinate: the software renderer's rectangle copy takes the corners as
    // top-left and bottom-right and read far outside the texture otherwise.
    if (v[1].position.x < v[0].position.x) std::swap(v[0], v[1]), std::swap(v[2], v[3]);
    if (v[3].position.y < v[0].position.y) std::swap(v[0], v[3]), std::swap(v[1], v[2]);
    // SDL's software renderer turns rectangle-shaped quads of one colour into whole-pixel copies;
    // snapping the corners keeps neighbouring quads from leaving gaps or overlapping.
    for (auto& x : v) x.position = {std::round(x.position.x), std::round(x.position.y)};
    // Those copies take the texture rectangle from two corners only, so a quad whose picture is
    // mirrored, turned or warped must not look uniform: nudge one corner's colour by one step
    // (it is then drawn as triangles, which Submit keeps within what the rasterizer can take).
    const SDL_Vertex* q[4] = {&v[0], &v[1], &v[2], &v[3]};
    bool uniform = SameColor(v[1].color, v[0].color) && SameColor(v[2].color, v[0].color) && SameColor(v[3].color, v[0].color);
    if (tex && uniform && !CopiedAsRect(q, true)) {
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
  SDL_Rect vp{0, 0, 0, 0};
  SDL_RenderGetViewport(r, &vp);
  if (vp.w <= 0 || vp.h <= 0) SDL_GetRendererOutputSize(r, &vp.w, &vp.h);
  std::vector<SDL_Vertex> safeV;
  std::vector<int> safeI;
  for (const DrawBatch& b : batches_) {
    if (b.indexCount == 0) continue;
    SDL_Texture* nt = nullptr;
    if (b.texture) {
      nt = b.texture->Native();
      if (!nt) continue;
      BlendMode blend = b.blend;
      // An opaque picture in full colour covers what is under it: blending it gives the same
      // pixels as copying it, and copying costs the software renderer far less (backdrops, skies).
      if (blend == BlendMode::Alpha && b.texture->IsOpaque()) {
        bool solid = true;
        for (int i = 0; i < b.vertexCount && solid; ++i) solid = verts_[size_t(b.firstVertex + i)].color.a == 255;
        if (solid) blend = BlendMode::None;
      }
      SDL_SetTextureBlendMode(nt, ToSdl(blend));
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
    const SDL_Vertex* v = verts_.data() + b.firstVertex;
    const int* idx = idx_.data() + b.firstIndex;
    int nv = b.vertexCount, ni = b.indexCount;
    SoftwareGuard guard(b.texture ? b.texture->width() : 0, b.texture ? b.texture->height() : 0, vp.w, vp.h,
                        g_softwareFixes);
    if (guard.Rebuild(v, nv, idx, ni, safeV, safeI)) {
      v = safeV.data(), idx = safeI.data();
      nv = int(safeV.size()), ni = int(safeI.size());
      if (ni == 0) continue;
    }
    SDL_RenderGeometry(r, nt, v, nv, idx, ni);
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
