#pragma once
// One slot of the character strip: a button over the slot, a canvas group that fades it and gates
// its input, and the glyph it holds. Slot and glyph are made together from the strip's template
// and destroyed together.
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

class SingleCharController;

class CharContainer : public yl::Component {
 public:
  yl::Event<CharContainer*> OnClick;
  yl::Event<CharContainer*> OnDestory;
  yl::BindableEvent OnShow;  // finished appearing
  yl::BindableEvent OnHide;
  yl::Ref<yl::CanvasGroup> cgPlane;
  yl::Ref<yl::Button> btn;
  yl::Ref<SingleCharController> singleCharCtrl;
  bool canClick = true;

  bool CanClick() const { return canClick; }
  void SetCanClick(bool on);

  // Fades in over 0.52 s; takes input once shown.
  void Show();
  // Immediate: gone this frame. Otherwise fades out over 0.3 s first.
  void Hide(bool isImmitdate);
  void DestoryChar();
  void SetInteractable(bool on);
  bool IsDestroying() const { return destroying_; }

  void Awake() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void StopFades();
  bool destroying_ = false;
  yl::Subscription clickSub_;
};
