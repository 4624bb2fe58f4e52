/*
 * Shows a touch effect for taps and passes clicks and drops through the layer to what lies
 * beneath. Taps arrive through the UICustomPointerClick subscription made in Awake, separately
 * from the OnPointerClick and OnDrop handlers that do the passing.
 */
#include "game/world/FullScreenInputMoudel.h"

#include "engine/core/Registry.h"
#include "game/core/TagLayerPrefs.h"
#include "game/world/PassEventSystems.h"
#include "game/world/UISystemUtility.h"

YL_REGISTER_COMPONENT(FullScreenInputMoudel);

void FullScreenInputMoudel::DeclareFields(yl::Fields& f) {
  f.Ref("touchFX", touchFX);
  f.Ref("customPointerClick", customPointerClick);
  f.Value("disableInput", disableInput);
}

void FullScreenInputMoudel::Awake() {
  thisRectTrans = yl::Ref<yl::RectTransform>(GetComponent<yl::RectTransform>());
  if (touchFX) touchFXRectTrans = yl::Ref<yl::RectTransform>(touchFX->GetComponent<yl::RectTransform>());
  if (!customPointerClick) customPointerClick = yl::Ref<UICustomPointerClick>(GetComponent<UICustomPointerClick>());
  if (customPointerClick)
    clickSub_ = customPointerClick->OnCustomPointerClick.Listen([this](yl::PointerEventData& e) { OnTap(e); });
}

void FullScreenInputMoudel::OnDestroy() {
  // The callback captures this object, so it must be dropped before the object goes.
  clickSub_.Reset();
}

void FullScreenInputMoudel::OnTap(yl::PointerEventData& e) {
  if (disableInput) return;
  auto hits = UISystemUtility::GetUIRaycastResult();
  if (hits.empty()) return;
  // One interactable object anywhere among the hits suppresses the ripple, even when something
  // else lies above it.
  for (auto& h : hits)
    if (h.go() && h.go()->CompareTag(Tags::InterableObject)) return;
  if (!thisRectTrans || !touchFXRectTrans) return;
  yl::Vec2 local;
  if (!thisRectTrans->ScreenPointToLocal(e.position, local)) return;
  // The ripple is a child of this layer, anchored at its centre.
  touchFXRectTrans->SetAnchoredPosition(local);
  ++ripples_;
  touchFX->InvokeAction("Restart", {});
}

void FullScreenInputMoudel::OnPointerClick(yl::PointerEventData& e) {
  // Blocks re-entry: should the forwarded event come back to this layer, it ends here instead of
  // being passed round again.
  if (hasPassedEvent) return;
  hasPassedEvent = true;
  PassEvents::ToFirstOther(gameObject(), e, yl::ExecuteEvents::pointerClickHandler);
  hasPassedEvent = false;
}

void FullScreenInputMoudel::OnDrop(yl::PointerEventData& e) {
  if (hasPassedEvent) return;
  hasPassedEvent = true;
  PassEvents::ToFirstOther(gameObject(), e, yl::ExecuteEvents::dropHandler);
  hasPassedEvent = false;
}
