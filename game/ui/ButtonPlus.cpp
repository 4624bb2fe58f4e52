/*
 * Adds extra press behaviour to the engine's buttons and toggles. A left click goes through Click,
 * which handles custom-click mode, counted clicks, plain presses and cool-down presses. Custom
 * clicks are decided in Release instead, from the time and position that OnPointerDown stored.
 * Scale effects are applied as increments so that hover and bounce can overlap, and a cool-down
 * makes the widget non-interactable until a timer fires.
 */
#include "game/ui/ButtonPlus.h"

#include <memory>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"

namespace {
void PlayClick() {
  if (auto* am = AudioManager::Ins()) am->PlayUIClick();
}
}  // namespace

void ButtonPlus::Awake() {
  yl::Button::Awake();
  baseScale = transform()->localScale();
  // The flag is read once here, so changing it later neither adds nor removes the sound.
  if (add_audioClip) clickSound_ = onClick.Listen([] { PlayClick(); });
}

void ButtonPlus::OnDestroy() {
  yl::Tweens::Kill(transform());
  if (coolDown_) coolDown_->Cancel();
}

yl::TweenPtr ButtonPlus::AddScale(yl::Vec3 delta, float dur, int loops) {
  yl::Ref<yl::Transform> t(transform());
  // Remembers how much of delta is already in the scale, so each step adds only the difference.
  // With a delta of 0.05, steps at 0.4 and 1 add 0.02 and 0.03.
  auto applied = std::make_shared<float>(0.f);
  auto tw = yl::Tweens::Float(0, 1, dur, [t, applied, delta](float f) {
    if (!t) return;
    t->SetLocalScale(t->localScale() + delta * (f - *applied));
    *applied = f;
  });
  // The target is what lets OnDestroy find and kill these tweens through the transform.
  tw->SetTarget(transform());
  if (loops > 1) tw->SetLoops(loops, yl::LoopType::Yoyo);
  return tw;
}

// Two Yoyo loops run out and back, so the net change is zero: a scale of 1 dips to 0.95 and
// returns.
void ButtonPlus::Bounce() { AddScale(decreaseV3 * -1.f, 0.1f, 2); }

void ButtonPlus::Click() {
  if (useCustomClick) return;
  if (!useInterverClick) {
    // Counted clicks are reached only with useInterverClick off, and they never get to Press.
    if (useCountClick && targetClickCount > 1) {
      // The gap is measured from the previous click, not the first. With a target of 3 and an
      // interval of 0.35, clicks at 0, 0.3 and 0.6 seconds count 1, 2, 3 and raise OnCountClick.
      if (yl::Time::time - lastClickTimer <= timeInterval) {
        if (++countClick >= targetClickCount) {
          OnCountClick.InvokeWith({});
          countClick = 0;
        }
      } else {
        countClick = 1;
      }
      lastClickTimer = yl::Time::time;
      return;
    }
    Press();
    if (useDoScale) Bounce();
    return;
  }
  if (!IsInteractable()) return;
  Press();
  if (useDoScale) Bounce();
  SetInteractable(false);
  // The timer may outlast the button, so its callback checks this reference first.
  yl::Ref<ButtonPlus> self(this);
  // Real time: a button pressed over a paused game must come back.
  coolDown_ = yl::AttachTimer(
      this, intervelClickTime,
      [self] {
        if (self) self->SetInteractable(true);
      },
      nullptr, false, true);
}

void ButtonPlus::OnPointerClick(yl::PointerEventData& e) {
  if (e.button != yl::PointerButton::Left) return;
  Click();
}

void ButtonPlus::OnPointerEnter(yl::PointerEventData& e) {
  yl::Button::OnPointerEnter(e);
  if (useDoScale) AddScale(increaseV3, 0.15f);
  OnEnter.InvokeWith({});
}

void ButtonPlus::OnPointerExit(yl::PointerEventData& e) {
  yl::Button::OnPointerExit(e);
  // Subtracts exactly what entering added, so an enter and exit pair leaves the scale unchanged.
  if (useDoScale) AddScale(increaseV3 * -1.f, 0.15f);
  OnExit.InvokeWith({});
}

void ButtonPlus::OnPointerDown(yl::PointerEventData& e) {
  yl::Button::OnPointerDown(e);
  OnDown.InvokeWith({});
  if (useCustomClick) {
    downClick = yl::Time::time;
    downPos = e.position;
  }
}

void ButtonPlus::OnPointerUp(yl::PointerEventData& e) {
  yl::Button::OnPointerUp(e);
  Release(e.position);
}

void ButtonPlus::Release(yl::Vec2 pos) {
  OnUp.InvokeWith({});
  if (!useCustomClick) return;
  yl::Vec2 d = pos - downPos;
  // The limit is a squared distance, so 10 units of travel: a move of (6, 8) gives 100 and passes,
  // (8, 8) gives 128 and fails.
  if (yl::Time::time - downClick <= customIntervelClickTimer && d.SqrLength() <= 100) {
    OnCustomClick.InvokeWith({});
    if (useDoScale) Bounce();
  }
}

bool ButtonPlus::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Click") {
    Click();
    return true;
  }
  return yl::Button::InvokeAction(action, args);
}

void ButtonPlus::ReadSettings(yl::SettingsReader& r) {
  yl::Button::ReadSettings(r);
  OnEnter.Read(r, "OnEnter");
  OnExit.Read(r, "OnExit");
  OnDown.Read(r, "OnDown");
  OnUp.Read(r, "OnUp");
  OnCountClick.Read(r, "OnCountClick");
  OnCustomClick.Read(r, "OnCustomClick");
  r.Read("useCustomClick", useCustomClick);
  r.Read("customIntervelClickTimer", customIntervelClickTimer);
  r.Read("useInterverClick", useInterverClick);
  r.Read("intervelClickTime", intervelClickTime);
  r.Read("useDoScale", useDoScale);
  r.Read("highV3", highV3);
  r.Read("decreaseV3", decreaseV3);
  r.Read("increaseV3", increaseV3);
  r.Read("useCountClick", useCountClick);
  r.Read("targetClickCount", targetClickCount);
  r.Read("timeInterval", timeInterval);
  r.Read("add_audioClip", add_audioClip);
}

void TogglePlus::Click() {
  if (!useInterverClick) {
    SetIsOn(!isOn());
    PlayClick();
    return;
  }
  if (!IsInteractable()) return;
  SetIsOn(!isOn());
  PlayClick();
  // Locked only after the flip, so the click that starts the cool-down still takes effect.
  SetInteractable(false);
  yl::Ref<TogglePlus> self(this);
  // Real time: a button pressed over a paused game must come back.
  coolDown_ = yl::AttachTimer(
      this, intervelClickTime,
      [self] {
        if (self) self->SetInteractable(true);
      },
      nullptr, false, true);
}

void TogglePlus::OnPointerClick(yl::PointerEventData& e) {
  if (e.button != yl::PointerButton::Left) return;
  Click();
}

void TogglePlus::ReadSettings(yl::SettingsReader& r) {
  yl::Toggle::ReadSettings(r);
  r.Read("useInterverClick", useInterverClick);
  r.Read("intervelClickTime", intervelClickTime);
  r.Read("audioClip", audioClip);
}

YL_REGISTER_COMPONENT(ButtonPlus);
YL_REGISTER_COMPONENT(TogglePlus);
