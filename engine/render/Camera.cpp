/*
 * Maps between world units and output pixels for an orthographic view, and picks which cameras are
 * in use. The point conversions rest on ScreenSize, PixelsPerUnit and the camera's position, so
 * each pair must keep the same scale and y flip to stay inverses.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace yl {

YL_REGISTER_COMPONENT(Camera);

std::vector<Camera*> Camera::AllEnabled() {
  std::vector<Camera*> out;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->IsActiveAndEnabled()) out.push_back(c);
  // Stable, so cameras of equal depth keep the order in which they were found.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : FindObjectsOfType<Camera>()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Vec2 Camera::ScreenSize() const {
  // Both sides must be positive, so the default of 0, 0 means no override.
  if (screenOverride_.x > 0 && screenOverride_.y > 0) return screenOverride_;
  if (auto* rs = RenderSystem::Instance()) return rs->OutputSize();
  return {1280, 720};
}

float Camera::PixelsPerUnit() const {
  // The floor keeps a zero or negative size from dividing by zero or mirroring the view. An output
  // 720 pixels high at size 5 gives 72 pixels per unit.
  float os = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return ScreenSize().y / (2 * os);
}

float Camera::aspect() const {
  Vec2 s = ScreenSize();
  return s.y > 0 ? s.x / s.y : 1;
}

// On 1280 x 720 at 72 pixels per unit, a camera at (2, 1) puts world (3, 2) at x 640 + 72 = 712
// and y 360 - 72 = 288.
Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
  Vec2 s = ScreenSize();
  Vec2 c = transform()->position().xy();
  float ppu = PixelsPerUnit();
  return {s.x * 0.5f + (w.x - c.x) * ppu, s.y * 0.5f - (w.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 p, float z) const {
  Vec2 s = ScreenSize();
  Vec2 c = transform()->position().xy();
  float ppu = PixelsPerUnit();
  return {c.x + (p.x - s.x * 0.5f) / ppu, c.y - (p.y - s.y * 0.5f) / ppu, z};
}

Vec2 Camera::WorldToViewportPoint(Vec3 w) const {
  Vec2 s = ScreenSize();
  Vec2 p = WorldToScreenPoint(w);
  return {p.x / s.x, 1 - p.y / s.y};
}

Vec3 Camera::ViewportToWorldPoint(Vec2 v, float z) const {
  Vec2 s = ScreenSize();
  return ScreenToWorldPoint({v.x * s.x, (1 - v.y) * s.y}, z);
}

Affine Camera::WorldToScreenMatrix() const {
  Vec2 s = ScreenSize();
  Vec2 c = transform()->position().xy();
  float ppu = PixelsPerUnit();
  // The same map as WorldToScreenPoint, with the camera offset folded into the translation, so a
  // change to one must be made in both.
  return {ppu, 0, 0, -ppu, s.x * 0.5f - c.x * ppu, s.y * 0.5f + c.y * ppu};
}

Rect Camera::WorldView() const {
  float h = orthographicSize * 2, w = h * aspect();
  Vec2 c = transform()->position().xy();
  return {c.x - w / 2, c.y - h / 2, w, h};
}

void Camera::ReadSettings(SettingsReader& r) {
  r.Read("orthographicSize", orthographicSize);
  r.Read("backgroundColor", backgroundColor);
  r.Read("depth", depth);
  r.ReadLayerMask("cullingMask", cullingMask);
  std::string clear;
  // Any other word that is read gives SolidColor.
  if (r.Read("clearFlags", clear)) clearFlags = clear == "nothing" || clear == "depth" ? CameraClear::Nothing : CameraClear::SolidColor;
}

}  // namespace yl
