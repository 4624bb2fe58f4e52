/*
 * Places and shows the stick, turns a drag into the axis values h and v, and clears them again;
 * drags count only between Show and Hide.
 */
#include "game/world/JoyStick.h"

#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(JoyStick);

void JoyStick::DeclareFields(yl::Fields& f) {
  f.Value("maxDis", maxDis);
  f.Ref("childRectTrans", childRectTrans);
  f.Ref("cg", cg);
}

void JoyStick::Awake() {
  thisRectTrans = yl::Ref<yl::RectTransform>(GetComponent<yl::RectTransform>());
  if (!cg) cg = yl::Ref<yl::CanvasGroup>(GetComponent<yl::CanvasGroup>());
  if (!childRectTrans && transform()->childCount() > 0)
    childRectTrans = yl::Ref<yl::RectTransform>(transform()->GetChild(0)->gameObject()->GetComponent<yl::RectTransform>());
  isShow_ = false;
  if (cg) cg->alpha = 0;
}

void JoyStick::Show(yl::Vec2 pos) {
  if (isShow_) return;
  isShow_ = true;
  if (thisRectTrans) thisRectTrans->SetAnchoredPosition(pos);
  if (cg) cg->alpha = 1;
}

void JoyStick::Hide() {
  if (!isShow_) return;
  isShow_ = false;
  // Zeroed before the event is raised, so a listener that reads h or v already finds the stick at
  // rest.
  h = v = 0;
  OnHideJoyStickEvent.Invoke();
  if (cg) cg->alpha = 0;
}

void JoyStick::OnDrag(yl::Vec2 screenPos) {
  if (!isShow_ || !thisRectTrans || !childRectTrans) return;
  yl::Vec2 local;
  if (!thisRectTrans->ScreenPointToLocal(screenPos, local)) return;
  // Pulls a point beyond maxDis back onto the circle, keeping its direction: with 100, (300, 400)
  // has length 500 and becomes (60, 80), so h is 0.6 and v 0.8.
  if (local.Length() > maxDis && local.Length() > 0) local = local * (maxDis / local.Length());
  childRectTrans->SetAnchoredPosition(local);
  GetHV();
}

void JoyStick::GetHV() {
  if (!childRectTrans || maxDis <= 0) return;
  h = childRectTrans->anchoredPosition.x / maxDis;
  v = childRectTrans->anchoredPosition.y / maxDis;
}

void JoyStick::OnEndDrag(yl::PointerEventData&) {
  if (childRectTrans) childRectTrans->SetAnchoredPosition({0, 0});
  h = v = 0;
}
