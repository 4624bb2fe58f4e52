#pragma once
// An image that takes touches only inside the shape of the 2D collider on its own object, so an
// odd-shaped picture does not answer on its transparent corners.
#include "engine/physics/Collider2D.h"
#include "engine/ui/Graphic.h"

class ImagePlus : public yl::Image {
 public:
  yl::Ref<yl::Collider2D> collid;

  void Start() override;
  // A screen point hits only when, carried onto the image's plane, it lies inside `collid`.
  // Without a collider the image answers as a plain one does.
  bool IsRaycastLocationValid(yl::Vec2 screen) const override;
};
