/*
 * Works out the light one component gives at a world point, and fills its fields from settings.
 */
#include "engine/render/Light2D.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

YL_REGISTER_COMPONENT(Light2D);

Color Light2D::LightAt(Vec2 world) const {
  Color c = color * intensity;
  c.a = 1;
  if (lightType == LightType::Global) return c;
  if (lightType != LightType::Point) return Color::Black();
  float d = Vec2::Distance(world, transform()->position().xy());
  // An inner radius beyond the outer is cut to it, leaving a hard edge with no fade.
  float ro = pointLightOuterRadius, ri = std::min(pointLightInnerRadius, ro);
  if (d >= ro) return Color::Black();
  if (d <= ri) return c;
  float f = (d - ri) / std::max(ro - ri, 1e-6f);
  // The exponent runs from 1 to 4: radii 1 and 3, distance 2 and falloff 0.5 give 0.5 to the power
  // 2.5, about 0.18.
  float v = std::pow(1 - f, 1 + 3 * Clamp01(falloffIntensity));
  Color out = c * v;
  out.a = 1;
  return out;
}

void Light2D::ReadSettings(SettingsReader& r) {
  std::string t;
  if (r.Read("lightType", t)) lightType = t == "global" ? LightType::Global : t == "sprite" ? LightType::Sprite : LightType::Point;
  r.Read("color", color);
  r.Read("intensity", intensity);
  r.Read("pointLightInnerRadius", pointLightInnerRadius);
  r.Read("pointLightOuterRadius", pointLightOuterRadius);
  r.Read("falloffIntensity", falloffIntensity);
  r.ReadLayerMask("cullingMask", cullingMask);
  ReadSpriteSetting(r, "sprite", sprite);
}

}  // namespace yl
