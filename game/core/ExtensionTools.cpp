#include "game/core/ExtensionTools.h"

#include <algorithm>

#include "game/core/LLog.h"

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
  yl::Vec3 u = d > 0.00001f ? delta / d : yl::Vec3{};
  return {start, start + u * d * center_p_percentage + center_p_offset, endPos};
}

std::string ExtensionTools::VerifyWWWLocalUri(const std::string& uri) {
  if (uri.rfind("file://", 0) == 0) LLog::LogError("不需要加file://");
  return uri;
}
