/*
 * Counts how long a graphic has been taking pointer hits and switches that off after maskTimer
 * seconds, so a block ends by itself.
 */
#include "game/chars/MaskTouch.h"

#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(MaskTouch);
YL_REGISTER_COMPONENT(CharAreaSetting);

void MaskTouch::SetRayCastTarget(bool on) {
  if (!graphic) return;
  graphic->raycastTarget = on;
  if (on) timer = 0;
}

void MaskTouch::StartBlock(float t) {
  SetRayCastTarget(true);
  timer = 0;
  // The length stays set: a later SetRayCastTarget(true) blocks for this long too.
  maskTimer = t;
}

void MaskTouch::OnUpdate(float deltaTime) {
  if (!graphic || !graphic->raycastTarget) return;
  timer += deltaTime;
  if (timer >= maskTimer) graphic->raycastTarget = false;
}

void MaskTouch::Awake() {
  if (!graphic) graphic = yl::Ref<yl::Graphic>(GetComponent<yl::Graphic>());
  RegisterUpdate();
}

void MaskTouch::OnDestroy() { UnRegisterUpdate(); }

void MaskTouch::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("graphic", graphic);
  r.Read("maskTimer", maskTimer);
}
