#pragma once
// Drives the joystick from raw touches in the lower-left of the screen, unless the touch began on
// UI or on an interactable world object. Desktop builds have no joystick: the hero's horizontal
// input comes from the keys and gamepad stick of the "Horizontal" axis instead. `--touch` (or a
// phone platform) makes a desktop run use the joystick.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/driver/Driver.h"
#include "engine/ui/RectTransform.h"
#include "game/world/JoyStick.h"

class JoyStickManager : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Ref<JoyStick> joyStick;
  yl::Rect rectCheck;  // screen pixels, y up from the bottom-left
  bool isInteractable = true;
  bool isPointOnInterOjb = false;
  bool isBeginTouchInRect = false;

  // Scene settings: the region as fractions of the screen, and the desktop walking keys.
  yl::Vec2 regionSize{0.3f, 0.9f};
  std::string horizontalAxis = "Horizontal";
  std::vector<std::string> desktopLeftKeys{"A", "Left"};
  std::vector<std::string> desktopRightKeys{"D", "Right"};

  void DisableInput();
  void EnableInput();

  // The hero's horizontal input: the joystick's h, or the desktop axis.
  float Horizontal() const;
  static bool UsesTouchJoystick();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void DefineDesktopAxis() const;
  yl::Subscription dialogueSub_;
};
