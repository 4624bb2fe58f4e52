#pragma once
// A float -> float curve through keys, straight between them and flat beyond the ends; maps the
// music slider to decibels.
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct VolumeCurve {
  std::vector<std::pair<float, float>> keys;  // (x, y), x ascending

  float Evaluate(float x) const;
  // [[x, y], ...] in any order; false (curve unchanged) when the text is not such a list.
  bool Read(const nlohmann::json& j);
};
