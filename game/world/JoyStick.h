#pragma once
// The virtual joystick: a base that appears under the thumb and a knob clamped to maxDis.
// h and v are the knob's offset over maxDis (-1..1); only h moves the hero.
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

class JoyStick : public yl::Component {
 public:
  yl::Event<> OnHideJoyStickEvent;
  float h = 0, v = 0;
  float maxDis = 100;
  yl::Ref<yl::RectTransform> childRectTrans;
  yl::Ref<yl::RectTransform> thisRectTrans;
  yl::Ref<yl::CanvasGroup> cg;

  bool IsShow() const { return isShow_; }
  // pos: a point in the manager's rectangle.
  void Show(yl::Vec2 pos);
  void Hide();
  void OnDrag(yl::Vec2 screenPos);
  void GetHV();
  void OnEndDrag(yl::PointerEventData& e);

  void Awake() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  bool isShow_ = false;
};
