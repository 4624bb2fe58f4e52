#pragma once
// A full-screen tap layer: a touch ripple where the player tapped empty space, and clicks and
// drops handed on to the first other object under the pointer.
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/world/UICustomPointerClick.h"

class FullScreenInputMoudel : public yl::Component, public yl::IPointerClickHandler, public yl::IDropHandler {
 public:
  yl::Ref<yl::GameObject> touchFX;  // its frame animation restarts on each ripple
  yl::Ref<UICustomPointerClick> customPointerClick;
  bool disableInput = false;
  float downTimer = 0;
  yl::Vec2 downPos;
  float interverTimer = 0;
  yl::Ref<yl::RectTransform> touchFXRectTrans, thisRectTrans;
  bool hasPassedEvent = false;

  // Ripples shown so far (tests, the driver).
  int RippleCount() const { return ripples_; }

  void OnPointerClick(yl::PointerEventData& e) override;
  void OnDrop(yl::PointerEventData& e) override;
  void Awake() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  yl::Subscription clickSub_;
  void OnTap(yl::PointerEventData& e);
  int ripples_ = 0;
};
