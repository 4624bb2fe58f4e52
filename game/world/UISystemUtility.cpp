/*
 * Asks the event system what lies under the pointer and checks the hits for the UI layer.
 */
#include "game/world/UISystemUtility.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

int UISystemUtility::UILayer() { return yl::Layers::NameToLayer("UI"); }

std::vector<yl::RaycastResult> UISystemUtility::GetUIRaycastResult() {
  yl::EventSystem* es = yl::EventSystem::current();
  if (!es || !es->IsActiveAndEnabled()) return {};
  return es->RaycastAt(yl::Input::mousePosition());
}

bool UISystemUtility::CheckOnUI() {
  int ui = UILayer();
  // A hit without an object is passed over; no hits at all means false.
  for (auto& r : GetUIRaycastResult())
    if (r.go() && r.go()->layer() == ui) return true;
  return false;
}
