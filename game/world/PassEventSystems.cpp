/*
 * Lets an object that covers others hand its input events on to what lies beneath the pointer.
 * PassEventSystems sends down, up and drop to the next object hit, whatever that object is.
 * UITouchPass is more selective: each kind of event has its own switch, and Pass looks for an
 * object that handles the event before sending it. For drags it remembers the object that took the
 * initial event, so later moves reach the same one.
 */
#include "game/world/PassEventSystems.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

YL_REGISTER_COMPONENT(PassEventSystems);
YL_REGISTER_COMPONENT(UITouchPass);

namespace PassEvents {
// Sends the event to the first hit that is not the cover, and to that one alone. True means such
// an object was found, not that it handled the event; objects further down are not tried.
template <class Kind>
bool ToFirstOther(yl::GameObject* self, yl::PointerEventData& e, Kind k) {
  yl::EventSystem* es = yl::EventSystem::current();
  if (!es) return false;
  std::vector<yl::RaycastResult> hits;
  es->RaycastAll(e, hits);
  yl::GameObject* cover = e.pointerCurrentRaycast.go();
  // The topmost hit can be another object than self, a child for instance, so self is only the
  // fallback.
  if (!cover) cover = self;
  for (auto& h : hits) {
    yl::GameObject* go = h.go();
    if (!go || go == cover) continue;
    yl::ExecuteEvents::Execute(go, e, k);
    return true;
  }
  return false;
}
// The template body lives in this source file, so other files can link only against the kinds
// instantiated here; a new kind needs its own line.
template bool ToFirstOther(yl::GameObject*, yl::PointerEventData&, yl::ExecuteEvents::pointerDownHandler_t);
template bool ToFirstOther(yl::GameObject*, yl::PointerEventData&, yl::ExecuteEvents::pointerUpHandler_t);
template bool ToFirstOther(yl::GameObject*, yl::PointerEventData&, yl::ExecuteEvents::pointerClickHandler_t);
template bool ToFirstOther(yl::GameObject*, yl::PointerEventData&, yl::ExecuteEvents::dropHandler_t);
}  // namespace PassEvents

void PassEventSystems::OnPointerDown(yl::PointerEventData& e) {
  if (hasPassedEvent) return;
  // Guards against re-entry. The event still names the same topmost object when it is passed on,
  // so a second cover beneath can find itself as the next hit and would call itself without end.
  hasPassedEvent = true;
  PassEvents::ToFirstOther(gameObject(), e, yl::ExecuteEvents::pointerDownHandler);
  hasPassedEvent = false;
}

void PassEventSystems::OnPointerUp(yl::PointerEventData& e) {
  if (hasPassedEvent) return;
  hasPassedEvent = true;
  PassEvents::ToFirstOther(gameObject(), e, yl::ExecuteEvents::pointerUpHandler);
  hasPassedEvent = false;
}

void PassEventSystems::OnDrop(yl::PointerEventData& e) {
  if (hasPassedEvent) return;
  hasPassedEvent = true;
  PassEvents::ToFirstOther(gameObject(), e, yl::ExecuteEvents::dropHandler);
  hasPassedEvent = false;
}

// ---- UITouchPass ----

void UITouchPass::DeclareFields(yl::Fields& f) {
  f.Value("passAll", passAll);
  f.Value("passClick", passClick);
  f.Value("passDown", passDown);
  f.Value("passUp", passUp);
  f.Value("passEnter", passEnter);
  f.Value("passSelect", passSelect);
  f.Value("passDeselect", passDeselect);
  f.Value("passSubmit", passSubmit);
  f.Value("passMove", passMove);
  f.Value("passDrag", passDrag);
  f.Value("passScroll", passScroll);
  f.Value("passDrop", passDrop);
}

// Returns the object that took the event, or null. Events without pointer data (pe null) are aimed
// at the current mouse position instead.
template <class Kind>
yl::GameObject* UITouchPass::Pass(yl::PointerEventData* pe, yl::BaseEventData& e, Kind k) {
  using H = typename Kind::Handler;
  yl::EventSystem* es = yl::EventSystem::current();
  if (!es) return nullptr;
  yl::GameObject* source = pe ? pe->pointerCurrentRaycast.go() : nullptr;
  if (!source && pe) source = pe->pointerDrag.Get();
  if (!source) source = gameObject();
  result.clear();
  if (pe) es->RaycastAll(*pe, result);
  else result = es->RaycastAt(yl::Input::mousePosition());
  yl::GameObject* took = nullptr;
  for (auto& h : result) {
    yl::GameObject* go = h.go();
    if (!go || go == source) continue;
    yl::GameObject* handler = yl::ExecuteEvents::GetEventHandler<H>(go);
    if (handler) {
      // A handler that is itself a UITouchPass gets nothing, so passes do not chain. The search
      // ends at the first handler either way.
      if (!handler->GetComponent<UITouchPass>()) {
        yl::ExecuteEvents::Execute(handler, e, k);
        took = handler;
      }
      break;
    }
    // A graphic that takes raycasts but has no handler blocks what is below it. Over a button, a
    // label with raycastTarget on stops a click, while one with it off lets the click through.
    if (auto* g = go->GetComponent<yl::Graphic>(); g && g->raycastTarget) break;
  }
  result.clear();
  if (took) last_ = yl::Ref<yl::GameObject>(took);
  return took;
}

void UITouchPass::OnPointerClick(yl::PointerEventData& e) {
  if (passClick) Pass(&e, e, yl::ExecuteEvents::pointerClickHandler);
}
void UITouchPass::OnPointerDown(yl::PointerEventData& e) {
  if (passDown) Pass(&e, e, yl::ExecuteEvents::pointerDownHandler);
  // Independent of passDown: the submit goes to the object under the pointer, not to one beneath
  // it.
  if (yl::Input::GetButtonDown("Submit"))
    if (yl::GameObject* cur = e.pointerCurrentRaycast.go()) yl::ExecuteEvents::Execute(cur, e, yl::ExecuteEvents::submitHandler);
}
void UITouchPass::OnPointerUp(yl::PointerEventData& e) {
  if (passUp) Pass(&e, e, yl::ExecuteEvents::pointerUpHandler);
}
void UITouchPass::OnPointerEnter(yl::PointerEventData& e) {
  if (passEnter) Pass(&e, e, yl::ExecuteEvents::pointerEnterHandler);
}
void UITouchPass::OnSelect(yl::BaseEventData& e) {
  if (passSelect) Pass(nullptr, e, yl::ExecuteEvents::selectHandler);
}
void UITouchPass::OnDeselect(yl::BaseEventData& e) {
  if (passDeselect) Pass(nullptr, e, yl::ExecuteEvents::deselectHandler);
}
void UITouchPass::OnSubmit(yl::BaseEventData& e) {
  if (passSubmit) Pass(nullptr, e, yl::ExecuteEvents::submitHandler);
}
void UITouchPass::OnMove(yl::AxisEventData& e) {
  if (passMove) Pass(nullptr, e, yl::ExecuteEvents::moveHandler);
}
void UITouchPass::OnDrop(yl::PointerEventData& e) {
  if (passDrop) Pass(&e, e, yl::ExecuteEvents::dropHandler);
}
void UITouchPass::OnInitializePotentialDrag(yl::PointerEventData& e) {
  if (!passDrag) return;
  // Only an object that handles this first event becomes the target; otherwise the reference is
  // empty and the later drag moves go nowhere.
  dragTarget = yl::Ref<yl::GameObject>(Pass(&e, e, yl::ExecuteEvents::initializePotentialDrag));
}
void UITouchPass::OnBeginDrag(yl::PointerEventData& e) {
  if (passDrag) Pass(&e, e, yl::ExecuteEvents::beginDragHandler);
}
void UITouchPass::OnDrag(yl::PointerEventData& e) {
  // Sent without a new raycast, so the target keeps receiving moves after the pointer has left it.
  if (passDrag && dragTarget) yl::ExecuteEvents::Execute(dragTarget.Get(), e, yl::ExecuteEvents::dragHandler);
}
void UITouchPass::OnEndDrag(yl::PointerEventData& e) {
  if (passDrag && dragTarget) yl::ExecuteEvents::Execute(dragTarget.Get(), e, yl::ExecuteEvents::endDragHandler);
  // Cleared even when passDrag is off, so no target carries over into the next drag.
  dragTarget.Reset();
}
void UITouchPass::OnScroll(yl::PointerEventData& e) {
  if (passScroll && dragTarget) yl::ExecuteEvents::Execute(dragTarget.Get(), e, yl::ExecuteEvents::scrollHandler);
}
