/*
 * Remembers when and where the pointer went down and raises the click on release if both limits
 * hold.
 */
#include "game/world/UICustomPointerClick.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

YL_REGISTER_COMPONENT(UICustomPointerClick);

void UICustomPointerClick::DeclareFields(yl::Fields& f) {
  f.Value("clickLimit_Timer", clickLimit_Timer);
  f.Value("offset_Pos", offset_Pos);
}

void UICustomPointerClick::OnPointerDown(yl::PointerEventData& e) {
  customDowntimer = yl::Time::time;
  downPos = e.position;
}

void UICustomPointerClick::OnPointerUp(yl::PointerEventData& e) {
  // Distances are compared squared: at the default 40, a 6 pixel slip gives 36 and passes, 7 gives
  // 49 and fails.
  if (yl::Time::time - customDowntimer <= clickLimit_Timer && (e.position - downPos).SqrLength() < offset_Pos)
    OnCustomPointerClick.Invoke(e);
}
