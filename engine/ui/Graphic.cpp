/*
 * Draws tinted rectangles, sprites and textures for the UI. ReadSettings fills the fields from
 * scene data; Draw then works in the local rectangle, where y runs up, pairs it with texture
 * coordinates, where y runs down, and maps the result to the screen. Image splits its rectangle
 * into quads according to its type, or builds a triangle fan for radial fills, while RawImage
 * draws a single quad. Quads go through AddLocalQuad, which picks the plain or the material path.
 */
#include "engine/ui/Graphic.h"

#include <typeinfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

// Adds the component when it is missing, so even this const getter can change the game object.
RectTransform* Graphic::rectTransform() const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  return rt ? rt : gameObject()->AddComponent<RectTransform>();
}

// The group's alpha scales opacity only: a combined alpha of 0.5 in a group at 0.5 draws at 0.25.
Color Graphic::DrawColor(float groupAlpha) const {
  Color c = color * crossFadeColor;
  c.a *= groupAlpha;
  return c;
}

// The first call replaces a shared material with a private clone, so edits stay on this graphic.
// Calling it just to read also ends the sharing, and gives a graphic without a material one of its
// own, which moves its quads to the effect path.
const MaterialPtr& Graphic::material() {
  if (!ownMaterial_) {
    material_ = material_ ? material_->Clone() : std::make_shared<Material>("UI (Instance)");
    ownMaterial_ = true;
  }
  return material_;
}

void Graphic::AddLocalQuad(UIDrawContext& ctx, const TexturePtr& tex, Rect L, Rect uv, Color c, const Affine& m) {
  if (L.w <= 0 || L.h <= 0 || c.a <= 0.002f) return;
  if (material_) {
    // The effect path takes the untransformed rectangle together with the matrix; the plain path
    // below transforms the corners itself.
    MaterialParams p = MaterialParams::Resolve(material_.get(), nullptr);
    p.time = ctx.time;
    EffectQuad q;
    q.texture = tex;
    q.local = L;
    q.uv = uv;
    q.color = c;
    EmitEffectQuad(*ctx.list, q, p, m);
    return;
  }
  // Corners run top-left, top-right, bottom-right, bottom-left. The local top is y + h but the
  // texture's top is uv.y, so both arrays must keep this order or the picture flips.
  Vec2 pos[4] = {m.Apply({L.x, L.y + L.h}), m.Apply({L.x + L.w, L.y + L.h}), m.Apply({L.x + L.w, L.y}),
                 m.Apply({L.x, L.y})};
  Vec2 tc[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
  Color col[4] = {c, c, c, c};
  ctx.list->AddQuad(tex, pos, tc, col);
}

void Graphic::ReadSettings(SettingsReader& r) {
  r.Read("color", color);
  float a;
  // Read after the colour so that a separate alpha overrides the one inside it.
  if (r.Read("alpha", a)) color.a = a;
  r.Read("raycastTarget", raycastTarget);
  r.Read("maskable", maskable);
  std::string mat;
  if (r.Read("material", mat) && !mat.empty()) SetSharedMaterial(Materials::Get(mat));
  // Comes after the material is set: material() clones it, so the properties change this graphic's
  // copy and not the shared one.
  if (r.Has("materialProps")) material()->ReadJson(r.Raw("materialProps"));
}

// ---- Image ----

static Rect SpriteUv(const Sprite& s) {
  // Needs a texture, so callers test sprite.valid() first. A 32 by 32 sprite at (64, 0) in a 256
  // by 128 texture gives {0.25, 0, 0.125, 0.25}.
  float tw = float(s.texture->width()), th = float(s.texture->height());
  return {s.rect.x / tw, s.rect.y / th, s.rect.w / tw, s.rect.h / th};
}

// At 100 pixels per unit one sprite pixel is one canvas unit; at 200 a 64-pixel sprite prefers 32.
// Negative values mean there is no preference.
Vec2 Image::PreferredSize() const {
  if (!sprite.valid()) return {-1, -1};
  float k = 100.f / std::max(sprite.pixelsPerUnit, 1e-3f);
  return {sprite.rect.w * k, sprite.rect.h * k};
}

void Image::SetNativeSize() {
  Vec2 s = PreferredSize();
  if (s.x < 0) return;
  auto* rt = rectTransform();
  // With both anchors at one point the parent's size adds nothing, so the size delta is the whole
  // size.
  rt->anchorMax = rt->anchorMin;
  rt->SetSizeDelta(s);
}

// Fits the sprite's shape inside the rectangle and lets the pivot share out the spare room. A
// square sprite in a 200 by 100 rectangle becomes 100 wide, and a pivot of 0.5 shifts it right by
// 50.
Rect Image::DrawRect() const {
  Rect L = rectTransform()->rect();
  if (!preserveAspect || !sprite.valid() || type != ImageType::Simple || L.h <= 0) return L;
  float a = sprite.rect.w / sprite.rect.h, r = L.w / L.h;
  Vec2 pv = rectTransform()->pivot;
  if (a > r) {
    float h = L.w / a;
    L.y += (L.h - h) * pv.y;
    L.h = h;
  } else {
    float w = L.h * a;
    L.x += (L.w - w) * pv.x;
    L.w = w;
  }
  return L;
}

void Image::Draw(UIDrawContext& ctx) {
  Rect L = DrawRect();
  if (L.w <= 0 || L.h <= 0) return;
  Affine m = rectTransform()->LocalToScreenMatrix();
  Color c = DrawColor(ctx.alpha);
  TexturePtr tex = sprite.valid() ? sprite.texture : nullptr;
  Rect uv = sprite.valid() ? SpriteUv(sprite) : Rect{0, 0, 1, 1};
  switch (type) {
    case ImageType::Simple:
      AddLocalQuad(ctx, tex, L, uv, c, m);
      return;
    case ImageType::Filled:
      DrawFilled(ctx, m, L, uv, c);
      return;
    case ImageType::Sliced:
    case ImageType::Tiled: {
      // Without a sprite there are no borders or tiles to compute, so the rectangle is filled with
      // plain colour.
      if (!tex) {
        AddLocalQuad(ctx, tex, L, uv, c, m);
        return;
      }
      float k = 100.f / std::max(sprite.pixelsPerUnit, 1e-3f);
      const Rect& b = sprite.border;  // left, bottom, right, top in pixels
      float tw = float(tex->width()), th = float(tex->height());
      if (type == ImageType::Tiled && b.x == 0 && b.y == 0 && b.w == 0 && b.h == 0) {
        // whole tiles from the bottom-left, the last ones cut
        float sx = sprite.rect.w * k, sy = sprite.rect.h * k;
        if (sx <= 0 || sy <= 0) return;
        // The small subtraction keeps rounding from adding an empty extra tile: 300 / 100 coming
        // out slightly above 3 still gives 3.
        int nx = int(std::ceil(L.w / sx - 1e-4f)), ny = int(std::ceil(L.h / sy - 1e-4f));
        // Beyond 4096 tiles a single stretched quad stands in, which bounds the work per image.
        if (nx * ny > 4096) { AddLocalQuad(ctx, tex, L, uv, c, m); return; }
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i) {
            float w = std::min(sx, L.w - i * sx), h = std::min(sy, L.h - j * sy);
            // A cut tile keeps its lower left part. As uv.y is the top of the picture, a tile cut
            // to half its height starts half way down.
            Rect tuv{uv.x, uv.y + uv.h * (1 - h / sy), uv.w * (w / sx), uv.h * (h / sy)};
            AddLocalQuad(ctx, tex, {L.x + i * sx, L.y + j * sy, w, h}, tuv, c, m);
          }
        return;
      }
      float xs[4] = {L.x, L.x + b.x * k, L.x + L.w - b.w * k, L.x + L.w};
      float ys[4] = {L.y, L.y + b.y * k, L.y + L.h - b.h * k, L.y + L.h};
      // Borders wider than the rectangle meet in the middle: 30 + 30 in a width of 40 gives 30 and
      // 10, both set to 20, and the empty middle column is skipped below.
      if (xs[1] > xs[2]) xs[1] = xs[2] = (xs[1] + xs[2]) / 2;
      if (ys[1] > ys[2]) ys[1] = ys[2] = (ys[1] + ys[2]) / 2;
      float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.w - b.w / tw, uv.x + uv.w};
      float vs[4] = {uv.y + uv.h, uv.y + uv.h - b.y / th, uv.y + b.h / th, uv.y};  // bottom-up
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          if (i == 1 && j == 1 && !fillCenter) continue;
          if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
          // vs runs bottom-up, so the top of row j is vs[j + 1] and its height is vs[j] - vs[j +
          // 1].
          AddLocalQuad(ctx, tex, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                       {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]}, c, m);
        }
      return;
    }
  }
}

void Image::DrawFilled(UIDrawContext& ctx, const Affine& m, Rect L, Rect uv, Color c) {
  float f = Clamp01(fillAmount);
  if (f <= 0) return;
  TexturePtr tex = sprite.valid() ? sprite.texture : nullptr;
  if (fillMethod == FillMethod::Horizontal) {
    // Rectangle and texture shift by the same fraction, so the picture is uncovered and not
    // squeezed. At 0.25 of a width of 200, the last 50 units show the last quarter of the picture.
    if (fillOrigin == 1) {
      L.x += L.w * (1 - f);
      uv.x += uv.w * (1 - f);
    }
    L.w *= f;
    uv.w *= f;
    AddLocalQuad(ctx, tex, L, uv, c, m);
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    if (fillOrigin == 1) {  // from the top
      L.y += L.h * (1 - f);
    } else {                // from the bottom (uv y runs down)
      uv.y += uv.h * (1 - f);
    }
    L.h *= f;
    uv.h *= f;
    AddLocalQuad(ctx, tex, L, uv, c, m);
    return;
  }
  // Radial: a fan around a centre, from a start angle through total*f degrees.
  float total = fillMethod == FillMethod::Radial90 ? 90.f : fillMethod == FillMethod::Radial180 ? 180.f : 360.f;
  // Wraps any origin into 0 to 3, negatives included: -1 becomes 3 and 5 becomes 1.
  int o = ((fillOrigin % 4) + 4) % 4;
  Vec2 ctr = L.Center();
  float lo = 0;  // the sweep covers [lo, lo + total] in degrees, counter-clockwise
  if (total == 360.f) {
    const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    lo = starts[o];
  } else if (total == 180.f) {
    // The centre sits in the middle of one side, and the start angle makes the half turn face
    // inwards: 0 to 180 from the bottom, -90 to 90 from the left.
    const Vec2 centres[4] = {{ctr.x, L.y}, {L.x, ctr.y}, {ctr.x, L.y + L.h}, {L.x + L.w, ctr.y}};
    const float los[4] = {0, -90, 180, 90};
    ctr = centres[o];
    lo = los[o];
  } else {
    // The same idea from a corner: the bottom-left one sweeps 0 to 90, the top-right one 180 to
    // 270.
    const Vec2 corners[4] = {{L.x, L.y}, {L.x, L.y + L.h}, {L.x + L.w, L.y + L.h}, {L.x + L.w, L.y}};
    const float los[4] = {0, -90, 180, 90};
    ctr = corners[o];
    lo = los[o];
  }
  float sweep = total * f;
  // Clockwise fills start at the far end of the range and run backwards.
  float a0 = fillClockwise ? (total == 360.f ? lo : lo + total) : lo;
  // A clockwise Radial90 from the bottom-left at half fill starts at 90 and runs back to 45.
  float dir = fillClockwise ? -1.f : 1.f;
  // Finds where a ray from the centre leaves the rectangle, as the nearer of a vertical and a
  // horizontal side. A ray parallel to a side gets infinity there, so the other side decides. The
  // clamp to zero stops rounding from sending the point backwards.
  auto edge = [&](float deg) {
    float r = deg * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    float inf = std::numeric_limits<float>::infinity();
    float tx = d.x > 1e-6f ? (L.x + L.w - ctr.x) / d.x : d.x < -1e-6f ? (L.x - ctr.x) / d.x : inf;
    float ty = d.y > 1e-6f ? (L.y + L.h - ctr.y) / d.y : d.y < -1e-6f ? (L.y - ctr.y) / d.y : inf;
    float t = std::max(0.f, std::min(tx, ty));
    return ctr + d * t;
  };
  std::vector<float> angles{0.f};
  const Vec2 cs[4] = {{L.x, L.y}, {L.x, L.y + L.h}, {L.x + L.w, L.y + L.h}, {L.x + L.w, L.y}};
  // Each corner inside the sweep needs its own vertex, or a triangle would cut straight across it.
  // A corner that is the centre itself has no direction and is skipped.
  for (const Vec2& k : cs) {
    Vec2 d = k - ctr;
    if (d.SqrLength() < 1e-8f) continue;
    float a = std::atan2(d.y, d.x) * kRad2Deg;
    // Adding 720 keeps the argument of fmod positive. Counter-clockwise from -90, a corner at -135
    // gives 675 and so lies 315 degrees along.
    float rel = std::fmod((a - a0) * dir + 720.f, 360.f);  // distance along the sweep
    if (rel > 1e-3f && rel < sweep - 1e-3f) angles.push_back(rel);
  }
  angles.push_back(sweep);
  // The corners were added in a fixed order; the fan needs its rim points in sweep order or its
  // triangles would overlap.
  std::sort(angles.begin(), angles.end());
  auto vert = [&](Vec2 p) {
    SDL_Vertex v;
    Vec2 s = m.Apply(p);
    v.position = {s.x, s.y};
    v.color = ToSdlColor(c);
    // Texture coordinates come from the point's place in the full rectangle, so the picture stands
    // still while the fill grows.
    float fu = L.w > 0 ? (p.x - L.x) / L.w : 0, fv = L.h > 0 ? (p.y - L.y) / L.h : 0;
    v.tex_coord = {uv.x + fu * uv.w, uv.y + (1 - fv) * uv.h};
    return v;
  };
  std::vector<SDL_Vertex> verts{vert(ctr)};
  for (float rel : angles) verts.push_back(vert(edge(a0 + dir * rel)));
  std::vector<int> idx;
  // Vertex 0 is the centre, and each triangle joins it to two neighbouring rim points.
  for (int i = 1; i + 1 < int(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  if (c.a > 0.002f && !idx.empty()) ctx.list->AddMesh(tex, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
}

// A threshold of zero or below accepts the whole rectangle. Otherwise the point is mapped through
// DrawRect to a sprite pixel, flipped vertically because pixel rows run down, and its alpha must
// reach the threshold.
bool Image::IsRaycastLocationValid(Vec2 screen) const {
  if (alphaHitTestMinimumThreshold <= 0 || !sprite.valid()) return true;
  Vec2 l;
  if (!rectTransform()->ScreenPointToLocal(screen, l)) return false;
  Rect L = DrawRect();
  if (L.w <= 0 || L.h <= 0) return false;
  float fu = (l.x - L.x) / L.w, fv = 1 - (l.y - L.y) / L.h;
  int px = int(sprite.rect.x + fu * sprite.rect.w), py = int(sprite.rect.y + fv * sprite.rect.h);
  return sprite.texture->AlphaAt(px, py) >= alphaHitTestMinimumThreshold;
}

// A missing key keeps the current value, while an unknown word selects Simple or Radial360.
void Image::ReadSettings(SettingsReader& r) {
  Graphic::ReadSettings(r);
  ReadSpriteSetting(r, "sprite", sprite);
  std::string s;
  // "type" names the component in scene files, so the kind of image is "imageType".
  if (r.Read("imageType", s))
    type = s == "sliced" ? ImageType::Sliced : s == "tiled" ? ImageType::Tiled : s == "filled" ? ImageType::Filled
                                                                                : ImageType::Simple;
  if (r.Read("fillMethod", s))
    fillMethod = s == "horizontal" ? FillMethod::Horizontal : s == "vertical" ? FillMethod::Vertical
                 : s == "radial90" ? FillMethod::Radial90 : s == "radial180" ? FillMethod::Radial180
                                                                           : FillMethod::Radial360;
  r.Read("fillOrigin", fillOrigin);
  r.Read("fillAmount", fillAmount);
  r.Read("fillClockwise", fillClockwise);
  r.Read("preserveAspect", preserveAspect);
  r.Read("fillCenter", fillCenter);
  r.Read("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
  bool native = false;
  // Must follow the sprite setting, since SetNativeSize takes its size from the sprite and does
  // nothing without one.
  if (r.Read("nativeSize", native) && native) SetNativeSize();
}

// ---- RawImage ----

Vec2 RawImage::PreferredSize() const {
  // One canvas unit per texture pixel, scaled by the part shown: a 256-pixel-wide texture with
  // uvRect.w at 2 prefers 512.
  if (!texture) return {-1, -1};
  return {texture->width() * uvRect.w, texture->height() * uvRect.h};
}

void RawImage::Draw(UIDrawContext& ctx) {
  // While the texture is missing, each draw looks again, so one that reaches the cache later
  // appears without a reload.
  if (!texture && !textureName.empty()) texture = Textures::Find(textureName);  // cached only: no retry of the file
  Rect L = rectTransform()->rect();
  // uvRect counts from the bottom-left; texture coordinates run down from the top.
  Rect uv{uvRect.x, 1 - (uvRect.y + uvRect.h), uvRect.w, uvRect.h};
  AddLocalQuad(ctx, texture, L, uv, DrawColor(ctx.alpha), rectTransform()->LocalToScreenMatrix());
}

// Kinds of raw image with their own drawing may fit the picture past the rectangle.
bool RawImage::DrawsInsideRect() const { return !material_ && typeid(*this) == typeid(RawImage); }

void RawImage::ReadSettings(SettingsReader& r) {
  Graphic::ReadSettings(r);
  // An empty name leaves the current texture in place.
  if (r.Read("texture", textureName) && !textureName.empty()) texture = Textures::Load(textureName);
  r.Read("uvRect", uvRect);
}

YL_REGISTER_COMPONENT(Image);
YL_REGISTER_COMPONENT(RawImage);

}  // namespace yl
