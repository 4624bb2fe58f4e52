#pragma once
// Materials: named float and colour properties the renderer turns into effects.
// Properties the sprite path understands (anything else is kept and readable):
//   "_Alpha" (0..1, multiplies opacity)          "_Color" (tint, multiplies)
//   "_DistortAmount" (wobble of a grid mesh)      "_TwistUvAmount" (radians of twist at the centre)
//   "_TwistUvPosX"/"_TwistUvPosY" (twist centre 0..1, default 0.5) "_TwistUvRadius" (0..1, default 0.75)
//   "_ShineLocation" (0..1 sweep of a bright band; <=0 or >=1 is off) "_ShineWidth" "_ShineGlow"
//   "_OffsetUvX"/"_OffsetUvY" (UV scroll, wrapping)  "_FadeAmount" (0 none .. 1 gone: noise dissolve)
//   "_WaveAmount" (vertical sine wave)           "_Intensity" (brightness, used by lights)
//   "_ClipUvDown" (0..1 of the picture cut away from the bottom) "_RotateUvAmount" (radians)
// "_TwistUvAmount" acts through its sine: none at 0 and at pi (the resting value), strongest at
// pi/2. "_FadeAmount" 0 or less shows everything, 1 hides everything.
// A renderer uses its shared material until `material()` is asked for, which makes a private
// copy (so tweening one glyph leaves the others alone). A MaterialPropertyBlock overrides
// properties per renderer without copying.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

namespace yl {

class SettingsReader;

// A Material is an Object so tweens can name it as their target (Tweens::Kill(material) stops
// the tweens running on it, and they end when it goes).
class Material : public Object {
 public:
  explicit Material(std::string name = "Default") : name_(std::move(name)) {}
  std::shared_ptr<Material> Clone() const;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  void SetFloat(const std::string& prop, float v) { floats_[prop] = v; ++version_; }
  float GetFloat(const std::string& prop, float fallback = 0) const;
  bool HasFloat(const std::string& prop) const { return floats_.count(prop) != 0; }
  void SetColor(const std::string& prop, Color c) { colors_[prop] = c; ++version_; }
  Color GetColor(const std::string& prop, Color fallback = Color::White()) const;
  bool HasColor(const std::string& prop) const { return colors_.count(prop) != 0; }
  bool HasProperty(const std::string& prop) const { return HasFloat(prop) || HasColor(prop); }
  // "_MainTex" and others.
  void SetTexture(const std::string& prop, TexturePtr t) { textures_[prop] = std::move(t); ++version_; }
  TexturePtr GetTexture(const std::string& prop) const;

  BlendMode blend = BlendMode::Alpha;
  const std::map<std::string, float>& Floats() const { return floats_; }
  const std::map<std::string, Color>& Colors() const { return colors_; }
  uint64_t Version() const { return version_; }

  // {"name": "...", "blend": "alpha|additive|multiply", "floats": {...}, "colors": {...}} or a flat
  // object of property -> number | "#rrggbb" | [r,g,b,a]; properties ending in "Tex" take a
  // picture path.
  void ReadJson(const nlohmann::json& j);

 private:
  std::string name_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, TexturePtr> textures_;
  uint64_t version_ = 0;
};
using MaterialPtr = std::shared_ptr<Material>;

// Shared material assets by name: "materials/<name>.json" in the data folder when it exists,
// otherwise a fresh empty material of that name (so scene files can name effect materials freely).
class Materials {
 public:
  static MaterialPtr Get(const std::string& name);
  static MaterialPtr Default();  // the plain sprite material every renderer starts with
  static void Clear();
};

class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& p, float v) { floats[p] = v; }
  void SetColor(const std::string& p, Color c) { colors[p] = c; }
  void SetTexture(const std::string& p, TexturePtr t) { textures[p] = std::move(t); }
  bool empty() const { return floats.empty() && colors.empty() && textures.empty(); }
  void Clear() { floats.clear(); colors.clear(); textures.clear(); }
  std::map<std::string, float> floats;
  std::map<std::string, Color> colors;
  std::map<std::string, TexturePtr> textures;
};

// The effect values resolved from a material and an optional block (block wins).
struct MaterialParams {
  float alpha = 1;
  Color color = Color::White();
  float distort = 0, twist = 0, twistX = 0.5f, twistY = 0.5f, twistRadius = 0.75f;
  float shine = 0, shineWidth = 0.1f, shineGlow = 1;
  float offsetX = 0, offsetY = 0;
  float fade = 0, wave = 0;
  float clipDown = 0, rotateUv = 0;
  float time = 0;  // seconds, for the wobble
  BlendMode blend = BlendMode::Alpha;
  TexturePtr mainTex;   // "_MainTex" override
  Vec2 mainTexScale{1, 1}, mainTexOffset{0, 0};  // "_MainTex_ST" colour = (sx, sy, ox, oy)
  // A twist tweened back to 3.14 (a half turn, the glyphs' resting value) still has sin 0.0016:
  // its largest turn, 0.005 rad, moves no texel of a glyph-sized picture by a third of a pixel,
  // so it is drawn as the plain quad rather than as a grid of triangles.
  bool NeedsGrid() const {
    return distort != 0 || std::fabs(std::sin(twist)) > 2e-3f || fade > 0 || wave != 0 || rotateUv != 0;
  }
  bool HasShine() const { return shine > 0 && shine < 1; }
  static MaterialParams Resolve(const Material* m, const MaterialPropertyBlock* block);
};

}  // namespace yl
