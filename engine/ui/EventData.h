#pragma once
// Pointer and navigation events. Components take events by deriving from the handler
// interfaces; the event system delivers each event to the nearest object up the hierarchy from
// the hit that has an active, enabled component with the handler, and to every such component of
// that object.
//   class Knob : public yl::Component, public yl::IDragHandler {
//     void OnDrag(yl::PointerEventData& e) override { ... e.delta ... }
//   };
// Screen positions are render-output pixels from the top-left, y down.
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace yl {

class EventSystem;
class IRaycaster;

struct RaycastResult {
  Ref<GameObject> gameObject;
  IRaycaster* module = nullptr;
  bool isUI = false;          // a canvas graphic (false: a world collider)
  float distance = 0;
  int sortingLayer = 0;       // world hits: the renderer's sorting layer index
  int sortingOrder = 0;       // UI: the canvas's; world: the renderer's
  int depth = 0;              // UI: draw index in its canvas
  Vec3 worldPosition;         // UI: canvas world (bottom-left pixels); world: world units
  Vec2 screenPosition;
  int index = 0;              // place in the sorted list
  bool isValid() const { return module != nullptr && gameObject.Get() != nullptr; }
  GameObject* go() const { return gameObject.Get(); }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* es = nullptr) : eventSystem(es) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem;
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
  GameObject* selectedObject() const;
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vec2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  // The mouse buttons are pointers -1 (left), -2 (right), -3 (middle); fingers are 0, 1, ...
  static constexpr int kMouseLeft = -1, kMouseRight = -2, kMouseMiddle = -3;

  int pointerId = kMouseLeft;
  Vec2 position, delta, pressPosition;
  Vec2 scrollDelta;
  float clickTime = 0;  // unscaled time of the last click
  int clickCount = 0;
  PointerButton button = PointerButton::Left;

  Ref<GameObject> pointerEnter;     // the object the pointer is over (the one that took enter)
  Ref<GameObject> pointerPress;     // took the down (or would take the click)
  Ref<GameObject> rawPointerPress;  // hit at the down, whether it handles anything or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;      // took the potential drag
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;

  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  bool IsPointerMoving() const { return delta.SqrLength() > 0; }
  bool IsScrolling() const { return scrollDelta.SqrLength() > 0; }
};

// Handlers. Each is a mix-in for components.
class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& e) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnScroll(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& e) = 0;
};
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnUpdateSelected(BaseEventData& e) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSubmit(BaseEventData& e) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnCancel(BaseEventData& e) = 0;
};
class IMoveHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnMove(AxisEventData& e) = 0;
};

// Delivery. Each event kind is a small tag naming its handler and how to call it:
//   ExecuteEvents::Execute(go, data, ExecuteEvents::pointerClickHandler);
//   GameObject* h = ExecuteEvents::GetEventHandler<IDropHandler>(go);
namespace ExecuteEvents {

#define YL_EVENT_KIND(tag, H, D, method)                                             \
  struct tag##_t {                                                                   \
    using Handler = H;                                                               \
    static void Call(H* h, BaseEventData& d) { h->method(static_cast<D&>(d)); }      \
  };                                                                                 \
  inline constexpr tag##_t tag {}

YL_EVENT_KIND(pointerEnterHandler, IPointerEnterHandler, PointerEventData, OnPointerEnter);
YL_EVENT_KIND(pointerExitHandler, IPointerExitHandler, PointerEventData, OnPointerExit);
YL_EVENT_KIND(pointerDownHandler, IPointerDownHandler, PointerEventData, OnPointerDown);
YL_EVENT_KIND(pointerUpHandler, IPointerUpHandler, PointerEventData, OnPointerUp);
YL_EVENT_KIND(pointerClickHandler, IPointerClickHandler, PointerEventData, OnPointerClick);
YL_EVENT_KIND(initializePotentialDrag, IInitializePotentialDragHandler, PointerEventData, OnInitializePotentialDrag);
YL_EVENT_KIND(beginDragHandler, IBeginDragHandler, PointerEventData, OnBeginDrag);
YL_EVENT_KIND(dragHandler, IDragHandler, PointerEventData, OnDrag);
YL_EVENT_KIND(endDragHandler, IEndDragHandler, PointerEventData, OnEndDrag);
YL_EVENT_KIND(dropHandler, IDropHandler, PointerEventData, OnDrop);
YL_EVENT_KIND(scrollHandler, IScrollHandler, PointerEventData, OnScroll);
YL_EVENT_KIND(selectHandler, ISelectHandler, BaseEventData, OnSelect);
YL_EVENT_KIND(deselectHandler, IDeselectHandler, BaseEventData, OnDeselect);
YL_EVENT_KIND(updateSelectedHandler, IUpdateSelectedHandler, BaseEventData, OnUpdateSelected);
YL_EVENT_KIND(submitHandler, ISubmitHandler, BaseEventData, OnSubmit);
YL_EVENT_KIND(cancelHandler, ICancelHandler, BaseEventData, OnCancel);
YL_EVENT_KIND(moveHandler, IMoveHandler, AxisEventData, OnMove);
#undef YL_EVENT_KIND

// Handlers of type H on the object itself (active and enabled components only).
template <class H> std::vector<H*> HandlersOn(GameObject* go) {
  std::vector<H*> out;
  if (!go || !go->IsAlive() || !go->activeInHierarchy()) return out;
  for (auto& c : go->components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsAlive() && c->enabled()) out.push_back(h);
  return out;
}
template <class H> bool CanHandle(GameObject* go) { return !HandlersOn<H>(go).empty(); }

// The nearest object from `go` up the hierarchy that handles H, or null.
template <class H> GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (CanHandle<H>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls every handler of the kind on `go`; true when there was one.
template <class Kind> bool Execute(GameObject* go, BaseEventData& data, Kind) {
  using H = typename Kind::Handler;
  auto hs = HandlersOn<H>(go);
  // Handlers may destroy or disable each other: check each before calling it.
  std::vector<Ref<Component>> alive;
  for (H* h : hs) alive.push_back(Ref<Component>(dynamic_cast<Component*>(h)));
  for (size_t i = 0; i < hs.size(); ++i) {
    Component* c = alive[i].Get();
    if (!c || !c->enabled()) continue;
    Kind::Call(hs[i], data);
  }
  return !hs.empty();
}

// Delivers to the nearest handler up the hierarchy; returns the object that took it, or null.
template <class Kind> GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, Kind k) {
  GameObject* h = GetEventHandler<typename Kind::Handler>(root);
  if (h) Execute(h, data, k);
  return h;
}

}  // namespace ExecuteEvents

}  // namespace yl
