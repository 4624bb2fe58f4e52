#include "game/ui/UI_PanelBase.h"

#include "engine/core/Registry.h"
#include "game/ui/UI_Manager.h"

void UI_PanelBase::Show(bool immediate, Action callback) {
  if (IsActive()) return;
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
}
