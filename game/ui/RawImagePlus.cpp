/*
 * Fits a texture to a rectangle by changing either the uv window (crop) or the drawn rectangle
 * (fit), never both. Compute does the arithmetic without touching the component; Draw feeds it the
 * current layout and turns the result into one textured quad, or hands it to the toolkit when a
 * material is set.
 */
#include "game/ui/RawImagePlus.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/DrawList.h"

RawImagePlus::Fit RawImagePlus::Compute(ScaleMode mode, yl::Rect rect, yl::Vec2 pivot, yl::Vec2 texSize,
                                        yl::Rect uv) {
  Fit f{rect, uv};
  // Guards the divisions below against zero sizes.
  if (texSize.x <= 0 || texSize.y <= 0 || rect.w <= 0 || rect.h <= 0) return f;
  float a = texSize.x / texSize.y;
  float r = rect.w / rect.h;
  switch (mode) {
    case ScaleMode::StretchToFill:
      break;
    case ScaleMode::ScaleAndCrop:
      // The texture is narrower than the rectangle, so its full width is used and the height is
      // cropped about the middle. A 100x100 texture in 200x100 gives k = 0.5, and a full uv
      // becomes y 0.25, height 0.5.
      if (a < r) {
        float k = a / r;
        f.uv = {uv.x, (1 - k) / 2 + k * uv.y, uv.w, k * uv.h};
      } else {
        float k = r / a;
        f.uv = {0.5f - k / 2 + k * uv.x, uv.y, k * uv.w, uv.h};
      }
      break;
    case ScaleMode::ScaleToFit:
      if (a > r) {
        float h = rect.w / a;
        // The spare height is shared out by the pivot, which keeps the pivot at the local origin.
        // A 200x100 texture in 200x200 with pivot 0.5 gets h = 100 and moves up by 50.
        f.rect.y += (rect.h - h) * pivot.y;
        f.rect.h = h;
      } else {
        float w = rect.h * a;
        f.rect.x += (rect.w - w) * pivot.x;
        f.rect.w = w;
      }
      break;
  }
  return f;
}

void RawImagePlus::Draw(yl::UIDrawContext& ctx) {
  if (!texture || !ctx.list) return;
  yl::RectTransform* rt = rectTransform();
  Fit f = Compute(scaleMode, rt->rect(), rt->pivot, texture->size(), uvRect);
  yl::Color c = DrawColor(ctx.alpha);
  if (f.rect.w <= 0 || f.rect.h <= 0 || c.a <= 0.002f) return;
  yl::Affine m = rt->LocalToScreenMatrix();
  if (material_) {
    // Material effects are drawn by the toolkit's own quad path (its uv runs down from the top).
    AddLocalQuad(ctx, texture, f.rect, {f.uv.x, 1 - (f.uv.y + f.uv.h), f.uv.w, f.uv.h}, c, m);
    return;
  }
  const yl::Rect& L = f.rect;
  const yl::Rect& U = f.uv;
  // Corners bottom-left, top-left, top-right, bottom-right; the texture's v runs down.
  const yl::Vec2 pos[4] = {{L.x, L.y}, {L.x, L.y + L.h}, {L.x + L.w, L.y + L.h}, {L.x + L.w, L.y}};
  const yl::Vec2 tc[4] = {{U.x, U.y}, {U.x, U.y + U.h}, {U.x + U.w, U.y + U.h}, {U.x + U.w, U.y}};
  SDL_Color col = yl::ToSdlColor(c);
  for (int i = 0; i < 4; ++i) {
    yl::Vec2 p = m.Apply(pos[i]);
    _vertices[i].position = {p.x, p.y};
    _vertices[i].tex_coord = {tc[i].x, 1 - tc[i].y};
    _vertices[i].color = col;
  }
  // The four corners are shared by two triangles, 0-1-2 and 2-3-0, so their order must match
  // QuadIndices.
  ctx.list->AddMesh(texture, _vertices, 4, QuadIndices, 6);
}

void RawImagePlus::ReadSettings(yl::SettingsReader& r) {
  yl::RawImage::ReadSettings(r);
  if (!r.Has("scaleMode")) return;
  const auto& v = r.Raw("scaleMode");
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s == "StretchToFill") scaleMode = ScaleMode::StretchToFill;
    else if (s == "ScaleAndCrop") scaleMode = ScaleMode::ScaleAndCrop;
    else if (s == "ScaleToFit") scaleMode = ScaleMode::ScaleToFit;
    else yl::LogWarn("RawImagePlus: 未知的 scaleMode \"{}\"，保持原值", s);
    return;
  }
  // Starts from the current mode, and the range check comes before the cast so that no value
  // outside the enum is stored.
  int i = int(scaleMode);
  if (r.Read("scaleMode", i)) {
    if (i >= 0 && i <= 2) scaleMode = ScaleMode(i);
    else yl::LogWarn("RawImagePlus: scaleMode 超出范围 {}，保持原值", i);
  }
}

YL_REGISTER_COMPONENT(RawImagePlus);
