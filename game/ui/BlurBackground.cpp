#include "game/ui/BlurBackground.h"

#include "engine/core/Registry.h"
#include "engine/render/RenderSystem.h"

void BlurBackground::Capture() {
  if (auto* rs = yl::RenderSystem::Instance()) texture = rs->BlurredSnapshot(radius, downscale);
}

void BlurBackground::Release() { texture.reset(); }

void BlurBackground::OnEnable() { Capture(); }
void BlurBackground::OnDisable() { Release(); }

void BlurBackground::Draw(yl::UIDrawContext& ctx) {
  if (!texture) return;
  yl::Color keep = color;
  color = yl::Color{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  yl::RawImage::Draw(ctx);
  color = keep;
}

void BlurBackground::ReadSettings(yl::SettingsReader& r) {
  yl::Graphic::ReadSettings(r);
  r.Read("radius", radius);
  r.Read("downscale", downscale);
  r.Read("tint", tint);
}

YL_REGISTER_COMPONENT(BlurBackground);
