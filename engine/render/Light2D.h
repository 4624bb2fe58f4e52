#pragma once
// 2D lights. When a scene holds at least one enabled light, the world is multiplied by a light
// map: the global light's colour x intensity everywhere (black when there is no global light),
// plus each point light's colour x intensity fading from its inner radius to its outer radius,
// plus sprite lights (a picture added in light). The UI is drawn after and is never lit.
#include "engine/render/Renderer.h"

namespace yl {

enum class LightType { Global, Point, Sprite };

class Light2D : public Component {
 public:
  LightType lightType = LightType::Point;
  Color color = Color::White();
  float intensity = 1;
  float pointLightInnerRadius = 0;
  float pointLightOuterRadius = 1;
  float falloffIntensity = 0.5f;  // 0 linear .. 1 sharp
  Sprite sprite;                  // for sprite lights, sized like a sprite renderer
  uint32_t cullingMask = 0xffffffffu;

  void ReadSettings(SettingsReader& r) override;
  // Light contributed at a world point (tests and the software light map use the same rule).
  Color LightAt(Vec2 world) const;
};

}  // namespace yl
