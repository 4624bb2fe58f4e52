#pragma once
// Buttons and toggles of the game's panels: a press bounce, a hover grow, a cool-down against
// double taps, an optional multi-click counter, an optional short-tap mode and the click sound.
#include "engine/core/BindableEvent.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/ui/Selectable.h"

class ButtonPlus : public yl::Button {
 public:
  yl::BindableEvent OnEnter, OnExit, OnDown, OnUp, OnCountClick, OnCustomClick;
  bool useCustomClick = false;
  float customIntervelClickTimer = 0.2f;
  float downClick = 0;
  yl::Vec2 downPos;
  bool useInterverClick = true;
  float intervelClickTime = 0.2f;
  bool useDoScale = true;
  yl::Vec3 highV3{1.02f, 1.02f, 1.02f};
  yl::Vec3 decreaseV3{0.05f, 0.05f, 0};
  yl::Vec3 increaseV3{0.05f, 0.05f, 0};
  yl::Vec3 baseScale{1, 1, 1};
  bool useCountClick = false;
  int targetClickCount = 2;
  float timeInterval = 0.35f;
  float lastClickTimer = -1e9f;
  int countClick = 0;
  bool add_audioClip = false;

  // A completed press (the event system's click, or code standing in for one).
  void Click();
  void OnPointerClick(yl::PointerEventData& e) override;
  void OnPointerEnter(yl::PointerEventData& e) override;
  void OnPointerExit(yl::PointerEventData& e) override;
  void OnPointerDown(yl::PointerEventData& e) override;
  void OnPointerUp(yl::PointerEventData& e) override;
  // Release of a press at `pos` (custom-click mode looks at duration and distance).
  void Release(yl::Vec2 pos);

  void Awake() override;
  void OnDestroy() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  void Bounce();
  // Adds `delta` to the local scale over `dur`, on top of whatever else scales the button.
  yl::TweenPtr AddScale(yl::Vec3 delta, float dur, int loops = 1);
  yl::TimerHandle coolDown_;
  yl::Subscription clickSound_;
};

class TogglePlus : public yl::Toggle {
 public:
  bool useInterverClick = true;
  float intervelClickTime = 0.2f;
  std::string audioClip;

  void OnPointerClick(yl::PointerEventData& e) override;
  void Click();
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  yl::TimerHandle coolDown_;
};
