/*
 * Turns SDL events, and events queued from elsewhere, into per-frame input state that game code
 * reads by polling. HandleSdlEvent only translates and appends to queue_; keys, buttons, touches
 * and pad state change when BeginFrame drains the queue through Apply. A control changes at most
 * once per frame, so an event that would change it again stays at the front, with everything
 * behind it, until the next frame. Axes are smoothed after the queue has been applied. The static
 * Input functions read whichever system is current and fall back to neutral values when there is
 * none.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace yl {

namespace {
// The system behind the static Input calls. Init and BeginFrame set it; Shutdown and the
// destructor clear it only if it still points at them, so ending an old system doesn't cut off a
// newer one.
InputSystem* g_instance = nullptr;

// Kinds for the "changed this frame" set.
enum Kind { kKey = 1, kMouse, kFinger, kPad };

// Fills in only the bindings; sensitivity, gravity, dead zones and snap keep the AxisSettings
// defaults.
AxisSettings KeyAxis(std::vector<SDL_Keycode> neg, std::vector<SDL_Keycode> pos, int padAxis, bool invert) {
  AxisSettings a;
  a.negative = std::move(neg);
  a.positive = std::move(pos);
  a.padAxis = padAxis;
  a.invertPad = invert;
  return a;
}
}  // namespace

// Default bindings. A key or pad button may serve several names: Space and pad A are in both
// Submit and Jump, so one press reports both.
InputSystem::InputSystem() {
  axes_["Horizontal"].settings =
      KeyAxis({SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}, SDL_CONTROLLER_AXIS_LEFTX, false);
  // SDL's stick Y grows downwards, so the pad is inverted to make stick up agree with W and Up,
  // which give +1.
  axes_["Vertical"].settings =
      KeyAxis({SDLK_s, SDLK_DOWN}, {SDLK_w, SDLK_UP}, SDL_CONTROLLER_AXIS_LEFTY, true);
  buttons_["Submit"] = {{SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE}, {SDL_CONTROLLER_BUTTON_A}};
  buttons_["Cancel"] = {{SDLK_ESCAPE}, {SDL_CONTROLLER_BUTTON_B}};
  buttons_["Jump"] = {{SDLK_SPACE}, {SDL_CONTROLLER_BUTTON_A}};
}

InputSystem::~InputSystem() {
  if (g_instance == this) g_instance = nullptr;
}

InputSystem* InputSystem::Instance() { return g_instance; }

void InputSystem::Init() {
  g_instance = this;
  outputSize = {float(Engine::Get().Options().width), float(Engine::Get().Options().height)};
  // Headless runs leave the controller subsystem alone, and one that is already running isn't
  // started twice.
  if (!Engine::Get().Headless() && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  HookRenderEvents(*this);
}

void InputSystem::Shutdown() {
  UnhookRenderEvents(*this);
  for (auto* c : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  if (g_instance == this) g_instance = nullptr;
}

// The index is SDL's device index, valid for opening only. Joysticks without a controller mapping
// are skipped, and the name may be null, hence the "?".
void InputSystem::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
    controllers_.push_back(c);
    LogInfo("game controller: {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
  }
}

// Cases that break end in the push at the bottom; those that return add no event there, either
// because the input is dropped or because they did their own work.
void InputSystem::HandleSdlEvent(const SDL_Event& e) {
  InputEvent ev;
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) return;
      ev.type = InputEventType::KeyDown;
      ev.code = e.key.keysym.sym;
      break;
    case SDL_KEYUP:
      ev.type = InputEventType::KeyUp;
      ev.code = e.key.keysym.sym;
      break;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // fingers arrive as fingers
      // Back in the window with a button up that we saw go down: it was let go outside.
      uint32_t held = 0;
      if (e.motion.state & SDL_BUTTON_LMASK) held |= 1u;
      if (e.motion.state & SDL_BUTTON_RMASK) held |= 2u;
      if (e.motion.state & SDL_BUTTON_MMASK) held |= 4u;
      // Must run before sdlPointer_ is updated: the missed release is queued ahead of this move
      // and at the last position known before it.
      ReleaseSdlButtons(held);
      ev.type = InputEventType::MouseMove;
      ev.pos = {e.motion.x * windowToPixels.x, e.motion.y * windowToPixels.y};
      sdlPointer_ = ev.pos;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) return;
      ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseDown : InputEventType::MouseUp;
      ev.code = b;
      ev.pos = {e.button.x * windowToPixels.x, e.button.y * windowToPixels.y};
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // sdlButtons_ follows SDL's events as they arrive, while mouseHeld_ changes only when the
        // queue is applied. Injected events leave it alone, so ReleaseSdlButtons doesn't let go of
        // a button that only a script holds down.
        sdlButtons_ |= 1u << b;
        sdlPointer_ = ev.pos;
      } else {
        sdlButtons_ &= ~(1u << b);
      }
      // A drag keeps the pointer while it leaves the window, so its release still arrives here.
      if (!Engine::Get().Headless()) SDL_CaptureMouse(sdlButtons_ ? SDL_TRUE : SDL_FALSE);
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      ev.type = InputEventType::MouseWheel;
      ev.pos = {float(e.wheel.x), float(e.wheel.y)};
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      ev.type = e.type == SDL_FINGERDOWN ? InputEventType::FingerDown
                : e.type == SDL_FINGERUP ? InputEventType::FingerUp : InputEventType::FingerMove;
      ev.id = int64_t(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window: x 0.5 on an output 1280 wide
      // becomes 640.
      ev.pos = {e.tfinger.x * outputSize.x, e.tfinger.y * outputSize.y};
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // SDL also sends this for pads already plugged in when the subsystem starts, which is why
      // Init doesn't scan for them.
      OpenController(e.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      ev.type = e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::PadDown : InputEventType::PadUp;
      // The pad's id isn't carried along, so connected controllers feed one shared set of buttons
      // and axes.
      ev.code = e.cbutton.button;
      break;
    case SDL_CONTROLLERAXISMOTION:
      ev.type = InputEventType::PadAxis;
      ev.code = e.caxis.axis;
      // SDL's range is -32768 to 32767; the lowest value would come out slightly below -1 without
      // the max.
      ev.value = std::max(-1.f, e.caxis.value / 32767.f);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // Keys and buttons released while another window has focus would otherwise stay held:
        // a drag in progress ends as a release where the pointer last was.
        for (SDL_Keycode k : std::vector<SDL_Keycode>(keysHeld_.begin(), keysHeld_.end()))
          queue_.push_back({InputEventType::KeyUp, int(k)});
        ReleaseSdlButtons(0);
      } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        mousePresent_ = false;
      } else if (e.window.event == SDL_WINDOWEVENT_ENTER) {
        mousePresent_ = true;
      }
      return;
    default:
      return;
  }
  queue_.push_back(ev);
}

// Queues a MouseUp for each button SDL had down that is not in `keep`. With sdlButtons_ 101 and
// keep 001 (binary), button 2 is released and 001 remains. Bits in `keep` that weren't down are
// not added.
void InputSystem::ReleaseSdlButtons(uint32_t keep) {
  uint32_t gone = sdlButtons_ & ~keep;
  if (!gone) return;
  for (int b = 0; b < 3; ++b)
    if (gone & (1u << b)) queue_.push_back({InputEventType::MouseUp, b, 0, sdlPointer_});
  sdlButtons_ &= keep;
  if (!Engine::Get().Headless() && !sdlButtons_) SDL_CaptureMouse(SDL_FALSE);
}

// Returns an index into touches_, not a fingerId, or -1. Ended touches stay listed until the next
// BeginFrame and are passed over, so a reused raw id can't match the old touch.
int InputSystem::FingerIndexFor(int64_t rawId) const {
  for (size_t i = 0; i < touches_.size(); ++i)
    if (touches_[i].rawId == rawId && touches_[i].phase != TouchPhase::Ended &&
        touches_[i].phase != TouchPhase::Canceled)
      return int(i);
  return -1;
}

// Returns true when the event is used up, including when it has no effect, and false when it must
// be tried again next frame. A false return has to leave the state as it was, since the same event
// is applied again.
bool InputSystem::Apply(const InputEvent& e) {
  auto once = [this](int kind, int64_t code) { return changed_.insert({kind, code}).second; };
  switch (e.type) {
    case InputEventType::KeyDown:
      // Checked before once(), so a redundant event neither marks the key as changed nor holds up
      // the queue.
      if (keysHeld_.count(e.code)) return true;  // already held: nothing changes
      if (!once(kKey, e.code)) return false;
      keysHeld_.insert(e.code);
      keysDown_.insert(e.code);
      return true;
    case InputEventType::KeyUp:
      if (!keysHeld_.count(e.code)) return true;
      if (!once(kKey, e.code)) return false;
      keysHeld_.erase(e.code);
      keysUp_.insert(e.code);
      return true;
    case InputEventType::MouseMove:
      // Deltas add up over the frame: from 10, moves to 14 and then 20 give 10 in total.
      mouseDelta_ += e.pos - mousePos_;
      mousePos_ = e.pos;
      mouseFromTouch_ = e.fromTouch;
      mousePresent_ = true;
      return true;
    case InputEventType::MouseDown:
    case InputEventType::MouseUp: {
      bool down = e.type == InputEventType::MouseDown;
      // The code is used as a shift into the button masks, so it is limited to 0 to 7.
      if (e.code < 0 || e.code > 7) return true;
      bool held = Mouse(e.code);
      if (held == down) return true;
      if (!once(kMouse, e.code)) return false;
      // Button events carry a position too, so a click with no move before it still lands in the
      // right place.
      mouseDelta_ += e.pos - mousePos_;
      mousePos_ = e.pos;
      mouseFromTouch_ = e.fromTouch;
      if (down) {
        mouseHeld_ |= 1u << e.code;
        mouseDown_ |= 1u << e.code;
      } else {
        mouseHeld_ &= ~(1u << e.code);
        mouseUp_ |= 1u << e.code;
      }
      return true;
    }
    case InputEventType::MouseWheel:
      scroll_ += e.pos;
      return true;
    case InputEventType::FingerDown: {
      if (FingerIndexFor(e.id) >= 0) return true;
      if (!once(kFinger, e.id)) return false;
      int live = 0;
      for (auto& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ++live;
      if (!multiTouchEnabled && live > 0) {
        changed_.insert({kFinger + 100, e.id});  // remember to ignore this finger
        // FingerMove skips ids in this set, and the finger's release removes it, so the same id is
        // accepted the next time it goes down.
        ignoredFingers_.insert(e.id);
        return true;
      }
      // Lowest finger index not in use.
      int idx = 0;
      while (std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == idx; })) ++idx;
      Touch t;
      // Ended touches still listed count as in use: with 0 and 2 present the new finger gets 1,
      // and no two entries share an index.
      t.fingerId = idx;
      t.rawId = e.id;
      t.position = t.startPosition = e.pos;
      t.phase = TouchPhase::Began;
      t.beganTime = Time::unscaledTime;
      touches_.push_back(t);
      // Only a finger that lands while no other is live presses the simulated button.
      if (simulateMouseWithTouches && live == 0) {
        Apply({InputEventType::MouseMove, 0, 0, e.pos, 0, true});
        changed_.erase({kMouse, 0});
        // The press is written directly, not sent as a MouseDown: that could ask to wait, and on
        // the retry the touch would already be listed and the press lost. Marking button 0 makes a
        // real MouseUp later in this frame's queue wait.
        once(kMouse, 0);
        mouseHeld_ |= 1u;
        mouseDown_ |= 1u;
        mouseFromTouch_ = true;
      }
      return true;
    }
    case InputEventType::FingerMove: {
      if (ignoredFingers_.count(e.id)) return true;
      int i = FingerIndexFor(e.id);
      if (i < 0) return true;
      Touch& t = touches_[size_t(i)];
      t.deltaPosition += e.pos - t.position;
      t.position = e.pos;
      // A touch that began this frame stays Began even if it moves, so its first frame can be
      // seen.
      if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
      if (simulateMouseWithTouches && i == PrimaryTouch()) {
        mouseDelta_ += e.pos - mousePos_;
        mousePos_ = e.pos;
        mouseFromTouch_ = true;
      }
      return true;
    }
    case InputEventType::FingerUp:
    case InputEventType::FingerCancel: {
      if (ignoredFingers_.erase(e.id)) return true;
      int i = FingerIndexFor(e.id);
      if (i < 0) return true;
      // A tap whose down and up arrive together is Began in one frame and Ended in the next.
      if (!once(kFinger, e.id)) return false;
      // Asked before the touch ends: an ended touch is never the primary one.
      bool primary = i == PrimaryTouch();
      // once() also marks button 0 here, so after the release below another press of it waits for
      // the next frame.
      if (simulateMouseWithTouches && primary && Mouse(0) && !once(kMouse, 0) && MouseDown(0)) {
        // Pressed this very frame: the release waits for the next one, the touch as it was.
        changed_.erase({kFinger, e.id});
        return false;
      }
      Touch& t = touches_[size_t(i)];
      t.deltaPosition += e.pos - t.position;
      t.position = e.pos;
      t.phase = e.type == InputEventType::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      if (simulateMouseWithTouches && primary && Mouse(0)) {
        mousePos_ = e.pos;
        mouseHeld_ &= ~1u;
        mouseUp_ |= 1u;
        mouseFromTouch_ = true;
      }
      return true;
    }
    case InputEventType::PadDown:
      if (padHeld_.count(e.code)) return true;
      if (!once(kPad, e.code)) return false;
      padHeld_.insert(e.code);
      padDown_.insert(e.code);
      return true;
    case InputEventType::PadUp:
      if (!padHeld_.count(e.code)) return true;
      if (!once(kPad, e.code)) return false;
      padHeld_.erase(e.code);
      padUp_.insert(e.code);
      return true;
    case InputEventType::PadAxis:
      // Axes have no once-per-frame limit; the last value queued wins. The clamp covers injected
      // values.
      padAxes_[e.code] = std::clamp(e.value, -1.f, 1.f);
      return true;
  }
  return true;
}

// touches_ is in order of arrival, so this is the oldest live finger. When it lifts, the next one
// becomes primary and moves the pointer, but doesn't press the button.
int InputSystem::PrimaryTouch() const {
  for (size_t i = 0; i < touches_.size(); ++i)
    if (touches_[i].phase != TouchPhase::Ended && touches_[i].phase != TouchPhase::Canceled) return int(i);
  return -1;
}

// The order matters: last frame's edges and ended touches go first, then the queue makes new ones,
// then axes see the keys as they now stand.
void InputSystem::BeginFrame() {
  g_instance = this;
  keysDown_.clear();
  keysUp_.clear();
  mouseDown_ = mouseUp_ = 0;
  mouseDelta_ = scroll_ = {};
  padDown_.clear();
  padUp_.clear();
  changed_.clear();
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  while (!queue_.empty()) {
    // Stops at the first event that must wait instead of skipping it, which keeps the order. Down,
    // up, down of one key in a single batch takes three frames.
    if (!Apply(queue_.front())) break;
    queue_.pop_front();
  }
  UpdateAxes(Time::unscaledDeltaTime);
}

// Lets go of everything without producing up edges, and drops events still queued. The pointer
// position, bindings and axis settings stay.
void InputSystem::ResetState() {
  queue_.clear();
  keysHeld_.clear();
  keysDown_.clear();
  keysUp_.clear();
  mouseHeld_ = mouseDown_ = mouseUp_ = 0;
  mouseDelta_ = scroll_ = {};
  touches_.clear();
  ignoredFingers_.clear();
  padHeld_.clear();
  padDown_.clear();
  padUp_.clear();
  padAxes_.clear();
  for (auto& [n, a] : axes_) a.value = 0;
}

float InputSystem::PadAxis(int axis) const {
  auto it = padAxes_.find(axis);
  return it == padAxes_.end() ? 0.f : it->second;
}

// Each direction counts once however many of its keys are held: A with Left gives -1, A with D
// gives 0.
float InputSystem::KeyTarget(const AxisSettings& a) const {
  float t = 0;
  for (auto k : a.negative)
    if (Key(k)) { t -= 1; break; }
  for (auto k : a.positive)
    if (Key(k)) { t += 1; break; }
  return t;
}

void InputSystem::UpdateAxes(float dt) {
  for (auto& [name, st] : axes_) {
    const AxisSettings& a = st.settings;
    float target = KeyTarget(a);
    if (target != 0) {
      // With snap, reversing starts from the centre: at -0.6 with D pressed, the value goes to 0
      // and climbs from there instead of first working off the -0.6.
      if (a.snap && st.value * target < 0) st.value = 0;
      st.value = MoveTowards(st.value, target, a.sensitivity * dt);
    } else {
      st.value = MoveTowards(st.value, 0, a.gravity * dt);
    }
    if (std::fabs(st.value) < a.dead) st.value = 0;
  }
}

// The smoothed key value and the stick compete, and the larger magnitude wins: keys at 0.4 and
// stick at -0.7 give -0.7. A tie keeps the keys, and an unknown name gives 0.
float InputSystem::Axis(const std::string& name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) return 0;
  float v = it->second.value;
  const AxisSettings& a = it->second.settings;
  if (a.padAxis >= 0) {
    float p = PadAxis(a.padAxis) * (a.invertPad ? -1.f : 1.f);
    if (std::fabs(p) < a.padDead) p = 0;
    if (std::fabs(p) > std::fabs(v)) v = p;
  }
  return v;
}

float InputSystem::AxisRaw(const std::string& name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) return 0;
  const AxisSettings& a = it->second.settings;
  float v = KeyTarget(a);
  // Here keys take precedence over the stick, whatever its size; it is read only when they give 0,
  // which includes opposite keys held together.
  if (v == 0 && a.padAxis >= 0) {
    float p = PadAxis(a.padAxis) * (a.invertPad ? -1.f : 1.f);
    if (std::fabs(p) >= a.padDead) v = p;
  }
  return v;
}

bool InputSystem::Button(const std::string& name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  for (auto k : it->second.keys)
    if (Key(k)) return true;
  for (int b : it->second.padButtons)
    if (Pad(b)) return true;
  return false;
}

// Looks at each binding's own edge, so pressing a second binding while the first is held reports
// down again, unlike ButtonUp.
bool InputSystem::ButtonDown(const std::string& name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  for (auto k : it->second.keys)
    if (KeyDown(k)) return true;
  for (int b : it->second.padButtons)
    if (PadDown(b)) return true;
  return false;
}

bool InputSystem::ButtonUp(const std::string& name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  // Up only when no other binding of the button is still held.
  bool up = false;
  for (auto k : it->second.keys) up = up || KeyUp(k);
  for (int b : it->second.padButtons) up = up || PadUp(b);
  // With Return and Space both held for Submit, letting go of Return reports nothing; letting go
  // of Space afterwards does.
  return up && !Button(name);
}

// ---- static reads ----
#define YL_IN(expr, dflt) (g_instance ? (g_instance->expr) : (dflt))
bool Input::GetKey(SDL_Keycode k) { return YL_IN(Key(k), false); }
bool Input::GetKeyDown(SDL_Keycode k) { return YL_IN(KeyDown(k), false); }
bool Input::GetKeyUp(SDL_Keycode k) { return YL_IN(KeyUp(k), false); }
bool Input::anyKey() { return YL_IN(AnyKey(), false); }
bool Input::anyKeyDown() { return YL_IN(AnyKeyDown(), false); }
bool Input::GetMouseButton(int b) { return YL_IN(Mouse(b), false); }
bool Input::GetMouseButtonDown(int b) { return YL_IN(MouseDown(b), false); }
bool Input::GetMouseButtonUp(int b) { return YL_IN(MouseUp(b), false); }
Vec2 Input::mousePosition() { return YL_IN(MousePosition(), Vec2{}); }
Vec2 Input::mouseScrollDelta() { return YL_IN(MouseScroll(), Vec2{}); }
float Input::GetAxis(const std::string& n) { return YL_IN(Axis(n), 0.f); }
float Input::GetAxisRaw(const std::string& n) { return YL_IN(AxisRaw(n), 0.f); }
bool Input::GetButton(const std::string& n) { return YL_IN(Button(n), false); }
bool Input::GetButtonDown(const std::string& n) { return YL_IN(ButtonDown(n), false); }
bool Input::GetButtonUp(const std::string& n) { return YL_IN(ButtonUp(n), false); }
int Input::touchCount() { return g_instance ? int(g_instance->Touches().size()) : 0; }
Touch Input::GetTouch(int i) {
  // `i` is a position in the list, not a fingerId; out of range gives a default Touch.
  if (!g_instance || i < 0 || i >= int(g_instance->Touches().size())) return {};
  return g_instance->Touches()[size_t(i)];
}
const std::vector<Touch>& Input::Touches() {
  // Static so that the returned reference stays valid when there is no system.
  static const std::vector<Touch> none;
  return g_instance ? g_instance->Touches() : none;
}
bool Input::multiTouchEnabled() { return YL_IN(multiTouchEnabled, true); }
void Input::SetMultiTouchEnabled(bool on) {
  // Without a current system the setting is dropped, not remembered for a later one.
  if (g_instance) g_instance->multiTouchEnabled = on;
}
#undef YL_IN

YL_REGISTER_SYSTEM(InputSystem, 20);

}  // namespace yl
