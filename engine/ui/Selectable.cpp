/*
 * Turns pointer, selection and submit events into control states, and those into tint fades on a
 * target graphic. The handlers set inside_, down_ and selected_ and call ApplyState, which asks
 * CurrentState for the winning state and starts a fade that Update carries on. Button turns a
 * click or submit into its click events; Toggle turns it into a flip of isOn_. A toggle going on
 * reports to its ToggleGroup, which switches the others off through their own SetIsOn.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace yl {

// ---- Selectable ----

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject()->GetComponent<Graphic>());
  ApplyState(true);
}

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A press held at this moment is dropped, so switching the control on again does not show it as
  // pressed.
  if (!on) down_ = false;
  ApplyState(false);
}

bool Selectable::IsInteractable() const { return interactable_ && GroupState::For(gameObject()).interactable; }

// The order of the tests is the priority. A held control still shows Pressed after the pointer
// leaves, because OnPointerExit clears only inside_.
SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (down_) return SelectionState::Pressed;
  if (inside_) return SelectionState::Highlighted;
  if (selected_) return SelectionState::Selected;
  return SelectionState::Normal;
}

void Selectable::ApplyState(bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != Transition::ColorTint) return;
  Color c;
  switch (CurrentState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  c = c * colors.colorMultiplier;
  // Update comes here every frame, so an unchanged target must return; otherwise the fade would
  // restart each frame.
  if (hasState_ && c == fadeTo_) return;
  hasState_ = true;
  // Starting from the colour now shown lets a fade cut short by a new state go on without a jump.
  fadeFrom_ = g->crossFadeColor;
  fadeTo_ = c;
  fadeT_ = instant || colors.fadeDuration <= 0 ? 1.f : 0.f;
  if (fadeT_ >= 1) g->crossFadeColor = c;
}

void Selectable::Update() {
  // Canvas groups can change under us: follow them.
  ApplyState(false);
  if (fadeT_ < 1) {
    // With a fadeDuration of 0.1 and a frame of 0.02 s, fadeT_ grows by 0.2, so the fade takes
    // about five frames.
    fadeT_ = std::min(1.f, fadeT_ + Time::unscaledDeltaTime / colors.fadeDuration);
    if (Graphic* g = targetGraphic.Get()) g->crossFadeColor = Color::Lerp(fadeFrom_, fadeTo_, fadeT_);
  }
}

void Selectable::OnDisable() {
  inside_ = down_ = false;
  ApplyState(true);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  inside_ = true;
  ApplyState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  inside_ = false;
  ApplyState(false);
}
void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable() && e.eventSystem) e.eventSystem->SetSelectedGameObject(gameObject());
  // Set even when not interactable: CurrentState tests for Disabled first, so the press does not
  // show.
  down_ = true;
  ApplyState(false);
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  down_ = false;
  ApplyState(false);
}
void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  ApplyState(false);
}
void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  ApplyState(false);
}

static void ReadColors(const SettingsReader& r, ColorBlock& c) {
  if (!r.Has("colors")) return;
  auto s = r.Sub("colors");
  s.Read("normalColor", c.normalColor);
  s.Read("highlightedColor", c.highlightedColor);
  s.Read("pressedColor", c.pressedColor);
  s.Read("selectedColor", c.selectedColor);
  s.Read("disabledColor", c.disabledColor);
  s.Read("colorMultiplier", c.colorMultiplier);
  s.Read("fadeDuration", c.fadeDuration);
}

void Selectable::ReadSettings(SettingsReader& r) {
  r.Read("interactable", interactable_);
  std::string t;
  if (r.Read("transition", t)) transition = t == "none" || t == "None" ? Transition::None : Transition::ColorTint;
  ReadColors(r, colors);
  r.ReadRef("targetGraphic", targetGraphic);
}

// ---- Button ----

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
  onClickActions.InvokeWith({});
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  if (!IsInteractable()) return;
  Press();
  // Flash the pressed colour.
  down_ = true;
  // Snapping to the pressed colour gives the fade started by the second ApplyState its starting
  // point.
  ApplyState(true);
  down_ = false;
  ApplyState(false);
}

bool Button::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Press" || action == "Click") {
    Press();
    return true;
  }
  return false;
}

void Button::ReadSettings(SettingsReader& r) {
  Selectable::ReadSettings(r);
  onClickActions.Read(r, "onClick");
}

// ---- Toggle ----

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (isOn_ == on) {
    ShowGraphic();
    return;
  }
  // In a group that must keep one on, the last one on stays on.
  if (!on && group_ && !group_->allowSwitchOff && group_->ActiveToggles().size() <= 1 && isOn_) {
    // ActiveToggles still counts this toggle, since isOn_ has not changed yet. If no other is on,
    // the call ends with no change and no event.
    bool others = false;
    for (Toggle* t : group_->ActiveToggles()) others = others || t != this;
    if (!others) return;
  }
  // The group switches the others off before this toggle's own events: with A on and B set on,
  // listeners hear A false, then B true.
  isOn_ = on;
  if (on && group_) group_->NotifyToggleOn(this, notify);
  ShowGraphic();
  if (notify) {
    onValueChanged.Invoke(on);
    onValueChangedActions.InvokeWith({on ? "true" : "false"});
  }
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (group_) group_->Unregister(this);
  group_ = Ref<ToggleGroup>(g);
  if (g) {
    g->Register(this);
    // Joining while on switches the group's other toggles off without events.
    if (isOn_) g->NotifyToggleOn(this, false);
  }
}

void Toggle::Flip() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Flip();
}
void Toggle::OnSubmit(BaseEventData&) { Flip(); }

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnDestroy() {
  if (group_) group_->Unregister(this);
}

bool Toggle::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetIsOn" && !args.empty()) {
    // Any other text means off. Unlike "Toggle", which goes through Flip, this also works on a
    // control that is not interactable.
    SetIsOn(args[0] == "true" || args[0] == "1");
    return true;
  }
  if (action == "Toggle") {
    Flip();
    return true;
  }
  return false;
}

void Toggle::ReadSettings(SettingsReader& r) {
  Selectable::ReadSettings(r);
  // Written straight to the field, so no event fires and the graphic is left for ShowGraphic in
  // Start.
  r.Read("isOn", isOn_);
  r.ReadRef("graphic", graphic);
  Ref<ToggleGroup> g;
  if (r.ReadRef("group", g)) {
    group_ = g;
    g->Register(this);
  }
  onValueChangedActions.Read(r, "onValueChanged");
}

// ---- ToggleGroup ----

void ToggleGroup::Register(Toggle* t) {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  for (auto& r : toggles_)
    if (r.Get() == t) return;
  toggles_.push_back(Ref<Toggle>(t));
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  // The loop runs over a copy because listeners called from SetIsOn may register or unregister
  // toggles.
  for (auto& r : std::vector<Ref<Toggle>>(toggles_)) {
    Toggle* t = r.Get();
    if (!t || t == on || !t->isOn()) continue;
    // Switching the others off is always allowed: one stays on.
    bool keep = allowSwitchOff;
    allowSwitchOff = true;
    t->SetIsOn(false, notify);
    allowSwitchOff = keep;
  }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  // Without this, SetIsOn would refuse to switch off the last toggle that is on.
  allowSwitchOff = true;
  for (auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (r) r->SetIsOn(false, notify);
  allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (auto& r : toggles_)
    if (r && r->IsActiveAndEnabled()) {
      // Only the first enabled toggle in registration order goes on, and its events fire.
      r->SetIsOn(true);
      return;
    }
}

void ToggleGroup::ReadSettings(SettingsReader& r) { r.Read("allowSwitchOff", allowSwitchOff); }

YL_REGISTER_COMPONENT(Button);
YL_REGISTER_COMPONENT(Toggle);
YL_REGISTER_COMPONENT(ToggleGroup);

}  // namespace yl
