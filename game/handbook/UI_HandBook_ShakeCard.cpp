/*
 * Sways a card in two phases driven by OnUpdate. Shake only sets the target and the flags; the
 * card then turns at constant speed to the curve's first angle, and after that follows the curve.
 * Nothing moves unless StartUpdates has registered the card.
 */
#include "game/handbook/UI_HandBook_ShakeCard.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"

void UI_HandBook_ShakeCard::StartUpdates() {
  if (!registered_) RegisterUpdate();
  registered_ = true;
  IsPlayUpdate = true;
}

void UI_HandBook_ShakeCard::StopUpdates() {
  IsPlayUpdate = false;
  if (registered_) UnRegisterUpdate();
  registered_ = false;
}

void UI_HandBook_ShakeCard::OnDestroy() { StopUpdates(); }

float UI_HandBook_ShakeCard::Angle() const {
  auto* p = paiTrans.Get();
  if (!p) return 0;
  // Brings the angle into -180 to 180, so 350 reads as -10 and the approach takes the short way.
  float a = p->localEulerAngles().z;
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

void UI_HandBook_ShakeCard::SetAngle(float a) {
  if (auto* p = paiTrans.Get()) p->SetLocalEulerAngles({0, 0, a});
}

void UI_HandBook_ShakeCard::Shake(int direction) {
  StopShake();
  rorateTimer = 0;
  dir = direction >= 0 ? 1 : -1;
  if (auto* p = paiTrans.Get()) yl::Tweens::Kill(p);
  approachTarget_ = curve.Evaluate(0) * float(dir) * randomRatio;
  approaching_ = true;
}

void UI_HandBook_ShakeCard::StopShake() {
  isShake = false;
  approaching_ = false;
}

void UI_HandBook_ShakeCard::OnUpdate(float dt) {
  if (approaching_) {
    float a = Angle(), step = force * dt;
    // With force 25 and dt 0.02 the step is 0.5 degrees; within that distance the angle snaps to
    // the target instead of overshooting.
    if (std::fabs(approachTarget_ - a) <= step) {
      SetAngle(approachTarget_);
      approaching_ = false;
      isShake = true;
    } else {
      SetAngle(a + (approachTarget_ > a ? step : -step));
    }
    return;
  }
  if (!isShake) return;
  SetAngle(randomRatio * curve.Evaluate(rorateTimer) * float(dir));
  // The timer runs at a fifth of real time, so the curve from 0 to 1 lasts five seconds.
  rorateTimer += 0.2f * dt;
  if (rorateTimer >= 1) isShake = false;
}

void UI_HandBook_ShakeCard::OnBeginDrag(yl::PointerEventData& e) {
  yl::Vec2 d = e.position - e.pressPosition;
  if (std::fabs(d.x) > 2 && std::fabs(d.y) <= 2) Shake(d.x > 0 ? 1 : -1);
}

void UI_HandBook_ShakeCard::OnPointerEnter(yl::PointerEventData& e) {
  // A finger sliding onto the card while held down.
  if (e.pointerPress || e.dragging) Shake(e.delta.x > 0 ? 1 : -1);
}

void UI_HandBook_ShakeCard::ReadShakeSettings(yl::SettingsReader& r) {
  r.ReadRef("paiTrans", paiTrans);
  if (r.Has("curve")) curve.Read(r.Raw("curve"));
  r.Read("force", force);
}
