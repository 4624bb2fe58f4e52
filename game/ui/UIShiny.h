#pragma once
// A glint that sweeps once across its rectangle when played (the help button lighting up).
#include "engine/render/Effects.h"
#include "engine/ui/Graphic.h"

class UIShiny : public yl::Graphic {
 public:
  yl::ShineSweep sweep;
  void Play();
  bool IsPlaying() const { return playing_; }
  void Update() override;
  void Draw(yl::UIDrawContext& ctx) override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
};
