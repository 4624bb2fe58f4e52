#pragma once
// The volume panel: the music slider (stored when the panel closes) and, on desktop, the effects
// and voice levels.
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UISlider.h"
#include "game/ui/UI_PanelBase.h"

class UI_Audio : public UI_PanelBase {
 public:
  yl::Ref<yl::CanvasGroup> cg_UI_SetVolume;
  yl::Ref<UISlider> sliderVolume;
  yl::Ref<UISlider> sliderEffects, sliderVoice;  // desktop levels, 0..1
  yl::Ref<yl::GameObject> desktopLevels;         // shown on desktop only
  yl::Ref<yl::Button> btnHide;

  void Init() override;
  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void OnChanveVolume(float value);
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  std::vector<yl::Subscription> subs_;
};
