/*
 * Turns pointer positions and direct calls into one stored value, then moves the fill and handle
 * to match. All value changes at run time go through SetValue, which limits the value, refreshes
 * the visuals and then raises the event, so listeners see the finished state.
 */
#include "game/ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"

float UISlider::normalizedValue() const {
  // An empty range gives 0 instead of dividing by zero.
  return maxValue == minValue ? 0.f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void UISlider::SetValue(float v, bool notify) {
  // Sorted because clamp needs its lower bound first; a slider from 10 down to 0 is therefore
  // allowed.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  // Setting the same value again refreshes the visuals but raises no event.
  if (changed && notify) onValueChanged.Invoke(v);
}

void UISlider::UpdateVisuals() {
  float t = normalizedValue();
  if (auto* f = fillRect.Get()) {
    f->anchorMin = {0, 0};
    f->anchorMax = {t, 1};
    f->sizeDelta = {0, 0};
    f->anchoredPosition = {0, 0};
    f->Sync();
  }
  if (auto* h = handleRect.Get()) {
    h->anchorMin = {t, 0};
    h->anchorMax = {t, 1};
    h->anchoredPosition = {0, 0};
    h->Sync();
  }
}

void UISlider::SetFromScreen(yl::Vec2 screen) {
  auto* rt = GetComponent<yl::RectTransform>();
  if (!rt || !interactable) return;
  yl::Vec2 local;
  if (!rt->ScreenPointToLocal(screen, local)) return;
  yl::Rect r = rt->rect();
  if (r.w <= 0) return;
  float t = std::clamp((local.x - r.x) / r.w, 0.f, 1.f);
  // With a range of 0 to 10, a press 30% along the width gives 3.
  SetValue(minValue + t * (maxValue - minValue));
}

void UISlider::OnPointerDown(yl::PointerEventData& e) { SetFromScreen(e.position); }
void UISlider::OnInitializePotentialDrag(yl::PointerEventData& e) { e.useDragThreshold = false; }
void UISlider::OnDrag(yl::PointerEventData& e) { SetFromScreen(e.position); }

bool UISlider::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetValue" && !args.empty()) {
    SetValue(std::strtof(args[0].c_str(), nullptr));
    return true;
  }
  return false;
}

void UISlider::DeclareFields(yl::Fields& f) {
  f.Value("minValue", minValue);
  f.Value("maxValue", maxValue);
  f.Value("wholeNumbers", wholeNumbers);
  f.Value("interactable", interactable);
  f.Ref("fillRect", fillRect);
  f.Ref("handleRect", handleRect);
  f.Value("value", value_);
}

YL_REGISTER_COMPONENT(UISlider);
