#pragma once
// Keeps the object's own 2D collider from touching the listed colliders (a ledge the hero walks
// through, a prop that must not push its neighbour).
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"

class Physics2DIgnore : public yl::Component {
 public:
  std::vector<yl::Ref<yl::Collider2D>> otherColliders;

  // At start rather than at creation: the colliders of the scene are in the world by then.
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
};
