/*
 * Builds quadratic curves and drives positions along them with tweens. The world and local moves
 * just supply a getter and setter to the shared routine, which fixes the curve at the call and
 * then tweens a parameter from 0 to 1 that the curve turns into a point.
 */
#include "game/core/ExtensionTools.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "game/core/LLog.h"

// With 0, 10 and 10 on one axis and t = 0.5, a is 5, b is 10 and the result 7.5.
yl::Vec3 Bezier2Path::At(float t) const {
  t = std::clamp(t, 0.f, 1.f);
  yl::Vec3 a = start + (control - start) * t;
  yl::Vec3 b = control + (end - control) * t;
  return a + (b - a) * t;
}

Bezier2Path ExtensionTools::MakeBezier2(yl::Vec3 start, yl::Vec3 endPos, float center_p_percentage,
                                        yl::Vec3 center_p_offset) {
  yl::Vec3 delta = endPos - start;
  float d = delta.Length();
  // Guards the division when the ends nearly coincide; the control point is then start plus the
  // offset.
  yl::Vec3 u = d > 0.00001f ? delta / d : yl::Vec3{};
  return {start, start + u * d * center_p_percentage + center_p_offset, endPos};
}

std::string ExtensionTools::VerifyWWWLocalUri(const std::string& uri) {
  // Searching backwards from index 0 can match only at the very start, so this is a prefix test.
  if (uri.rfind("file://", 0) == 0) LLog::LogError("不需要加file://");
  return uri;
}

yl::TweenPtr ExtensionTools::DoBezier2Move(std::function<yl::Vec3()> get, std::function<void(yl::Vec3)> set,
                                           yl::Vec3 endPos, float duration, float center_p_percentage,
                                           yl::Vec3 center_p_offset, const yl::Object* target) {
  // The start is read here, once; moving the object afterwards does not bend the path.
  Bezier2Path path = MakeBezier2(get(), endPos, center_p_percentage, center_p_offset);
  auto tween = yl::Tweens::Float(0.f, 1.f, duration, [path, set = std::move(set)](float t) { set(path.At(t)); });
  if (target) tween->SetTarget(target);
  return tween;
}

yl::TweenPtr ExtensionTools::DoBezier2MovePostion(yl::Transform* trans, yl::Vec3 endPos, float duration,
                                                  float center_p_percentage, yl::Vec3 center_p_offset) {
  return DoBezier2Move([trans] { return trans->position(); }, [trans](yl::Vec3 p) { trans->SetPosition(p); },
                       endPos, duration, center_p_percentage, center_p_offset, trans);
}

yl::TweenPtr ExtensionTools::DoBezier2MoveLocalPostion(yl::Transform* trans, yl::Vec3 endPos, float duration,
                                                       float center_p_percentage, yl::Vec3 center_p_offset) {
  return DoBezier2Move([trans] { return trans->localPosition(); },
                       [trans](yl::Vec3 p) { trans->SetLocalPosition(p); }, endPos, duration,
                       center_p_percentage, center_p_offset, trans);
}
