#pragma once
// A handbook card that sways when a finger sweeps across it: a sideways drag, or the pointer
// entering it while held down. The achievement and memory cards both shake this way.
#include "engine/core/Object.h"
#include "engine/ui/EventData.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/ui/HermiteCurve.h"

class UI_HandBook_ShakeCard : public yl::Component,
                              public IGameUpdateHandler,
                              public yl::IBeginDragHandler,
                              public yl::IPointerEnterHandler {
 public:
  yl::Ref<yl::Transform> paiTrans;
  HermiteCurve curve;
  float force = 25;  // degrees per second on the way to the first angle
  bool isShake = false;
  float rorateTimer = 0;
  int dir = 1;
  float randomRatio = 1;

  // Starts the shake towards +1 (right) or -1.
  void Shake(int direction);
  void StopShake();
  bool Shaking() const { return isShake || approaching_; }
  // Registers with the update centre / leaves it.
  void StartUpdates();
  void StopUpdates();

  void OnUpdate(float dt) override;
  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnPointerEnter(yl::PointerEventData& e) override;
  void OnDestroy() override;

 protected:
  // The scene keys both cards share.
  void ReadShakeSettings(yl::SettingsReader& r);

 private:
  float Angle() const;
  void SetAngle(float a);
  bool approaching_ = false, registered_ = false;
  float approachTarget_ = 0;
};
