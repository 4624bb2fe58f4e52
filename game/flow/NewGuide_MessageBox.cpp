/*
 * Fades a tip text in and out through a canvas group. ShowMsg, Hide and HideImmediate share one
 * tween in fade_ and stop it before going on, so two fades do not fight over the alpha.
 */
#include "game/flow/NewGuide_MessageBox.h"

#include "engine/core/Registry.h"
#include "game/ui/UGUIExtension.h"

void NewGuide_MessageBox::Awake() {
  if (!cg) cg = yl::Ref<yl::CanvasGroup>(GetComponent<yl::CanvasGroup>());
  if (!rectTrans) rectTrans = yl::Ref<yl::RectTransform>(GetComponent<yl::RectTransform>());
}

void NewGuide_MessageBox::StopFade() {
  if (fade_) fade_->Kill();
  fade_.reset();
}

void NewGuide_MessageBox::ShowMsg(const std::string& tipStr, bool autoHide, float hideDelay) {
  // Has to come before isShow is set, since it clears that flag and puts the alpha back to 0.
  HideImmediate();
  if (auto* t = tipText.Get()) t->SetText(tipStr);
  isShow = true;
  yl::CanvasGroup* g = cg.Get();
  if (!g) return;
  yl::Ref<NewGuide_MessageBox> self(this);
  fade_ = UGUIExtension::FadeAlpha(g, 1, transtionDuration);
  // The delay counts from the end of the fade-in: with the default times and autoHide on, 0.4 s
  // in, 1 s waiting and 0.32 s out make 1.72 s.
  fade_->OnComplete([self, autoHide, hideDelay] {
    if (self && autoHide) self->Hide(hideDelay);
  });
}

void NewGuide_MessageBox::Hide(float delay) {
  yl::CanvasGroup* g = cg.Get();
  StopFade();
  // Without a group there is no fade to wait for, so the flag drops at once and the delay is not
  // applied.
  if (!g) {
    isShow = false;
    return;
  }
  yl::Ref<NewGuide_MessageBox> self(this);
  fade_ = UGUIExtension::FadeAlpha(g, 0, 0.8f * transtionDuration);
  if (delay > 0) fade_->SetDelay(delay);
  fade_->OnComplete([self] {
    if (self) self->isShow = false;
  });
}

void NewGuide_MessageBox::HideImmediate() {
  StopFade();
  if (auto* g = cg.Get()) g->alpha = 0;
  isShow = false;
}

void NewGuide_MessageBox::ReadSettings(yl::SettingsReader& r) {
  r.Read("transtionDuration", transtionDuration);
  r.ReadRef("rectTrans", rectTrans);
  r.ReadRef("cg", cg);
  r.ReadRef("tipText", tipText);
}

bool NewGuide_MessageBox::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isShow") out = isShow ? "true" : "false";
  else if (name == "msg") out = Text();
  else if (name == "msgAlpha") out = std::to_string(cg ? cg->alpha : 0.f);
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(NewGuide_MessageBox);
