#pragma once
// UI hit test at the pointer: what the event system's rays hit at the current pointer position
// (the mouse; on a touch screen it follows the primary finger).
#include <vector>

#include "engine/ui/EventData.h"

struct UISystemUtility {
  // The layer named "UI".
  static int UILayer();
  // Every hit at the pointer, front to back; empty without an enabled event system.
  static std::vector<yl::RaycastResult> GetUIRaycastResult();
  // Any of those hits lies on the UI layer.
  static bool CheckOnUI();
};
