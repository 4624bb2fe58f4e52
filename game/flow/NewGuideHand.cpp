/*
 * Finds the screen rectangle of a game object by trying its UI rectangle, an enabled collider, a
 * renderer and finally its bare position; world bounds go through the main camera, and without one
 * they have no answer.
 */
#include "game/flow/NewGuideHand.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace newguide {

namespace {
// World bounds seen through the main camera.
bool OnScreen(const yl::Rect& world, yl::Rect& out) {
  yl::Camera* cam = yl::Camera::main();
  if (!cam) return false;
  yl::Vec2 a = cam->WorldToScreenPoint({world.x, world.y, 0});
  yl::Vec2 b = cam->WorldToScreenPoint({world.x + world.w, world.y + world.h, 0});
  // The y order may flip between world and screen, so corners (100, 400) and (300, 200) become x
  // 100, y 200, 200 wide and 200 high.
  out = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  return true;
}
}  // namespace

bool ScreenRectOf(yl::GameObject* go, yl::Rect& out) {
  if (!go) return false;
  if (auto* rt = go->GetComponent<yl::RectTransform>()) {
    out = rt->ScreenRect();
    return true;
  }
  for (auto* c : go->GetComponents<yl::Collider2D>()) {
    yl::Rect b = c->bounds();
    if (c->enabled() && (b.w > 0 || b.h > 0)) return OnScreen(b, out);
  }
  for (auto* r : go->GetComponentsInChildren<yl::Renderer>()) {
    yl::Rect b = r->WorldBounds();
    if (b.w > 0 || b.h > 0) return OnScreen(b, out);
  }
  // Nothing with a size was found: a zero-size rectangle at the position still gives the hand a
  // place.
  yl::Vec3 p = go->transform()->position();
  return OnScreen({p.x, p.y, 0, 0}, out);
}

}  // namespace newguide
