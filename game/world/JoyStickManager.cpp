/*
 * Turns touches, or the left mouse button on desktop, into joystick movement and offers the result
 * as one horizontal value. Update follows a press through its phases: Began decides whether it may
 * walk, Moved shows and drags the stick, Ended or Canceled hides it and clears the two press
 * flags. Start sets the region a press must begin in and ties input to the dialogue panel. While
 * input is disabled, Update does nothing.
 */
#include "game/world/JoyStickManager.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/core/DeviceUtility.h"
#include "game/core/TagLayerPrefs.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/ui/UI_Manager.h"
#include "game/world/UISystemUtility.h"

YL_REGISTER_COMPONENT(JoyStickManager);

bool JoyStickManager::UsesTouchJoystick() {
  const auto& o = yl::Engine::Get().Options();
  return !DeviceUtility::IsStandalone || o.touch || o.platform == "phone";
}

void JoyStickManager::DeclareFields(yl::Fields& f) {
  f.Ref("joyStick", joyStick);
  f.Value("isInteractable", isInteractable);
  f.Value("regionSize", regionSize);
  f.Value("horizontalAxis", horizontalAxis);
  f.Value("desktopLeftKeys", desktopLeftKeys);
  f.Value("desktopRightKeys", desktopRightKeys);
}

void JoyStickManager::DefineDesktopAxis() const {
  auto* in = yl::InputSystem::Instance();
  // An axis that already exists is kept, so Horizontal can call this on each read without
  // replacing the bindings. Key names SDL does not know are skipped below.
  if (!in || in->HasAxis(horizontalAxis)) return;
  yl::AxisSettings a;
  for (auto& k : desktopLeftKeys)
    if (SDL_Keycode c = SDL_GetKeyFromName(k.c_str()); c != SDLK_UNKNOWN) a.negative.push_back(c);
  for (auto& k : desktopRightKeys)
    if (SDL_Keycode c = SDL_GetKeyFromName(k.c_str()); c != SDLK_UNKNOWN) a.positive.push_back(c);
  a.padAxis = SDL_CONTROLLER_AXIS_LEFTX;
  in->SetAxis(horizontalAxis, a);
}

void JoyStickManager::Awake() { DefineDesktopAxis(); }

void JoyStickManager::Start() {
  yl::Vec2 s = yl::UIScreen::Size();
  rectCheck = {0, 0, regionSize.x * s.x, regionSize.y * s.y};
  if (auto* rt = GetComponent<yl::RectTransform>()) {
    // The rectangle is in canvas units; the region is in pixels.
    float k = 1;
    yl::Vec2 c[4];
    rt->GetWorldCorners(c);
    // Pixels per canvas unit. A region 576 pixels wide with k = 2 gives a width of 288 units; k
    // falls back to 1 when no positive scale can be measured.
    if (rt->Size().x > 0) k = (c[3].x - c[0].x) / rt->Size().x;
    if (k <= 0) k = 1;
    rt->SetSizeDelta({rectCheck.w / k, rectCheck.h / k});
    rt->SetAnchoredPosition({0, 0});
  }
  // On desktop the region answers the mouse as well, so the game plays with the mouse alone.
  // No walking while a line is read; the stick comes back when the panel closes.
  if (UI_Manager* ui = UI_Manager::Current())
    if (auto* d = ui->Dialogue<UI_Dialogue>())
      dialogueSub_ = d->OnDialoguePlaneStateEvent.Listen([this](bool shown) {
        // Hiding the stick also zeroes its h, so a walk steered by it stops as the panel opens.
        if (shown) DisableInput();
        else isInteractable = true;
      });
}

// The listener captures this, so the subscription must not outlive the component.
void JoyStickManager::OnDestroy() { dialogueSub_.Reset(); }

void JoyStickManager::DisableInput() {
  isInteractable = false;
  if (joyStick) joyStick->Hide();
}

void JoyStickManager::EnableInput() { isInteractable = true; }

bool JoyStickManager::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "shown") out = b(joyStick && joyStick->IsShow());
  else if (name == "h") out = std::to_string(joyStick ? joyStick->h : 0.f);
  else if (name == "beganInRect") out = b(isBeginTouchInRect);
  else if (name == "onInteractable") out = b(isPointOnInterOjb);
  else if (name == "interactable") out = b(isInteractable);
  else return false;
  return true;
}

float JoyStickManager::Horizontal() const {
  if (UsesTouchJoystick()) return joyStick ? joyStick->h : 0.f;
  // On desktop a stick shown by the mouse wins over keys and gamepad; the axis is read only while
  // it is hidden.
  if (joyStick && joyStick->IsShow()) return joyStick->h;
  DefineDesktopAxis();
  return yl::Input::GetAxis(horizontalAxis);
}

// The left mouse button as one finger, for the desktop's mouse-only walking.
static bool MouseAsTouch(yl::Touch& t) {
  yl::TouchPhase phase;
  // Press and release are tested before the held state, so their frames report Began or Ended, not
  // Moved. A held button counts as Moved even when the mouse is still.
  if (yl::Input::GetMouseButtonDown(0)) phase = yl::TouchPhase::Began;
  else if (yl::Input::GetMouseButtonUp(0)) phase = yl::TouchPhase::Ended;
  else if (yl::Input::GetMouseButton(0)) phase = yl::TouchPhase::Moved;
  else return false;
  t.position = yl::Input::mousePosition();
  t.phase = phase;
  return true;
}

void JoyStickManager::Update() {
  if (!isInteractable || !joyStick) return;
  std::vector<yl::Touch> mouse;
  if (!UsesTouchJoystick())
    if (yl::Touch t; MouseAsTouch(t)) mouse.push_back(t);
  const auto& touches = UsesTouchJoystick() ? yl::Input::Touches() : mouse;
  if (touches.empty()) {
    if (joyStick->IsShow()) joyStick->Hide();
    return;
  }
  yl::Vec2 screen = yl::UIScreen::Size();
  for (const yl::Touch& t : touches) {
    // Touch y counts from the top, rectCheck from the bottom: on a screen 1080 pixels high, 1000
    // becomes 80.
    yl::Vec2 up{t.position.x, screen.y - t.position.y};
    bool inRect = up.x >= rectCheck.x && up.x < rectCheck.x + rectCheck.w && up.y >= rectCheck.y &&
                  up.y < rectCheck.y + rectCheck.h;
    if (inRect && t.phase == yl::TouchPhase::Began) {
      if (UISystemUtility::CheckOnUI()) {
        isBeginTouchInRect = false;
        return;
      }
      isBeginTouchInRect = true;
      if (yl::EventSystem* es = yl::EventSystem::current()) {
        for (auto& hit : es->RaycastAt(t.position))
          if (hit.go() && hit.go()->CompareTag(Tags::InterableObject)) {
            // Stays set until the press ends, so moving a finger that began on the object does not
            // bring up the stick.
            isPointOnInterOjb = true;
            return;
          }
      }
    }
    // Only the start must lie in the region; the finger may slide out and keep steering. Show has
    // to precede OnDrag, which ignores a hidden stick.
    if (isBeginTouchInRect && !isPointOnInterOjb && t.phase == yl::TouchPhase::Moved) {
      if (!joyStick->IsShow()) {
        yl::Vec2 local;
        auto* rt = GetComponent<yl::RectTransform>();
        if (rt && rt->ScreenPointToLocal(t.position, local)) {
          // The joystick is anchored at this rectangle's bottom-left corner.
          yl::Rect r = rt->rect();
          // With r.x = -144, a local x of -44 becomes 100 from the left edge.
          joyStick->Show({local.x - r.x, local.y - r.y});
        }
      }
      joyStick->OnDrag(t.position);
    }
    if (t.phase == yl::TouchPhase::Ended || t.phase == yl::TouchPhase::Canceled) {
      if (joyStick->IsShow()) joyStick->Hide();
      isPointOnInterOjb = false;
      isBeginTouchInRect = false;
    }
  }
}
