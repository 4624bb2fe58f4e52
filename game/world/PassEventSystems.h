#pragma once
// Forwarding of pointer events from a covering layer to what lies beneath it.
//   PassEventSystems: down and up go on to the first other object hit.
//   UITouchPass: each flagged event goes on to the first object below that handles it; a plain
//   visible graphic in between stops it.
#include <vector>

#include "engine/ui/EventData.h"

// Delivers `kind` to the first hit other than `self`; true when there was one.
namespace PassEvents {
template <class Kind>
bool ToFirstOther(yl::GameObject* self, yl::PointerEventData& e, Kind k);
}

class PassEventSystems : public yl::Component, public yl::IPointerDownHandler, public yl::IPointerUpHandler {
 public:
  bool hasPassedEvent = false;
  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  // Never called by the event system (the component takes no drops).
  void OnDrop(yl::PointerEventData& e);
};

class UITouchPass : public yl::Component,
                    public yl::IPointerClickHandler,
                    public yl::IPointerDownHandler,
                    public yl::IPointerUpHandler,
                    public yl::IPointerEnterHandler,
                    public yl::ISelectHandler,
                    public yl::IDeselectHandler,
                    public yl::ISubmitHandler,
                    public yl::IMoveHandler,
                    public yl::IDropHandler,
                    public yl::IInitializePotentialDragHandler,
                    public yl::IBeginDragHandler,
                    public yl::IDragHandler,
                    public yl::IEndDragHandler,
                    public yl::IScrollHandler {
 public:
  bool passAll = false;  // kept for scene files; each flag below decides
  bool passClick = false, passDown = false, passUp = false, passEnter = false, passSelect = false,
       passDeselect = false, passSubmit = false, passMove = false, passDrag = false, passScroll = false,
       passDrop = false;
  yl::Ref<yl::GameObject> dragTarget;
  std::vector<yl::RaycastResult> result;

  // The object that took the last passed event (tests, the driver).
  yl::GameObject* LastTarget() const { return last_.Get(); }

  void OnPointerClick(yl::PointerEventData& e) override;
  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  void OnPointerEnter(yl::PointerEventData& e) override;
  void OnSelect(yl::BaseEventData& e) override;
  void OnDeselect(yl::BaseEventData& e) override;
  void OnSubmit(yl::BaseEventData& e) override;
  void OnMove(yl::AxisEventData& e) override;
  void OnDrop(yl::PointerEventData& e) override;
  void OnInitializePotentialDrag(yl::PointerEventData& e) override;
  void OnBeginDrag(yl::PointerEventData& e) override;
  void OnDrag(yl::PointerEventData& e) override;
  void OnEndDrag(yl::PointerEventData& e) override;
  void OnScroll(yl::PointerEventData& e) override;
  void DeclareFields(yl::Fields& f) override;

 private:
  template <class Kind>
  yl::GameObject* Pass(yl::PointerEventData* pe, yl::BaseEventData& e, Kind k);
  yl::Ref<yl::GameObject> last_;
};
