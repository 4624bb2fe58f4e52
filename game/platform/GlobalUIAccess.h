#pragma once
// The application-wide UI holder ("Global_UIManager") reached by its registered type name, so
// the login scene and the ending can renew it and switch input without linking the flow module.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"

namespace globalui {

inline constexpr const char* kHolderType = "Global_UIManager";

inline std::vector<yl::Component*> Holders() {
  std::vector<yl::Component*> out;
  for (yl::GameObject* go : yl::World::Get().AllObjects())
    for (auto& c : go->components())
      if (c->IsAlive() && c->TypeName() == kHolderType) out.push_back(c.get());
  return out;
}

// All pointer input on or off: through the holder when there is one, else the event system.
inline void SetInput(bool on) {
  bool handled = false;
  for (yl::Component* h : Holders())
    handled = h->InvokeAction("SetGlobalEventSystem", {on ? "true" : "false"}) || handled;
  if (handled) return;
  if (yl::EventSystem* es = yl::EventSystem::current()) es->SetEnabled(on);
}

}  // namespace globalui
