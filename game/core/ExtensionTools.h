#pragma once
// Small shared routines: quadratic Bézier moves and string/number helpers.
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace yl {
class Transform;
}

struct Bezier2Path {
  yl::Vec3 start, control, end;
  // The point at t (clamped to [0, 1]): A + (B - A) t with A = S + (C - S) t, B = C + (E - C) t.
  yl::Vec3 At(float t) const;
};

struct ExtensionTools {
  // Control point C = S + u * d * center_p_percentage + center_p_offset, where d = |E - S| and u
  // the unit direction (zero when S and E coincide).
  static Bezier2Path MakeBezier2(yl::Vec3 start, yl::Vec3 endPos, float center_p_percentage,
                                 yl::Vec3 center_p_offset);

  // Moves along the curve from the current position to endPos over `duration` with the tweening
  // default easing; the tween ends with its object. The anchored-position form of UI elements
  // uses DoBezier2Move with the element's own getter and setter (start z 0).
  static yl::TweenPtr DoBezier2MovePostion(yl::Transform* trans, yl::Vec3 endPos, float duration,
                                           float center_p_percentage, yl::Vec3 center_p_offset);
  static yl::TweenPtr DoBezier2MoveLocalPostion(yl::Transform* trans, yl::Vec3 endPos, float duration,
                                                float center_p_percentage, yl::Vec3 center_p_offset);
  static yl::TweenPtr DoBezier2Move(std::function<yl::Vec3()> get, std::function<void(yl::Vec3)> set,
                                    yl::Vec3 endPos, float duration, float center_p_percentage,
                                    yl::Vec3 center_p_offset, const yl::Object* target);

  static float Abs(float v) { return v < 0 ? -v : v; }
  static int Abs(int v) { return std::abs(v); }
  static bool IsNullOrEmpty(const std::string* s) { return !s || s->empty(); }
  static bool IsNullOrEmpty(const std::string& s) { return s.empty(); }
  // Local paths are requested as plain paths; a "file://" prefix is logged and kept.
  static std::string VerifyWWWLocalUri(const std::string& uri);
};
