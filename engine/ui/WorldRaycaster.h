#pragma once
// Pointer hits on the world's 2D colliders, through a camera: put a Physics2DRaycaster on the
// camera's object (or anywhere; it then uses the main camera). Hits sort front to back by the
// sorting layer and order of the hit object's renderer, then by distance from the camera.
#include "engine/ui/EventSystem.h"

namespace yl {

class Camera;

class Physics2DRaycaster : public Component, public IRaycaster {
 public:
  int eventMask = -1;  // layers that take hits
  Camera* eventCamera() const;
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
  int SortPriority() const override;
  void OnEnable() override { EventSystem::AddRaycaster(this); }
  void OnDisable() override { EventSystem::RemoveRaycaster(this); }
  void OnDestroy() override { EventSystem::RemoveRaycaster(this); }
  void ReadSettings(SettingsReader& r) override;
};

}  // namespace yl
