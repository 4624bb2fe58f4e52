/*
 * Returns an object's pointer listener, reusing an attached one so earlier callbacks survive; null
 * gives null.
 */
#include "game/world/EventTriggerListener.h"

#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(EventTriggerListener);

EventTriggerListener* EventTriggerListener::Execute(yl::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
  return go->AddComponent<EventTriggerListener>();
}
