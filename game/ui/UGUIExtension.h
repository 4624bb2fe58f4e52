#pragma once
// Small helpers on graphics and visibility groups, shared by every panel, plus the float
// equality and build checks the UI code keeps asking for.
#include <optional>

#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

struct UGUIExtension {
  static void SetAlpha(yl::Graphic* g, float alpha);
  // true stops drawing the graphic, false draws it again.
  static void SetCull(yl::Graphic* g, bool isDisable);
  static void SetCanvasGroup(yl::CanvasGroup* cg, std::optional<float> alpha = {},
                             std::optional<bool> interactable = {}, std::optional<bool> blocksRaycasts = {});
  // Fades the group's alpha. Interactable and blocks-input become `interactable` at once, or when
  // the fade completes if `isCompleteInteract`. Any earlier fade of the group is ended first.
  static yl::TweenPtr DOFade(yl::CanvasGroup* cg, float endAlpha, float duration, bool interactable,
                             bool isCompleteInteract = false);
  // The group's alpha as a tween target (killed with the group).
  static yl::TweenPtr FadeAlpha(yl::CanvasGroup* cg, float endAlpha, float duration);
};

namespace uiutil {
// Float equality with the engine's tolerance: relative 1e-6, at least 8 smallest floats.
bool Approximately(float a, float b);
// Desktop build (not a phone, and not run as one with --platform phone).
bool IsDesktop();
// Round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int RoundToEven(float v);
}  // namespace uiutil
