#pragma once
// A free camera rig for looking around a scene while building it: moves with the keyboard axes,
// zooms its child (the camera) with the wheel or a pinch, and orbits with the right mouse button
// or one finger, each within its limits. No game script refers to it.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

class CameraController : public yl::Component {
 public:
  struct MinMax {
    float min = 0, max = 0;
  };
  // What one frame of input says, gathered from the input layer (or given by a test).
  struct FrameInput {
    float horizontal = 0, vertical = 0;  // the keyboard axes, -1..1
    float scrollWheel = 0;               // wheel steps of 0.1
    bool rightMouse = false;
    float mouseX = 0, mouseY = 0;  // mouse movement, y upwards, 0.1 per pixel
    std::vector<yl::Touch> touches;
    bool pointerOverUI = false;
  };

  bool useTouch = true, useMouse = true, ignoreUI = false;
  bool canMove = true, canStretch = true, canRotate = true;
  float moveSpeed = 5, stretchSpeed = 1, rotateSpeed = 3;
  bool ignoreClampDis = false;
  MinMax clampDis{2, 20};
  bool ignoreRotateX = true;
  MinMax clampRotateX{-180, 180};
  bool ignoreRotateY = false;
  MinMax clampRotateY{-80, 80};
  yl::Vec3 baseRotate;
  yl::Ref<yl::Transform> childTrans;
  yl::Vec3 baseChildPos;
  float rotateOffX = 0, rotateOffY = 0, stretchOffZ = 0;
  yl::Vec2 oldPos1, oldPos2;
  float touchOffX = 0, touchOffY = 0;

  // The limits of the offsets (the child's distance behind the rig within clampDis; the turn
  // within clampRotateX/Y around the rig's starting angles).
  static float ClampStretch(float off, float baseZ, MinMax dis);
  static float ClampTurn(float off, float baseAngle, MinMax range);
  // The rig's rotation after one frame of turning towards `target` (Euler degrees).
  static yl::Vec3 TurnTowards(yl::Vec3 current, yl::Vec3 target, float t);

  void Start() override;
  void LateUpdate() override;
  // One frame of the rig: move, zoom, orbit, in this order.
  void Tick(const FrameInput& in, float dt);
  FrameInput ReadInput() const;
  void ReadSettings(yl::SettingsReader& r) override;

 private:
  void Move(const FrameInput& in, float dt);
  void Stretch(const FrameInput& in, float dt);
  void Rotate(const FrameInput& in, float dt);
};
