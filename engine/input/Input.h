#pragma once
// Keyboard, mouse, touches and game controllers. Every source becomes an InputEvent in one queue:
// SDL events (handed over by the render system's event pump) and injected events (the driver,
// tests) take exactly the same path and are applied at the start of the frame.
//
// Screen positions are render-output pixels, origin top-left, y DOWN (the space of Camera and
// DrawList): a pointer moving up the screen has a negative delta.y.
//
// One change per key, button or finger per frame: when a queued event would change something
// that already changed this frame (a press and its release in one frame), it and everything after
// it wait for the next frame, so a quick tap is seen as down on one frame and up on the next.
//   if (yl::Input::GetKeyDown(SDLK_SPACE)) ...
//   float h = yl::Input::GetAxis("Horizontal");
//   for (auto& t : yl::Input::Touches()) if (t.phase == yl::TouchPhase::Began) ...
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace yl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;      // small index, lowest free one when the finger went down
  int64_t rawId = 0;     // the source's id
  Vec2 position;
  Vec2 deltaPosition;    // since the previous frame
  Vec2 startPosition;
  TouchPhase phase = TouchPhase::Began;
  float beganTime = 0;   // unscaled time
};

enum class InputEventType {
  KeyDown, KeyUp,
  MouseMove, MouseDown, MouseUp, MouseWheel,
  FingerDown, FingerMove, FingerUp, FingerCancel,
  PadDown, PadUp, PadAxis
};

struct InputEvent {
  InputEventType type = InputEventType::KeyDown;
  int code = 0;        // key code, mouse button (0 left, 1 right, 2 middle), pad button or axis
  int64_t id = 0;      // finger id
  Vec2 pos;            // pixels
  float value = 0;     // pad axis -1..1; wheel: use pos as the scroll amount
  bool fromTouch = false;
};

// One named axis: keys for each side, an optional controller axis, and the smoothing used by the
// familiar -1..1 axes (keys move the value at `sensitivity` per second towards the target and
// fall back at `gravity`; `snap` jumps through zero when the direction flips).
struct AxisSettings {
  std::vector<SDL_Keycode> negative, positive;
  int padAxis = -1;         // SDL_GameControllerAxis, -1 none
  bool invertPad = false;   // SDL's y axes grow downwards
  float gravity = 3, sensitivity = 3, dead = 0.001f, padDead = 0.19f;
  bool snap = true;
};

struct ButtonSettings {
  std::vector<SDL_Keycode> keys;
  std::vector<int> padButtons;  // SDL_GameControllerButton
};

class InputSystem : public System {
 public:
  InputSystem();
  ~InputSystem() override;
  static InputSystem* Instance();

  const char* Name() const override { return "input"; }
  void Init() override;
  void BeginFrame() override;
  void Shutdown() override;

  // Sources. Mouse events come in window points and are scaled by `windowToPixels`; finger
  // events come normalised and are scaled by `outputSize` (both kept up to date by the render
  // system hook).
  void HandleSdlEvent(const SDL_Event& e);
  Vec2 windowToPixels{1, 1};
  Vec2 outputSize{1280, 720};
  void Inject(const InputEvent& e) { queue_.push_back(e); }
  size_t Pending() const { return queue_.size(); }

  // Settings.
  bool multiTouchEnabled = true;
  bool simulateMouseWithTouches = true;  // the first finger also moves and presses the mouse
  void SetAxis(const std::string& name, AxisSettings a) { axes_[name].settings = std::move(a); }
  void SetButton(const std::string& name, ButtonSettings b) { buttons_[name] = std::move(b); }
  bool HasAxis(const std::string& name) const { return axes_.count(name) != 0; }

  // State of this frame.
  bool Key(SDL_Keycode k) const { return keysHeld_.count(k) != 0; }
  bool KeyDown(SDL_Keycode k) const { return keysDown_.count(k) != 0; }
  bool KeyUp(SDL_Keycode k) const { return keysUp_.count(k) != 0; }
  bool AnyKey() const { return !keysHeld_.empty() || mouseHeld_ != 0; }
  bool AnyKeyDown() const { return !keysDown_.empty() || mouseDown_ != 0; }
  bool Mouse(int b) const { return (mouseHeld_ >> b) & 1; }
  bool MouseDown(int b) const { return (mouseDown_ >> b) & 1; }
  bool MouseUp(int b) const { return (mouseUp_ >> b) & 1; }
  Vec2 MousePosition() const { return mousePos_; }
  Vec2 MouseDelta() const { return mouseDelta_; }
  Vec2 MouseScroll() const { return scroll_; }
  bool MousePresent() const { return mousePresent_; }
  // The last mouse change came from a finger, not a mouse.
  bool MouseFromTouch() const { return mouseFromTouch_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  bool Pad(int button) const { return padHeld_.count(button) != 0; }
  bool PadDown(int button) const { return padDown_.count(button) != 0; }
  bool PadUp(int button) const { return padUp_.count(button) != 0; }
  float PadAxis(int axis) const;
  float Axis(const std::string& name) const;
  float AxisRaw(const std::string& name) const;
  bool Button(const std::string& name) const;
  bool ButtonDown(const std::string& name) const;
  bool ButtonUp(const std::string& name) const;

  // Forgets every held key, button and finger (focus loss, scene tests).
  void ResetState();

 private:
  struct AxisState {
    AxisSettings settings;
    float value = 0;
  };
  bool Apply(const InputEvent& e);  // false: must wait for the next frame
  int FingerIndexFor(int64_t rawId) const;
  int PrimaryTouch() const;  // index of the first finger still down, -1 none
  void UpdateAxes(float dt);
  float KeyTarget(const AxisSettings& a) const;
  void OpenController(int deviceIndex);

  std::deque<InputEvent> queue_;
  std::set<SDL_Keycode> keysHeld_, keysDown_, keysUp_;
  uint32_t mouseHeld_ = 0, mouseDown_ = 0, mouseUp_ = 0;
  Vec2 mousePos_, mouseDelta_, scroll_;
  bool mousePresent_ = true, mouseFromTouch_ = false;
  std::vector<Touch> touches_;
  std::set<int64_t> ignoredFingers_;  // extra fingers while multi-touch is off
  std::set<int> padHeld_, padDown_, padUp_;
  std::map<int, float> padAxes_;
  std::map<std::string, AxisState> axes_;
  std::map<std::string, ButtonSettings> buttons_;
  // What changed this frame: (kind, code) pairs.
  std::set<std::pair<int, int64_t>> changed_;
  std::vector<SDL_GameController*> controllers_;
  int sdlListener_ = -1;
  // The buttons SDL last told us are held, and where the pointer was then: a release that
  // happened outside the window (or while another window had focus) is made up from these.
  uint32_t sdlButtons_ = 0;
  Vec2 sdlPointer_;
  void ReleaseSdlButtons(uint32_t keep);
};

// Connects the system to the render system's event pump (RenderHook.cpp).
void HookRenderEvents(InputSystem& in);
void UnhookRenderEvents(InputSystem& in);

// Static reads of the live InputSystem; without one every read is "nothing pressed".
class Input {
 public:
  static bool GetKey(SDL_Keycode k);
  static bool GetKeyDown(SDL_Keycode k);
  static bool GetKeyUp(SDL_Keycode k);
  // SDL key names ("Space", "A", "Return", "Left"); unknown names are never pressed.
  static bool GetKey(const std::string& name) { return GetKey(SDL_GetKeyFromName(name.c_str())); }
  static bool GetKeyDown(const std::string& name) { return GetKeyDown(SDL_GetKeyFromName(name.c_str())); }
  static bool GetKeyUp(const std::string& name) { return GetKeyUp(SDL_GetKeyFromName(name.c_str())); }
  static bool anyKey();
  static bool anyKeyDown();
  static bool GetMouseButton(int b);
  static bool GetMouseButtonDown(int b);
  static bool GetMouseButtonUp(int b);
  static Vec2 mousePosition();
  static Vec2 mouseScrollDelta();
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  static int touchCount();
  static Touch GetTouch(int i);
  static const std::vector<Touch>& Touches();
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);
};

}  // namespace yl
