#pragma once
// One full-screen image in front of everything, faded to cover the screen before a scene is left
// and to uncover it when one has started. Fully transparent at the end of a fade, it is not drawn.
#include <functional>

#include "engine/core/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/MonoSingleton.h"

class ScreenFadeUI : public MonoSingleton<ScreenFadeUI> {
 public:
  yl::Ref<yl::Image> fadeUI;

  yl::TweenPtr ScreenDoFade(float startValue, float endValue, float duartion = 1, float delay = -1,
                            yl::Color color = {0, 0, 0, 0}, std::function<void()> callback = nullptr);
  yl::TweenPtr ScreenColorDoFade(yl::Color startColor, yl::Color endColor, float duartion = 1, float delay = -1,
                                 std::function<void()> callback = nullptr);
  void SetFadeUIColor(yl::Color color);

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  int fadeGeneration_ = 0;
};
