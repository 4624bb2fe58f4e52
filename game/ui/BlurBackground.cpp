/*
 * Shows a blurred copy of the screen as a raw image. Enabling fits the rectangle and takes the
 * snapshot, each late update refits it, and disabling drops the texture. Drawing depends on that
 * texture and is skipped while there is none.
 */
#include "game/ui/BlurBackground.h"

#include "engine/core/Registry.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"

void BlurBackground::Capture() {
  if (auto* rs = yl::RenderSystem::Instance()) texture = rs->BlurredSnapshot(radius, downscale);
}

void BlurBackground::Release() { texture.reset(); }

void BlurBackground::OnEnable() {
  FitScreen();
  Capture();
}

void BlurBackground::LateUpdate() { FitScreen(); }

void BlurBackground::FitScreen() {
  if (!coverScreen) return;
  yl::RectTransform* rt = rectTransform();
  yl::RectTransform* parent = rt ? rt->ParentRect() : nullptr;
  if (!parent) return;
  yl::Vec2 screen = yl::UIScreen::Size(), lo, hi;
  // The two points are the screen's lower-left and upper-right corners, since screen y is taken to
  // grow downward.
  if (!parent->ScreenPointToLocal({0, screen.y}, lo) || !parent->ScreenPointToLocal({screen.x, 0}, hi)) return;
  // Anchored at the parent's pivot, whose local point is the origin.
  yl::Rect p = parent->rect();
  // A parent rect with x -100 and width 400 gives 0.25; a zero size falls back to 0.5.
  yl::Vec2 at{p.w != 0 ? -p.x / p.w : 0.5f, p.h != 0 ? -p.y / p.h : 0.5f};
  rt->anchorMin = rt->anchorMax = at;
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {hi.x - lo.x, hi.y - lo.y};
  rt->SetAnchoredPosition((lo + hi) * 0.5f);
}
void BlurBackground::OnDisable() { Release(); }

void BlurBackground::Draw(yl::UIDrawContext& ctx) {
  if (!texture) return;
  // The tint is multiplied in for this draw only; without the restore it would compound every
  // frame.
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
  r.Read("coverScreen", coverScreen);
}

YL_REGISTER_COMPONENT(BlurBackground);
