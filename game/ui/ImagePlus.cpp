#include "game/ui/ImagePlus.h"

#include "engine/core/Registry.h"

void ImagePlus::Start() {
  yl::Image::Start();
  collid = yl::Ref<yl::Collider2D>(GetComponent<yl::Collider2D>());
}

bool ImagePlus::IsRaycastLocationValid(yl::Vec2 screen) const {
  // Hit tests can come before Start (the first frame's input); look the collider up then.
  yl::Collider2D* c = collid ? collid.Get() : GetComponent<yl::Collider2D>();
  if (!c) return yl::Image::IsRaycastLocationValid(screen);
  if (!c->IsActiveAndEnabled()) return false;
  yl::Vec2 local;
  if (!rectTransform()->ScreenPointToLocal(screen, local)) return false;
  return c->OverlapPoint(transform()->TransformPoint(local));
}

YL_REGISTER_COMPONENT(ImagePlus);
