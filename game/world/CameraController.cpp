/*
 * Steers a camera rig from one frame of input at a time. LateUpdate gathers the input with
 * ReadInput and passes it to Tick, which moves the rig, zooms its child along local z and turns
 * the rig. Movement acts on the position directly, but zoom and turn add to stored offsets, which
 * can be clamped relative to the pose recorded in Start; the pose then eases towards base plus
 * offset.
 */
#include "game/world/CameraController.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(CameraController);

namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;

struct Quat {
  float w = 1, x = 0, y = 0, z = 0;
};
// The product applies b first and then a, so the arguments cannot be swapped.
Quat Mul(Quat a, Quat b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
// The axis must have unit length. The half angle is used because RotateVec multiplies by the
// quaternion on both sides.
Quat Axis(float deg, float ax, float ay, float az) {
  float h = deg * kDeg * 0.5f, s = std::sin(h);
  return {std::cos(h), ax * s, ay * s, az * s};
}
// Euler angles applied z, then x, then y (pitch x, yaw y, roll z).
Quat FromEuler(yl::Vec3 e) { return Mul(Mul(Axis(e.y, 0, 1, 0), Axis(e.x, 1, 0, 0)), Axis(e.z, 0, 0, 1)); }
yl::Vec3 ToEuler(Quat q) {
  float sx = 2 * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y = std::atan2(2 * (q.w * q.y + q.x * q.z), 1 - 2 * (q.x * q.x + q.y * q.y));
  float z = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.x * q.x + q.z * q.z));
  return {x / kDeg, y / kDeg, z / kDeg};
}
Quat Slerp(Quat a, Quat b, float t) {
  float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // A quaternion and its negative are the same rotation; changing the sign makes the blend take
  // the shorter way round.
  if (d < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    d = -d;
  }
  float ka, kb;
  // For nearly equal rotations sin(th) approaches 0 and the division below breaks down, so linear
  // weights are used and the normalisation restores unit length.
  if (d > 0.9995f) {
    ka = 1 - t;
    kb = t;
  } else {
    float th = std::acos(d), s = std::sin(th);
    ka = std::sin((1 - t) * th) / s;
    kb = std::sin(t * th) / s;
  }
  Quat r{a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
  float n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  return {r.w / n, r.x / n, r.y / n, r.z / n};
}
// Multiplies by the conjugate in place of the inverse, which holds for unit quaternions only.
yl::Vec3 RotateVec(Quat q, yl::Vec3 v) {
  Quat p = Mul(Mul(q, {0, v.x, v.y, v.z}), {q.w, -q.x, -q.y, -q.z});
  return {p.x, p.y, p.z};
}
yl::Vec3 Cross(yl::Vec3 a, yl::Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
bool Begun(const yl::Touch& t) { return t.phase == yl::TouchPhase::Began; }
bool Moved(const yl::Touch& t) { return t.phase == yl::TouchPhase::Moved; }
}  // namespace

// Keeps baseZ + off between -max and -min, since the child sits at negative z. With baseZ -10 and
// limits 2 to 20, off may run from -10 to 8.
float CameraController::ClampStretch(float off, float baseZ, MinMax dis) {
  return std::clamp(off, -dis.max - baseZ, -dis.min - baseZ);
}

// Limits the resulting angle, not the offset itself: with a base of 30 and a range of -80 to 80,
// off may run from -110 to 50.
float CameraController::ClampTurn(float off, float baseAngle, MinMax range) {
  return std::clamp(off, range.min - baseAngle, range.max - baseAngle);
}

// Blending rotations instead of angles makes a turn from 350 to 10 degrees cover 20 degrees, not
// 340.
yl::Vec3 CameraController::TurnTowards(yl::Vec3 current, yl::Vec3 target, float t) {
  return ToEuler(Slerp(FromEuler(current), FromEuler(target), yl::Clamp01(t)));
}

void CameraController::Start() {
  yl::Transform* t = transform();
  if (t->childCount() == 0) {
    LLog::LogError("没有子对象");
  } else if (!childTrans) {
    childTrans = yl::Ref<yl::Transform>(t->children().front());
  }
  if (useTouch && SDL_GetNumTouchDevices() <= 0) LLog::Log("<color=yellow>不支持触摸</color>");
  // The pose at this moment is the zero point of the offsets, so the child has to be chosen first.
  if (childTrans) baseChildPos = childTrans->localPosition();
  baseRotate = t->localEulerAngles();
}

CameraController::FrameInput CameraController::ReadInput() const {
  FrameInput in;
  in.horizontal = yl::Input::GetAxis("Horizontal");
  in.vertical = yl::Input::GetAxis("Vertical");
  if (auto* sys = yl::InputSystem::Instance()) {
    in.scrollWheel = sys->MouseScroll().y * 0.1f;
    in.rightMouse = sys->Mouse(1);
    in.mouseX = sys->MouseDelta().x * 0.1f;
    in.mouseY = -sys->MouseDelta().y * 0.1f;
    in.touches = sys->Touches();
  }
  if (!ignoreUI)
    if (auto* es = yl::EventSystem::current()) {
      int uiLayer = yl::Layers::NameToLayer("UI");
      for (auto& hit : es->RaycastAt(yl::Input::mousePosition()))
        if (hit.isUI && hit.gameObject && hit.gameObject->layer() == uiLayer) in.pointerOverUI = true;
    }
  return in;
}

void CameraController::LateUpdate() { Tick(ReadInput(), yl::Time::deltaTime); }

void CameraController::Tick(const FrameInput& in, float dt) {
  if (canMove) Move(in, dt);
  if (canStretch) Stretch(in, dt);
  if (canRotate) Rotate(in, dt);
}

void CameraController::Move(const FrameInput& in, float dt) {
  yl::Transform* t = transform();
  Quat q = FromEuler(t->eulerAngles());
  yl::Vec3 right = RotateVec(q, {1, 0, 0});
  // The cross product with world up has no y part, so a rig that looks down still moves forward on
  // the level. A right of (1, 0, 0) gives (0, 0, 1).
  yl::Vec3 forward = Cross(right, {0, 1, 0}).Normalized();
  t->SetPosition(t->position() + right * (in.horizontal * moveSpeed * dt) + forward * (in.vertical * moveSpeed * dt));
}

void CameraController::Stretch(const FrameInput& in, float dt) {
  if (useMouse) stretchOffZ += in.scrollWheel * stretchSpeed;
  if (useTouch && in.touches.size() == 2) {
    const yl::Touch &a = in.touches[0], &b = in.touches[1];
    // The first frame of a pinch only records the fingers; measured against an earlier pinch, the
    // zoom would jump.
    if (Begun(a) || Begun(b)) {
      oldPos1 = a.position;
      oldPos2 = b.position;
    } else if (Moved(a) || Moved(b)) {
      float now = (a.position - b.position).Length(), before = (oldPos1 - oldPos2).Length();
      // Spreading the fingers raises the offset and brings the child closer. A change below 2 in
      // one frame does not count and is not carried over.
      if (std::fabs(now - before) >= 2) stretchOffZ += (now - before) * stretchSpeed * dt;
      oldPos1 = a.position;
      oldPos2 = b.position;
    }
  }
  // With the stored offset itself clamped, input beyond the limit does not pile up, and scrolling
  // back takes effect at once.
  if (!ignoreClampDis) stretchOffZ = ClampStretch(stretchOffZ, baseChildPos.z, clampDis);
  if (yl::Transform* c = childTrans.Get()) {
    yl::Vec3 p = c->localPosition();
    // Covers the share dt * 5 of the remaining way, a tenth at dt = 0.02. The clamp keeps a long
    // frame from overshooting.
    p.z += (baseChildPos.z + stretchOffZ - p.z) * yl::Clamp01(dt * 5);
    c->SetLocalPosition(p);
  }
}

void CameraController::Rotate(const FrameInput& in, float dt) {
  // Returning here skips the easing as well, so a turn under way pauses while the pointer is over
  // the UI.
  if (!ignoreUI && in.pointerOverUI) return;
  if (useMouse && in.rightMouse) {
    rotateOffX += in.mouseX * rotateSpeed;
    rotateOffY -= in.mouseY * rotateSpeed;
  } else if (useTouch && in.touches.size() == 1) {
    touchOffX = in.touches[0].deltaPosition.x;
    touchOffY = -in.touches[0].deltaPosition.y;  // screen pixels grow downwards
    rotateOffX += touchOffX * rotateSpeed * dt;
    rotateOffY -= touchOffY * rotateSpeed * dt;
  }
  // The X offset follows sideways drags and turns about the y axis, so it is limited against
  // baseRotate.y, and the Y offset against baseRotate.x.
  if (!ignoreRotateX) rotateOffX = ClampTurn(rotateOffX, baseRotate.y, clampRotateX);
  if (!ignoreRotateY) rotateOffY = ClampTurn(rotateOffY, baseRotate.x, clampRotateY);
  yl::Vec3 target{baseRotate.x + rotateOffY, baseRotate.y + rotateOffX, baseRotate.z};
  transform()->SetLocalEulerAngles(TurnTowards(transform()->localEulerAngles(), target, dt * 3));
}

void CameraController::ReadSettings(yl::SettingsReader& r) {
  // Writes the limits only when Read returns true; otherwise the defaults stay.
  auto pair = [&](const char* key, MinMax& out) {
    yl::Vec2 v;
    if (r.Read(key, v)) out = {v.x, v.y};
  };
  r.Read("useTouch", useTouch);
  r.Read("useMouse", useMouse);
  r.Read("ignoreUI", ignoreUI);
  r.Read("canMove", canMove);
  r.Read("canStretch", canStretch);
  r.Read("canRotate", canRotate);
  r.Read("moveSpeed", moveSpeed);
  r.Read("stretchSpeed", stretchSpeed);
  r.Read("rotateSpeed", rotateSpeed);
  r.Read("ignoreClampDis", ignoreClampDis);
  pair("clampDis", clampDis);
  r.Read("ignoreRotateX", ignoreRotateX);
  pair("clampRotateX", clampRotateX);
  r.Read("ignoreRotateY", ignoreRotateY);
  pair("clampRotateY", clampRotateY);
  r.ReadRef("childTrans", childTrans);
}
