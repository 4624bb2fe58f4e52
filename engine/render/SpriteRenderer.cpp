/*
 * Turns a sprite component into textured quads on the frame's draw list. Emit works out which
 * local rectangles show which parts of the texture, for one stretched picture, nine patches or
 * repeated tiles, and hands them to EmitEffectQuad. That function adds a single quad when the
 * material asks for nothing special, and otherwise cuts the rectangle into a grid whose corners it
 * bends, fades and lights. LocalRect is the shared base for drawing, bounds and the
 * camera-covering scale. The Read functions fill sprites from scene settings.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"

namespace yl {

YL_REGISTER_COMPONENT(SpriteRenderer);
YL_REGISTER_COMPONENT(CoverCameraView);

// The scale is worked out from the remembered base, not from the current one, so repeated calls do
// not make the object grow. The base is taken the first time both the sprite renderer and the main
// camera exist; a scale set later by other code is overwritten.
void CoverCameraView::Fit() {
  auto* sr = GetComponent<SpriteRenderer>();
  Camera* cam = Camera::main();
  if (!sr || !cam) return;
  if (!based_) {
    baseScale_ = transform()->localScale();
    based_ = true;
  }
  Rect art = sr->LocalRect();
  Rect view = cam->WorldView();
  if (art.w <= 0 || art.h <= 0) return;
  // The larger ratio wins so neither axis leaves a gap. Art 10 by 5 at scale 1 in a 16 by 6 view
  // gives max(1.6, 1.2, 1) = 1.6. The absolute value lets a mirrored, negative base scale keep its
  // sign.
  float k = std::max({view.w / (art.w * std::fabs(baseScale_.x)), view.h / (art.h * std::fabs(baseScale_.y)), 1.f});
  Vec3 want{baseScale_.x * k, baseScale_.y * k, baseScale_.z};
  Vec3 now = transform()->localScale();
  if (std::fabs(now.x - want.x) > 1e-5f || std::fabs(now.y - want.y) > 1e-5f) transform()->SetLocalScale(want);
}

namespace {

float Hash(int x, int y) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffff) / float(0x1000000);
}

// Smooth value noise in 0..1, a few blobs across the picture.
float Noise(float x, float y) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

// Grid lines at n regular steps plus, when the texture wraps, the seams where the coordinate
// passes a whole number (each cell then samples one period of the texture).
std::vector<float> Breaks(int n, bool wrap, float start, float span) {
  std::vector<float> b;
  for (int i = 0; i <= n; ++i) b.push_back(float(i) / n);
  if (wrap && std::fabs(span) > 1e-6f) {
    float lo = std::min(start, start + span), hi = std::max(start, start + span);
    // With start 0.75 and span 1 the coordinate reaches 1 at s = 0.25, so a break goes there. The
    // size test keeps a huge span from making a huge number of cells.
    for (float k = std::ceil(lo); k < hi && b.size() < 256; k += 1) {
      float s = (k - start) / span;
      if (s > 1e-5f && s < 1 - 1e-5f) b.push_back(s);
    }
    std::sort(b.begin(), b.end());
  }
  return b;
}

}  // namespace

void EmitEffectQuad(DrawList& dl, const EffectQuad& q, const MaterialParams& p, const Affine& toScreen) {
  TexturePtr tex = p.mainTex ? p.mainTex : q.texture;
  Color base = q.color * p.color;
  base.a *= p.alpha;
  if (base.a <= 0.002f) return;
  Rect L = q.local;
  Rect U = q.uv;
  // Cuts the picture from the bottom up without squashing it: 0.25 on a rectangle 4 high raises y
  // by 1 and leaves height 3 with three quarters of the uv height. U.y stays because uv runs down
  // and the top is kept.
  if (p.clipDown > 0) {
    float c = Clamp01(p.clipDown);
    L.y += c * L.h;
    L.h *= 1 - c;
    U.h *= 1 - c;
    if (L.h <= 0) return;
  }
  U.w *= p.mainTexScale.x;
  U.h *= p.mainTexScale.y;
  float ox = p.offsetX + p.mainTexOffset.x, oy = -(p.offsetY + p.mainTexOffset.y);  // uv y runs down
  bool wrap = ox != 0 || oy != 0 || p.mainTexScale.x != 1 || p.mainTexScale.y != 1;
  bool effects = p.NeedsGrid(), shine = p.HasShine();
  if (!effects && !shine && !wrap) {
    // the common case: one quad, no grid
    float u0 = U.x, u1 = U.x + U.w, v0 = U.y, v1 = U.y + U.h;
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(v0, v1);
    Vec2 pos[4] = {toScreen.Apply({L.x, L.y + L.h}), toScreen.Apply({L.x + L.w, L.y + L.h}),
                   toScreen.Apply({L.x + L.w, L.y}), toScreen.Apply({L.x, L.y})};
    Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Color col[4] = {base, base, base, base};
    dl.AddQuad(tex, pos, uv, col, p.blend);
    return;
  }
  {
    // Off screen the grid is never built: its bounds, widened by the wobble's reach.
    float px = std::fabs(p.distort) * 0.035f * std::fabs(L.w);
    float py = std::fabs(p.distort) * 0.035f * std::fabs(L.h) + std::fabs(p.wave) * 0.03f * std::fabs(L.h);
    Rect W{L.x - px, L.y - py, L.w + 2 * px, L.h + 2 * py};
    Vec2 c[4] = {toScreen.Apply({W.x, W.y}), toScreen.Apply({W.x + W.w, W.y}), toScreen.Apply({W.x + W.w, W.y + W.h}),
                 toScreen.Apply({W.x, W.y + W.h})};
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    if (dl.Culls({x0, y0, x1 - x0, y1 - y0})) return;
  }
  int n = effects || shine ? (p.fade > 0 ? 16 : 10) : 1;
  std::vector<float> cs = Breaks(n, wrap, U.x + ox, U.w), rs = Breaks(n, wrap, U.y + oy, U.h);

  float twistK = std::sin(p.twist) * 3.f, cx = p.twistX, cy = 1 - p.twistY, R = std::max(p.twistRadius, 1e-3f);
  float rotS = std::sin(p.rotateUv), rotC = std::cos(p.rotateUv);
  float t = p.time;
  // Computes one grid corner, with s running from the left and tt from the top, both 0..1. Twist
  // and rotation move the place that is sampled; distort and wave move the place that is drawn.
  // Within one quad the drawn place depends on s and tt alone, so neighbouring cells agree on
  // shared corners and no cracks open.
  auto corner = [&](float s, float tt, float fu, float fv, Vec2& pos, Vec2& uv, Color& col) {
    float ps = q.flipX ? 1 - s : s, pt = q.flipY ? 1 - tt : tt;
    if (twistK != 0) {
      float dx = ps - cx, dy = pt - cy, r = std::sqrt(dx * dx + dy * dy);
      if (r < R) {
        float k = 1 - r / R, a = twistK * k * k, sn = std::sin(a), cn = std::cos(a);
        ps = cx + dx * cn - dy * sn;
        pt = cy + dx * sn + dy * cn;
      }
    }
    if (p.rotateUv != 0) {
      float dx = ps - 0.5f, dy = pt - 0.5f;
      ps = 0.5f + dx * rotC - dy * rotS;
      pt = 0.5f + dx * rotS + dy * rotC;
    }
    // Without this, a warped sample could leave the sprite's rectangle and show its neighbours in
    // the texture. A wrapping picture has to run past the edge, so it is left alone.
    if (!wrap) {
      ps = Clamp01(ps);
      pt = Clamp01(pt);
    }
    uv = {U.x + ps * U.w + ox - fu, U.y + pt * U.h + oy - fv};
    float x = L.x + s * L.w, y = L.y + L.h - tt * L.h;
    if (p.distort != 0) {
      x += p.distort * 0.035f * L.w * std::sin(tt * 9.1f + t * 7.3f + s * 2.3f);
      y += p.distort * 0.035f * L.h * std::cos(s * 8.7f + t * 6.1f + tt * 1.7f);
    }
    if (p.wave != 0) y += p.wave * 0.03f * L.h * std::sin(s * 12.566f + t * 5);
    pos = toScreen.Apply({x, y});
    col = base;
    if (p.fade > 0) {
      // Noise is lifted to 0.1..1 so that a fade near 0 hides nothing and a fade of 1 hides
      // everything. Where nz is 0.55, the picture is whole up to fade 0.45, half gone at 0.5 and
      // gone at 0.55.
      float nz = 0.1f + 0.9f * Noise(s * 4.3f + 17, tt * 4.3f + 5);
      col.a *= Clamp01((nz - p.fade) / 0.1f);
    }
  };

  struct Cell {
    Vec2 pos[4], uv[4];
    Color col[4];
    float s[4], t[4];
  };
  std::vector<Cell> cells;
  cells.reserve((cs.size() - 1) * (rs.size() - 1));
  for (size_t j = 0; j + 1 < rs.size(); ++j) {
    for (size_t i = 0; i + 1 < cs.size(); ++i) {
      float s0 = cs[i], s1 = cs[i + 1], t0 = rs[j], t1 = rs[j + 1];
      // The middle of the cell decides which whole period to subtract, since a corner lying on a
      // seam belongs to two. A cell from 1.0 to 1.25 has its middle at 1.125, subtracts 1 and
      // samples 0 to 0.25.
      float fu = wrap ? std::floor(U.x + ox + (s0 + s1) * 0.5f * U.w) : 0;
      float fv = wrap ? std::floor(U.y + oy + (t0 + t1) * 0.5f * U.h) : 0;
      Cell c;
      const float S[4] = {s0, s1, s1, s0}, T[4] = {t0, t0, t1, t1};
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        corner(S[k], T[k], fu, fv, c.pos[k], c.uv[k], c.col[k]);
        c.s[k] = S[k];
        c.t[k] = T[k];
        any |= c.col[k].a > 0.002f;
      }
      if (!any) continue;
      dl.AddQuad(tex, c.pos, c.uv, c.col, p.blend);
      if (shine) cells.push_back(c);
    }
  }
  if (shine) {
    TexturePtr glow = tex && tex->surface() ? tex->Silhouette() : tex;
    const float slant = 0.4f, w = std::max(p.shineWidth, 0.01f);
    for (Cell& c : cells) {
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        // Runs from 0 at the bottom left corner (s 0, t 1) to 1 at the top right (s 1, t 0), so
        // the band is slanted and crosses the picture as p.shine goes from 0 to 1.
        float d = (c.s[k] + slant * (1 - c.t[k])) / (1 + slant);
        float band = std::max(0.f, 1 - std::fabs(d - p.shine) / w) * p.shineGlow;
        float a = c.col[k].a;
        c.col[k] = {Clamp01(band), Clamp01(band), Clamp01(band), a};
        any |= band > 0;
      }
      if (any) dl.AddQuad(glow, c.pos, c.uv, c.col, BlendMode::Additive);
    }
  }
}

Rect SpriteRenderer::LocalRect() const {
  Vec2 sz = drawMode == SpriteDrawMode::Simple ? sprite.WorldSize() : size;
  return {-sprite.pivot.x * sz.x, -sprite.pivot.y * sz.y, sz.x, sz.y};
}

Rect SpriteRenderer::WorldBounds() const {
  if (!sprite.valid()) return {};
  Rect l = LocalRect();
  Affine m = transform()->WorldMatrix();
  Vec2 c[4] = {m.Apply({l.x, l.y}), m.Apply({l.x + l.w, l.y}), m.Apply({l.x + l.w, l.y + l.h}), m.Apply({l.x, l.y + l.h})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& v : c) {
    x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
  }
  // the wobble effects can reach a little outside
  float pad = 0.1f * std::max(x1 - x0, y1 - y0);
  return {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void SpriteRenderer::Emit(RenderContext& ctx) {
  if (!sprite.valid()) return;
  MaterialParams p = Params(ctx.time);
  Affine toScreen = ctx.worldToScreen * transform()->WorldMatrix();
  float tw = float(sprite.texture->width()), th = float(sprite.texture->height());
  Rect uv{sprite.rect.x / tw, sprite.rect.y / th, sprite.rect.w / tw, sprite.rect.h / th};
  Rect L = LocalRect();
  EffectQuad q;
  q.texture = sprite.texture;
  q.color = color;
  q.flipX = flipX;
  q.flipY = flipY;
  if (drawMode == SpriteDrawMode::Simple) {
    q.local = L;
    q.uv = uv;
    EmitEffectQuad(*ctx.list, q, p, toScreen);
    return;
  }
  // A flip mirrors the whole picture: each piece shows its part mirrored, at the mirrored place.
  auto emitPiece = [&](Rect piece) {
    // With L from 0 to 10, a piece at 0..2 moves to 8..10. The flip flags stay set in q, so the
    // piece's own picture is mirrored as well.
    if (flipX) piece.x = 2 * L.x + L.w - (piece.x + piece.w);
    if (flipY) piece.y = 2 * L.y + L.h - (piece.y + piece.h);
    q.local = piece;
    EmitEffectQuad(*ctx.list, q, p, toScreen);
  };
  float ppu = sprite.pixelsPerUnit;
  if (drawMode == SpriteDrawMode::Sliced) {
    // nine patches: the corners keep their size, edges and centre stretch
    const Rect& b = sprite.border;  // left, bottom, right, top in pixels
    float xs[4] = {L.x, L.x + b.x / ppu, L.x + L.w - b.w / ppu, L.x + L.w};
    float ys[4] = {L.y, L.y + b.y / ppu, L.y + L.h - b.h / ppu, L.y + L.h};
    // When the borders are wider than the sprite the inner lines would cross, so they meet
    // halfway: borders of 0.8 in a width of 1 put both at 0.5. The empty middle is then skipped
    // below.
    if (xs[1] > xs[2]) xs[1] = xs[2] = (xs[1] + xs[2]) / 2;
    if (ys[1] > ys[2]) ys[1] = ys[2] = (ys[1] + ys[2]) / 2;
    float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.w - b.w / tw, uv.x + uv.w};
    float vs[4] = {uv.y + uv.h, uv.y + uv.h - b.y / th, uv.y + b.h / th, uv.y};  // bottom-up
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        q.uv = {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
        emitPiece({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]});
      }
    return;
  }
  // tiled: whole tiles from the bottom-left, the last ones cut
  Vec2 tile = sprite.WorldSize();
  if (tile.x <= 0 || tile.y <= 0) return;
  int nx = int(std::ceil(L.w / tile.x - 1e-4f)), ny = int(std::ceil(L.h / tile.y - 1e-4f));
  if (nx * ny > 4096) {
    LogWarn("{}: tiled sprite needs {} tiles, drawing it stretched", name(), nx * ny);
    q.local = L;
    q.uv = uv;
    EmitEffectQuad(*ctx.list, q, p, toScreen);
    return;
  }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      float x = L.x + i * tile.x, y = L.y + j * tile.y;
      float w = std::min(tile.x, L.x + L.w - x), h = std::min(tile.y, L.y + L.h - y);
      float fw = w / tile.x, fh = h / tile.y;
      // A cut tile keeps its lower left part. As uv runs down, the lower part starts further
      // along: at fh 0.25 it begins three quarters of the way through uv.h.
      q.uv = {uv.x, uv.y + uv.h * (1 - fh), uv.w * fw, uv.h * fh};
      emitPiece({x, y, w, h});
    }
}

// True means the key held text or an object, not that the picture loaded. The text form keeps the
// pixels per unit and pivot already in sp but resets rect and border; the object form leaves
// fields without a key as they were, except that a texture that loads resets rect to the whole
// picture.
static bool ReadSprite(SettingsReader& r, const char* key, Sprite& sp) {
  if (!r.Has(key)) return false;
  const auto& j = r.Json()[key];
  std::string path;
  if (j.is_string()) {
    r.Raw(key);
    path = j.get<std::string>();
    auto t = Textures::Load(path);
    sp = Sprite::Whole(t, sp.pixelsPerUnit, sp.pivot);
    sp.name = path;
    return true;
  }
  if (!j.is_object()) return false;
  SettingsReader s = r.Sub(key);
  s.Read("pixelsPerUnit", sp.pixelsPerUnit);
  s.Read("pivot", sp.pivot);
  if (s.Read("texture", path)) {
    sp.texture = Textures::Load(path);
    sp.name = path;
    if (sp.texture) sp.rect = {0, 0, float(sp.texture->width()), float(sp.texture->height())};
  }
  s.Read("rect", sp.rect);
  s.Read("border", sp.border);
  std::string filter;
  // The filter belongs to the cached texture, so it changes for every sprite sharing that picture.
  if (sp.texture && s.Read("filter", filter)) sp.texture->SetFilter(filter == "point" ? FilterMode::Point : FilterMode::Bilinear);
  return true;
}

bool ReadSpriteSetting(SettingsReader& r, const char* key, Sprite& sp) { return ReadSprite(r, key, sp); }

std::vector<Sprite> ReadSpriteList(SettingsReader& r, const char* key) {
  std::vector<Sprite> out;
  if (!r.Has(key) || !r.Raw(key).is_array()) return out;
  for (auto& v : r.Raw(key)) {
    nlohmann::json wrap = {{"v", v}};
    SettingsReader w(wrap, r.Context());
    Sprite s;
    ReadSprite(w, "v", s);
    // An entry that could not be read still takes its place as an empty sprite, so indices match
    // the list in the settings.
    out.push_back(s);
  }
  return out;
}

void SpriteRenderer::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  ReadSprite(r, "sprite", sprite);
  r.Read("color", color);
  r.Read("flipX", flipX);
  r.Read("flipY", flipY);
  std::string mode;
  if (r.Read("drawMode", mode)) drawMode = mode == "sliced" ? SpriteDrawMode::Sliced : mode == "tiled" ? SpriteDrawMode::Tiled : SpriteDrawMode::Simple;
  r.Read("size", size);
}

}  // namespace yl
