/*
 * Turns requests to show or hide an overlay panel into a fade of its visibility group and a switch
 * of its blurred background. Show and Hide test and flip the active flag first, then hand the
 * callback to the virtual ShowPanel or HidePanel, whose defaults both end in FadePanel.
 */
#include "game/ui/UI_PanelBase.h"

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"

void UI_PanelBase::Show(bool immediate, Action callback) {
  if (IsActive()) return;
  // The flag flips before the fade starts, so it tells the requested state, and a Hide during the
  // fade-in is still accepted.
  SetIsActive(true);
  ShowPanel(immediate, std::move(callback));
  if (useBlurBG) ShowBlurBg(true);
}

void UI_PanelBase::Hide(bool immediate, Action callback) {
  if (!IsActive()) return;
  SetIsActive(false);
  HidePanel(immediate, std::move(callback));
  if (useBlurBG) ShowBlurBg(false);
}

yl::CanvasGroup* UI_PanelBase::PanelGroup() {
  // Resolved on first use and kept. While no group is found, each call looks again and the default
  // fade only runs its callback.
  if (!panelGroup) panelGroup = yl::Ref<yl::CanvasGroup>(GetComponent<yl::CanvasGroup>());
  return panelGroup.Get();
}

void UI_PanelBase::ShowPanel(bool immediate, Action callback) {
  FadePanel(PanelGroup(), true, kFadeDuration, immediate, std::move(callback));
}

void UI_PanelBase::HidePanel(bool immediate, Action callback) {
  FadePanel(PanelGroup(), false, kFadeDuration, immediate, std::move(callback));
}

void UI_PanelBase::FadePanel(yl::CanvasGroup* cg, bool show, float duration, bool immediate, Action callback) {
  if (!cg) {
    if (callback) callback();
    return;
  }
  if (immediate || duration <= 0) {
    // A fade still running would go on writing the alpha over the value set below.
    yl::Tweens::Kill(cg);
    UGUIExtension::SetCanvasGroup(cg, show ? 1.f : 0.f, show, show);
    if (callback) callback();
    return;
  }
  // Real time, so a panel opened from the pause menu still appears.
  yl::TweenPtr t = UGUIExtension::DOFade(cg, show ? 1.f : 0.f, duration, show)->SetUpdate(true);
  // The kill hook runs once however the fade ends: finished, cut short by the next fade, or
  // gone with the panel.
  if (callback) t->OnKill(std::move(callback));
}

void UI_PanelBase::ShowBlurBg(bool isShow) {
  yl::GameObject* go = blurBgGo.Get();
  if (!go) return;
  if (isShow) {
    go->SetActive(true);
  } else {
    if (auto* b = go->GetComponent<BlurBackground>()) b->Release();
    go->SetActive(false);
  }
}

UI_Manager* UI_PanelBase::UIMgr() const { return UI_Manager::Current(); }

void UI_PanelBase::ReadSettings(yl::SettingsReader& r) {
  r.Read("useBlurBG", useBlurBG);
  r.ReadRef("blurBgGo", blurBgGo);
  r.ReadRef("panelGroup", panelGroup);
}
