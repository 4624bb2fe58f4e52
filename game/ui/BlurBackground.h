#pragma once
// The blurred screen snapshot behind a panel: activating its object captures the last frame,
// blurs it and shows it over the whole rectangle; deactivating frees the picture. With
// coverScreen the rectangle is kept over the whole screen whatever the panel's size, so a
// panel smaller than the screen stands on the blur instead of on a blurred box of its own size.
#include "engine/ui/Graphic.h"

class BlurBackground : public yl::RawImage {
 public:
  int radius = 6, downscale = 4;
  yl::Color tint{0.92f, 0.9f, 0.86f, 1};  // paper tone over the blur
  bool coverScreen = false;
  void Capture();
  void Release();
  bool HasCapture() const { return texture != nullptr; }
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Draw(yl::UIDrawContext& ctx) override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  void FitScreen();
};
