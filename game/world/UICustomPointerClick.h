#pragma once
// A quick tap: released within clickLimit_Timer seconds and less than sqrt(offset_Pos) pixels
// from where it went down.
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"

class UICustomPointerClick : public yl::Component, public yl::IPointerDownHandler, public yl::IPointerUpHandler {
 public:
  yl::Event<yl::PointerEventData&> OnCustomPointerClick;
  float clickLimit_Timer = 0.35f;
  float offset_Pos = 40;  // squared screen pixels
  float customDowntimer = 0;
  yl::Vec2 downPos;

  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  void DeclareFields(yl::Fields& f) override;
};
