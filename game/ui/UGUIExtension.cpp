/*
 * Sets graphic and group properties and builds alpha fades, with null graphics and groups ignored.
 * DOFade builds on FadeAlpha and SetCanvasGroup: it kills tweens targeting the group, starts a new
 * fade, then switches input at once or on completion. FadeAlpha alone leaves running tweens and
 * input alone, and both return null for a null group.
 */
#include "game/ui/UGUIExtension.h"

#include <cfloat>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/core/DeviceUtility.h"

void UGUIExtension::SetAlpha(yl::Graphic* g, float alpha) {
  if (g) g->color.a = alpha;
}

void UGUIExtension::SetCull(yl::Graphic* g, bool isDisable) {
  if (g) g->cull = isDisable;
}

void UGUIExtension::SetCanvasGroup(yl::CanvasGroup* cg, std::optional<float> alpha, std::optional<bool> interactable,
                                   std::optional<bool> blocksRaycasts) {
  if (!cg) return;
  if (alpha) cg->alpha = *alpha;
  if (interactable) cg->interactable = *interactable;
  if (blocksRaycasts) cg->blocksRaycasts = *blocksRaycasts;
}

yl::TweenPtr UGUIExtension::FadeAlpha(yl::CanvasGroup* cg, float endAlpha, float duration) {
  if (!cg) return nullptr;
  yl::Ref<yl::CanvasGroup> ref(cg);
  auto t = yl::Tweens::To([ref] { return ref ? ref->alpha : 0.f; },
                          [ref](float a) {
                            if (ref) ref->alpha = a;
                          },
                          endAlpha, duration);
  t->SetTarget(cg);
  return t;
}

yl::TweenPtr UGUIExtension::DOFade(yl::CanvasGroup* cg, float endAlpha, float duration, bool interactable,
                                   bool isCompleteInteract) {
  if (!cg) return nullptr;
  yl::Tweens::Kill(cg);
  auto t = FadeAlpha(cg, endAlpha, duration);
  if (isCompleteInteract) {
    yl::Ref<yl::CanvasGroup> ref(cg);
    t->OnComplete([ref, interactable] {
      if (ref) SetCanvasGroup(ref.Get(), {}, interactable, interactable);
    });
  } else {
    SetCanvasGroup(cg, {}, interactable, interactable);
  }
  return t;
}

namespace uiutil {

bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude: 100 and 100.00005 match, since 0.00005 is below
  // 0.0001, while 0 and 0.000001 do not. The tiny floor lets 0 equal 0 under the strict
  // comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8);
}

bool IsDesktop() { return !DeviceUtility::IsMobile && yl::Engine::Get().Options().platform != "phone"; }

int RoundToEven(float v) { return int(std::nearbyint(v)); }

}  // namespace uiutil
