/*
 * Turns the engine's virtual pointer, drag, selection and move handlers into lists of callbacks
 * that can be joined and left at run time. Each override hands its event by reference to the
 * matching list, so a change made by one callback is seen by the next.
 */
#pragma once
// Pointer callbacks on any scene object for chapter code:
//   EventTriggerListener::Execute(go)->OnMouseClick.AddListener([](yl::PointerEventData& e) {...});
#include <functional>
#include <vector>

#include "engine/ui/EventData.h"

class EventTriggerListener : public yl::Component,
                             public yl::IPointerClickHandler,
                             public yl::IPointerDownHandler,
                             public yl::IPointerEnterHandler,
                             public yl::IPointerExitHandler,
                             public yl::IPointerUpHandler,
                             public yl::IDragHandler,
                             public yl::IBeginDragHandler,
                             public yl::IEndDragHandler,
                             public yl::ISelectHandler,
                             public yl::IUpdateSelectedHandler,
                             public yl::IMoveHandler {
 public:
  template <class D>
  class EventTriggerConstom {
   public:
    // Returns the id needed for RemoveListener. Ids start at 1 in each list and only grow, so an
    // old id never comes to name a newer callback.
    int AddListener(std::function<void(D&)> f) {
      fns_.emplace_back(++next_, std::move(f));
      return next_;
    }
    // An id that is not in the list removes nothing.
    void RemoveListener(int id) { std::erase_if(fns_, [id](auto& p) { return p.first == id; }); }
    void RemoveAllListeners() { fns_.clear(); }
    void Invoke(D& d) {
      // Runs over a copy, so callbacks may add or remove listeners, themselves included, without
      // breaking the loop. One removed during the round still runs in it; one added waits for the
      // next event.
      auto copy = fns_;
      for (auto& [id, f] : copy) f(d);
    }

   private:
    std::vector<std::pair<int, std::function<void(D&)>>> fns_;
    int next_ = 0;
  };

  EventTriggerConstom<yl::PointerEventData> OnMouseClick, OnMouseDown, OnMouseEnter, OnMouseExit, OnMouseUp,
      OnMouseDrag, OnMouseBeginDrag, OnMouseEndDrag;
  EventTriggerConstom<yl::BaseEventData> OnMouseSelect, OnMouseUpdateSelect;
  EventTriggerConstom<yl::AxisEventData> OnMouseMove;

  // The object's listener, added when it has none.
  static EventTriggerListener* Execute(yl::GameObject* go);

  void OnPointerClick(yl::PointerEventData& e) override { OnMouseClick.Invoke(e); }
  void OnPointerDown(yl::PointerEventData& e) override { OnMouseDown.Invoke(e); }
  void OnPointerEnter(yl::PointerEventData& e) override { OnMouseEnter.Invoke(e); }
  void OnPointerExit(yl::PointerEventData& e) override { OnMouseExit.Invoke(e); }
  void OnPointerUp(yl::PointerEventData& e) override { OnMouseUp.Invoke(e); }
  void OnDrag(yl::PointerEventData& e) override { OnMouseDrag.Invoke(e); }
  void OnBeginDrag(yl::PointerEventData& e) override { OnMouseBeginDrag.Invoke(e); }
  void OnEndDrag(yl::PointerEventData& e) override { OnMouseEndDrag.Invoke(e); }
  void OnSelect(yl::BaseEventData& e) override { OnMouseSelect.Invoke(e); }
  void OnUpdateSelected(yl::BaseEventData& e) override { OnMouseUpdateSelect.Invoke(e); }
  void OnMove(yl::AxisEventData& e) override { OnMouseMove.Invoke(e); }
};
