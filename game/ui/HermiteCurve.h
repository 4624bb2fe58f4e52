#pragma once
// An editor-style curve: keys with a value and in/out slopes, cubic Hermite between keys, flat
// beyond the ends. The typing reveal and the snapping list's item scale are such curves.
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct CurveKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

struct HermiteCurve {
  std::vector<CurveKey> keys;  // time ascending

  float Evaluate(float t) const;
  // [[time, value, inTangent, outTangent], ...] (slopes may be left out: 0); false when the
  // text is not such a list (the curve stays as it was).
  bool Read(const nlohmann::json& j);
  // 1 at 0 falling to 0 at 1 as 1 - t^3.
  static HermiteCurve TypingDefault();
};
