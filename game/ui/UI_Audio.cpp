/*
 * Connects three volume sliders to the audio manager and fades the panel holding them. Init copies
 * the current levels into the sliders before attaching listeners; moving a slider then applies its
 * level at once, and HidePanel saves the results. The audio manager is looked up at each use and
 * skipped when absent.
 */
#include "game/ui/UI_Audio.h"

#include "engine/core/Registry.h"
#include "game/audio/AudioManager.h"
#include "game/ui/UGUIExtension.h"

void UI_Audio::Init() {
  AudioManager* am = AudioManager::Ins();
  // Set silently because on a repeated Init the listeners are already attached and would send the
  // level straight back.
  if (auto* s = sliderVolume.Get(); s && am) s->SetValueWithoutNotify(am->GetBgmVolume());
  bool desktop = uiutil::IsDesktop();
  if (auto* g = desktopLevels.Get()) g->SetActive(desktop);
  if (am) {
    if (auto* s = sliderEffects.Get()) s->SetValueWithoutNotify(am->GetEffectsVolume());
    if (auto* s = sliderVoice.Get()) s->SetValueWithoutNotify(am->GetVoiceVolume());
  }
  if (auto* cg = cg_UI_SetVolume.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  // A repeated Init refreshes the sliders and hides the panel but must not add second listeners.
  if (!subs_.empty()) return;
  if (auto* s = sliderVolume.Get()) subs_.push_back(s->onValueChanged.Listen([this](float v) { OnChanveVolume(v); }));
  if (auto* s = sliderEffects.Get())
    subs_.push_back(s->onValueChanged.Listen([](float v) {
      if (auto* a = AudioManager::Ins()) a->SetEffectsVolume(v, false);
    }));
  if (auto* s = sliderVoice.Get())
    subs_.push_back(s->onValueChanged.Listen([](float v) {
      if (auto* a = AudioManager::Ins()) a->SetVoiceVolume(v, false);
    }));
  if (auto* b = btnHide.Get()) subs_.push_back(b->onClick.Listen([this] { Hide(); }));
}

void UI_Audio::OnChanveVolume(float value) {
  // Music volume moves in whole steps, with halves going to the even number: 7.5 becomes 8 and 6.5
  // becomes 6.
  if (auto* am = AudioManager::Ins()) am->SetBgmVolume(uiutil::RoundToEven(value));
}

void UI_Audio::ShowPanel(bool immediate, Action callback) {
  FadePanel(cg_UI_SetVolume.Get(), true, 0.3f, immediate, std::move(callback));
}

void UI_Audio::HidePanel(bool immediate, Action callback) {
  FadePanel(cg_UI_SetVolume.Get(), false, 0.3f, immediate, std::move(callback));
  // Saving does not wait for the fade or its callback. The effects and voice levels are sent again
  // with true, where the slider listeners pass false.
  if (auto* am = AudioManager::Ins()) {
    am->SaveBgmVolume();
    if (auto* s = sliderEffects.Get()) am->SetEffectsVolume(s->value(), true);
    if (auto* s = sliderVoice.Get()) am->SetVoiceVolume(s->value(), true);
  }
}

void UI_Audio::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_UI_SetVolume", cg_UI_SetVolume);
  r.ReadRef("sliderVolume", sliderVolume);
  r.ReadRef("sliderEffects", sliderEffects);
  r.ReadRef("sliderVoice", sliderVoice);
  r.ReadRef("desktopLevels", desktopLevels);
  r.ReadRef("btnHide", btnHide);
}

YL_REGISTER_COMPONENT(UI_Audio);
