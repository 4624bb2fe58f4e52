/*
 * Read builds a time-sorted key list and swaps it in only once the whole list has parsed; Evaluate
 * relies on that order to find the segment holding t.
 */
#include "game/ui/HermiteCurve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

float HermiteCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The end checks above leave t strictly inside the range, so the first key later than t exists
  // and has one before it.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Slopes are per unit of time, so dt scales them to the segment.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool HermiteCurve::Read(const nlohmann::json& j) {
  if (!j.is_array()) return false;
  std::vector<CurveKey> out;
  for (auto& k : j) {
    if (!k.is_array() || k.size() < 2) return false;
    for (auto& n : k)
      if (!n.is_number()) return false;
    CurveKey c;
    c.time = k[0].get<float>();
    c.value = k[1].get<float>();
    if (k.size() > 2) c.inTangent = k[2].get<float>();
    if (k.size() > 3) c.outTangent = k[3].get<float>();
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  keys = std::move(out);
  return true;
}

HermiteCurve HermiteCurve::TypingDefault() {
  HermiteCurve c;
  // Substituting gives h00 - 3 * h11 = 1 - s^3; at 0.5 that is 0.5 + 0.375 = 0.875.
  c.keys = {{0, 1, 0, 0}, {1, 0, -3, 0}};
  return c;
}
