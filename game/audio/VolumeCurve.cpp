/*
 * Evaluates a piecewise linear curve and loads its keys from JSON. Read sorts the keys, an order
 * Evaluate's binary search depends on.
 */
#include "game/audio/VolumeCurve.h"

#include <algorithm>
#include <nlohmann/json.hpp>

float VolumeCurve::Evaluate(float x) const {
  // Without keys the input passes through unchanged.
  if (keys.empty()) return x;
  if (x <= keys.front().first) return keys.front().second;
  if (x >= keys.back().first) return keys.back().second;
  auto hi = std::upper_bound(keys.begin(), keys.end(), x,
                             [](float v, const std::pair<float, float>& k) { return v < k.first; });
  // The end checks above guarantee a key on both sides of x.
  auto lo = hi - 1;
  float span = hi->first - lo->first;
  if (span <= 0) return hi->second;
  // With keys (0, -80) and (1, 0), x = 0.25 gives t = 0.25 and a result of -60.
  float t = (x - lo->first) / span;
  return lo->second + (hi->second - lo->second) * t;
}

bool VolumeCurve::Read(const nlohmann::json& j) {
  if (!j.is_array()) return false;
  std::vector<std::pair<float, float>> out;
  for (auto& k : j) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) return false;
    out.emplace_back(k[0].get<float>(), k[1].get<float>());
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
  keys = std::move(out);
  return true;
}
