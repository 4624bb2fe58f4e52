#pragma once
// Orthographic world camera. orthographicSize is half the view height in world units; the view
// is centred on the camera's position. Screen points are render-output pixels with the origin at
// the top-left and y down (the same space as the DrawList and SDL's renderer); world y is up.
#include "engine/core/Object.h"

namespace yl {

enum class CameraClear { SolidColor, Nothing };

class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  float depth = -1;               // cameras draw in rising depth; the lowest clears the screen
  uint32_t cullingMask = 0xffffffffu;
  CameraClear clearFlags = CameraClear::SolidColor;

  // The main world camera: the enabled camera tagged "MainCamera", else the first enabled one.
  static Camera* main();
  static std::vector<Camera*> AllEnabled();  // by depth

  // Uses the render system's output size; SetScreenSize overrides it (tests, off-screen).
  Vec2 ScreenSize() const;
  void SetScreenSize(Vec2 s) { screenOverride_ = s; }
  float PixelsPerUnit() const;  // screen pixels per world unit
  Vec2 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec2 screen, float z = 0) const;
  // 0..1 viewport (0,0 bottom-left) as the engines we know do it.
  Vec2 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec2 viewport, float z = 0) const;
  // World units -> screen pixels as one affine map (y flips).
  Affine WorldToScreenMatrix() const;
  // The visible world rectangle.
  Rect WorldView() const;
  float aspect() const;

  void ReadSettings(SettingsReader& r) override;

 private:
  Vec2 screenOverride_{0, 0};
};

}  // namespace yl
