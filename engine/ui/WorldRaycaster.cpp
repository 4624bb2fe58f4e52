/*
 * Finds the 2D colliders under the pointer and reports each as a hit with the values needed to
 * sort it. Raycast picks a camera, turns the screen position into a world point and adds one
 * result per collider found under eventMask; with no camera it adds nothing.
 */
#include "engine/ui/WorldRaycaster.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace yl {

// A disabled camera on this object is passed over. The result may be null, which both callers
// check.
Camera* Physics2DRaycaster::eventCamera() const {
  if (auto* c = gameObject()->GetComponent<Camera>(); c && c->enabled()) return c;
  return Camera::main();
}

int Physics2DRaycaster::SortPriority() const {
  Camera* c = eventCamera();
  return 100 + (c ? int(c->depth) : 0);
}

void Physics2DRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
  if (!IsActiveAndEnabled()) return;
  Camera* cam = eventCamera();
  if (!cam) return;
  Vec3 w = cam->ScreenToWorldPoint(e.position, 0);
  for (Collider2D* col : Physics2D::OverlapPointAll(w.xy(), eventMask)) {
    GameObject* go = col->gameObject();
    RaycastResult r;
    r.gameObject = go;
    r.module = this;
    r.isUI = false;
    // The picture in front decides: the object's renderer, else one above it.
    Renderer* rend = nullptr;
    // The nearest renderer going up wins; with none, both sorting fields keep their defaults.
    for (Transform* t = go->transform(); t && !rend; t = t->parent()) rend = t->gameObject()->GetComponent<Renderer>();
    if (rend) {
      r.sortingLayer = rend->SortingLayerIndex();
      r.sortingOrder = rend->sortingOrder;
    }
    r.distance = std::fabs(go->transform()->position().z - cam->transform()->position().z);
    r.worldPosition = {w.x, w.y, go->transform()->position().z};
    r.screenPosition = e.position;
    out.push_back(r);
  }
}

void Physics2DRaycaster::ReadSettings(SettingsReader& r) {
  uint32_t mask = 0;
  if (r.ReadLayerMask("eventMask", mask)) eventMask = int(mask);
}

YL_REGISTER_COMPONENT(Physics2DRaycaster);

}  // namespace yl
