/*
 * Registers the pairs to ignore once, in Start, going from the object's own collider to each
 * listed one.
 */
#include "game/fx/Physics2DIgnore.h"

#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(Physics2DIgnore);

void Physics2DIgnore::Start() {
  auto* own = GetComponent<yl::Collider2D>();
  if (!own) {
    LLog::LogError("Physics2DIgnore: " + gameObject()->name() + " 没有2D碰撞体");
    return;
  }
  // Empty references are skipped, so the remaining colliders are still handled.
  for (auto& other : otherColliders)
    if (yl::Collider2D* c = other.Get()) yl::Physics2D::IgnoreCollision(own, c, true);
}

void Physics2DIgnore::ReadSettings(yl::SettingsReader& r) { r.ReadRefs("otherColliders", otherColliders); }
