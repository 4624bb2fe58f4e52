#pragma once
// Moves its object along x by a named input axis ("Horizontal": A/D, the arrows, the left stick)
// and turns a sprite or puppet to face the way it goes.
//
// Scene settings of "AxisMover": "axis" (default "Horizontal"), "speed" (units per second at full
// axis, default 3), "minX" / "maxX" (optional limits of the world x), "facesRight" (the artwork
// looks right when not mirrored, default true), "flipTarget" (object whose SpriteRenderer or
// SkeletonAnimation turns; default this object or the first one below it), "unscaledTime".
// Driver fields: "axisValue" (the axis this frame), "facing" ("right" or "left").
#include <limits>
#include <string>

#include "engine/core/Object.h"

namespace yl {

class AxisMover : public Component {
 public:
  std::string axis = "Horizontal";
  float speed = 3;
  float minX = -std::numeric_limits<float>::infinity();
  float maxX = std::numeric_limits<float>::infinity();
  bool facesRight = true;
  bool unscaledTime = false;
  Ref<GameObject> flipTarget;

  // Moves by `value` (-1..1) over dt seconds; Update feeds it the axis and the frame time.
  void Step(float value, float dt);
  bool FacingRight() const { return facingRight_; }
  float LastAxis() const { return lastAxis_; }

  void Start() override;
  void Update() override;
  void DeclareFields(Fields& f) override;
  void ReadSettings(SettingsReader& r) override;  // keeps minX <= maxX

 private:
  void Face(bool right);
  bool facingRight_ = true;
  float lastAxis_ = 0;
};

}  // namespace yl
