/*
 * Sets a uniform scale from the object's height on each update while both switches are on. The
 * slope is worked out when settings are read and again at Start; Apply only reuses it, so code
 * that changes either range later must recompute scalerate.
 */
#include "game/chapters/kit/AI_Scale.h"

#include <cmath>

#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(AI_Scale);

float AI_Scale::Rate(MinMax pos, MinMax scale) {
  float span = pos.max - pos.min;
  return std::fabs(span) < 1e-6f ? 0.f : (scale.max - scale.min) / span;
}

float AI_Scale::ScaleAt(float y, MinMax pos, MinMax scale, float rate) {
  // The clamps come before the slope, so a flat range with rate 0 still gives scale.min at or
  // above pos.max and scale.max below it.
  if (y >= pos.max) return scale.min;
  if (y <= pos.min) return scale.max;
  // Heights 0 to 1 and scales 0.5 to 1 give rate 0.5; y = 0.25 then yields 1 - 0.25 * 0.5 = 0.875.
  return scale.max - (y - pos.min) * rate;
}

void AI_Scale::Apply() {
  float s = ScaleAt(transform()->position().y, minMaxPos, minMaxScale, scalerate);
  transform()->SetLocalScale({s, s, s});
}

void AI_Scale::Start() { scalerate = Rate(minMaxPos, minMaxScale); }

void AI_Scale::Update() {
  if (isUpdateScale && IsPlayUpdate) Apply();
}

void AI_Scale::ReadSettings(yl::SettingsReader& r) {
  r.Read("isUpdateScale", isUpdateScale);
  r.Read("IsPlayUpdate", IsPlayUpdate);
  auto pair = [&](const char* key, MinMax& m) {
    if (r.Json().contains(key)) {
      yl::SettingsReader s = r.Sub(key);
      s.Read("min", m.min);
      s.Read("max", m.max);
    }
  };
  pair("minMaxPos", minMaxPos);
  pair("minMaxScale", minMaxScale);
  scalerate = Rate(minMaxPos, minMaxScale);
}

bool AI_Scale::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "StopScale") isUpdateScale = false;
  else if (action == "StartScale") isUpdateScale = true;
  else return false;
  return true;
}

bool AI_Scale::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isUpdateScale") out = isUpdateScale ? "true" : "false";
  else if (name == "scale") out = std::to_string(transform()->localScale().x);
  else return false;
  return true;
}
