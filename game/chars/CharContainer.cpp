/*
 * Fades a character's UI container in and out and destroys its game object once it is hidden. Show
 * and Hide drive the canvas group's alpha and input flags, and each stops the fade in progress
 * before starting its own. Hide ends in DestoryChar, whose destroying_ flag keeps late callbacks
 * and repeated calls from acting on a container that is going away.
 */
#include "game/chars/CharContainer.h"

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "game/chars/SingleCharController.h"

YL_REGISTER_COMPONENT(CharContainer);

namespace {
yl::TweenPtr FadeGroup(yl::CanvasGroup* cg, float to, float dur) {
  // The group is the tween's target, which is how StopFades finds the fade to kill.
  return yl::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, dur)->SetTarget(cg);
}
}  // namespace

void CharContainer::Awake() {
  // References set in the scene are kept; just the empty ones are looked up.
  if (!cgPlane) cgPlane = yl::Ref<yl::CanvasGroup>(GetComponent<yl::CanvasGroup>());
  if (!btn) btn = yl::Ref<yl::Button>(GetComponent<yl::Button>());
  if (!singleCharCtrl) singleCharCtrl = yl::Ref<SingleCharController>(gameObject()->GetComponentInChildren<SingleCharController>(true));
  if (btn) clickSub_ = btn->onClick.Listen([this] { OnClick.Invoke(this); });
}

void CharContainer::SetCanClick(bool on) {
  canClick = on;
  if (cgPlane) cgPlane->interactable = on;
}

// Leaves canClick alone, so a Show that finishes later sets interactable from canClick again.
void CharContainer::SetInteractable(bool on) {
  if (!cgPlane) return;
  cgPlane->interactable = on;
  cgPlane->blocksRaycasts = on;
}

void CharContainer::StopFades() {
  if (cgPlane) yl::Tweens::Kill(cgPlane.Get());
}

void CharContainer::Show() {
  yl::CanvasGroup* cg = cgPlane.Get();
  if (!cg) return;
  // Starts from fully transparent even when a fade was halfway, and takes no input until the fade
  // ends.
  cg->alpha = 0;
  cg->interactable = false;
  cg->blocksRaycasts = false;
  StopFades();
  FadeGroup(cg, 1, 0.52f)->SetEase(yl::Ease::InSine)->OnComplete([this] {
    if (!cgPlane || destroying_) return;
    cgPlane->interactable = canClick;
    cgPlane->blocksRaycasts = true;
    OnShow.InvokeWith({});
  });
}

void CharContainer::Hide(bool isImmitdate) {
  if (destroying_) return;
  if (cgPlane) {
    // Input is cut before the fade, so a container on its way out cannot be clicked during those
    // 0.3 seconds.
    cgPlane->blocksRaycasts = false;
    cgPlane->interactable = false;
  }
  if (isImmitdate || !cgPlane) {
    StopFades();
    if (cgPlane) cgPlane->alpha = 0;
    DestoryChar();
    OnHide.InvokeWith({});
    return;
  }
  OnHide.InvokeWith({});
  StopFades();
  FadeGroup(cgPlane.Get(), 0, 0.3f)->OnComplete([this] {
    if (destroying_) return;
    OnHide.InvokeWith({});
    DestoryChar();
  });
}

void CharContainer::DestoryChar() {
  if (destroying_) return;
  // Set before the listeners run, so one that calls Hide or DestoryChar in response returns at
  // once.
  destroying_ = true;
  OnClick.Clear();
  OnDestory.Invoke(this);
  yl::Destroy(gameObject());
}

void CharContainer::DeclareFields(yl::Fields& f) {
  f.Ref("cgPlane", cgPlane)
      .Ref("btn", btn)
      .Ref("singleCharCtrl", singleCharCtrl)
      .Value("canClick", canClick)
      .Custom("OnShow", [this](const yl::SettingsReader& r, const char* key) { OnShow.Read(r, key); })
      .Custom("OnHide", [this](const yl::SettingsReader& r, const char* key) { OnHide.Read(r, key); });
}
