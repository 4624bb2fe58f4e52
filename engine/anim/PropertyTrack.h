#pragma once
// Keyframed properties of scene objects, shared by the Animator's clips and the timeline's
// property tracks. A track names an object (a path below the owner, or a timeline binding), a
// property and its keys:
//   {"path": "Hand", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
//                                                     {"time": 0.5, "value": [0, -0.3, 0], "curve": "stepped"}]}
// Properties: "position" (local, 2 or 3 numbers), "rotation" (local z in degrees), "scale"
// (one number or 2-3), "alpha", "color", "active" and "flipX" (true/false), "sprite" (picture path).
// Numbers and colours interpolate (linear, stepped or a bezier [cx1, cy1, cx2, cy2]); flags and
// pictures switch at their keys.
// "alpha", "color", "flipX" and "sprite" reach a SpriteRenderer or a SkeletonAnimation on the object;
// other modules (the UI's images, for one) add their own with PropertyBindings::Register.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Object.h"

namespace yl {

struct AnimValue {
  enum Kind : uint8_t { Number, Vector, Flag, Text } kind = Number;
  float v[4] = {0, 0, 0, 0};
  int n = 1;  // components in v
  bool flag = false;
  std::string text;
  float f() const { return v[0]; }
  Vec3 vec3(float z = 0) const { return {v[0], n > 1 ? v[1] : v[0], n > 2 ? v[2] : z}; }
  Color color() const { return {v[0], v[1], v[2], n > 3 ? v[3] : 1.f}; }
};

class PropertyBindings {
 public:
  // A setter answers true when it handled the property on that object.
  using Setter = std::function<bool(GameObject*, const std::string& property, const AnimValue&)>;
  static void Register(Setter s);
  // Built-in transform and activation properties first, then the registered setters.
  static bool Set(GameObject* go, const std::string& property, const AnimValue& v);
};

struct PropertyKey {
  float time = 0;
  AnimValue value;
  Curve curve;
};

class PropertyTrack {
 public:
  std::string path;      // below the owner ("" = the owner itself), or a binding name
  std::string property;
  std::vector<PropertyKey> keys;

  // Reads one track; false with `error` set on bad input.
  bool Read(const nlohmann::json& j, const std::string& where, std::string* error);
  float EndTime() const { return keys.empty() ? 0 : keys.back().time; }
  // The value at `time` (holds the first key before it and the last after it).
  AnimValue Sample(float time) const;
  void Apply(GameObject* go, float time) const;
};

// Reads a value, a colour ("#rrggbb(aa)") or a curve the way puppet files do.
bool ReadAnimValue(const nlohmann::json& v, const std::string& property, AnimValue& out, std::string* error);
bool ReadCurveJson(const nlohmann::json& key, Curve& out, std::string* error);

}  // namespace yl
