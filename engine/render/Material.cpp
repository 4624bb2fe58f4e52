/*
 * Holds float, colour and texture properties by name, fills them from JSON, and flattens them with
 * per-object overrides into one plain struct. Materials loaded by name are cached and shared, so a
 * change to one shows for every holder; Clone gives a separate copy to edit. Resolve reads the
 * override block first, then the material, then the struct's own defaults.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace yl {

MaterialPtr Material::Clone() const {
  auto m = std::make_shared<Material>(name_);
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->textures_ = textures_;
  m->blend = blend;
  return m;
}

float Material::GetFloat(const std::string& prop, float fallback) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? fallback : it->second;
}

Color Material::GetColor(const std::string& prop, Color fallback) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? fallback : it->second;
}

TexturePtr Material::GetTexture(const std::string& prop) const {
  auto it = textures_.find(prop);
  return it == textures_.end() ? nullptr : it->second;
}

static bool JsonColor(const nlohmann::json& v, Color& c) {
  if (v.is_string()) return Color::FromHex(v.get<std::string>().c_str(), c);
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Checked before any conversion, since get<float>() throws on a non-number; c stays untouched
    // on failure.
    for (auto& x : v)
      if (!x.is_number()) return false;
    c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
    return true;
  }
  return false;
}

static BlendMode ParseBlend(const std::string& s) {
  if (s == "additive" || s == "add") return BlendMode::Additive;
  if (s == "multiply" || s == "mod") return BlendMode::Multiply;
  if (s == "none" || s == "opaque") return BlendMode::None;
  // Unknown words fall back to alpha blending without a log line.
  return BlendMode::Alpha;
}

void Material::ReadJson(const nlohmann::json& j) {
  if (!j.is_object()) return;
  auto readProps = [this](const nlohmann::json& o) {
    for (auto& [k, v] : o.items()) {
      // These keys are handled by the caller; without the skip, the top-level pass would warn
      // about them as unreadable.
      if (k == "name" || k == "blend" || k == "floats" || k == "colors") continue;
      Color c;
      if (v.is_number()) SetFloat(k, v.get<float>());
      else if (v.is_string() && k.ends_with("Tex")) {
        TexturePtr t = Textures::Load(v.get<std::string>());  // a missing picture logs once
        // A failed load keeps whatever texture the property already had.
        if (t) SetTexture(k, t);
      } else if (JsonColor(v, c)) SetColor(k, c);
      else LogWarn("material {}: property {} has an unreadable value", name_, k);
    }
  };
  // The name is read first so that warnings about later properties carry it.
  if (j.contains("name") && j["name"].is_string()) name_ = j["name"].get<std::string>();
  if (j.contains("blend") && j["blend"].is_string()) blend = ParseBlend(j["blend"].get<std::string>());
  if (j.contains("floats") && j["floats"].is_object()) readProps(j["floats"]);
  if (j.contains("colors") && j["colors"].is_object()) readProps(j["colors"]);
  // Top-level properties come last and so win over the same key inside "floats" or "colors".
  readProps(j);
}

namespace {
std::map<std::string, MaterialPtr>& Shared() {
  static std::map<std::string, MaterialPtr> m;
  return m;
}
}  // namespace

MaterialPtr Materials::Get(const std::string& name) {
  if (name.empty() || name == "Default") return Default();
  auto& m = Shared();
  if (auto it = m.find(name); it != m.end()) return it->second;
  auto mat = std::make_shared<Material>(name);
  std::string path = Paths::streamingAssets + "/materials/" + name + ".json";
  if (Files::Exists(path)) {
    if (auto text = Files::ReadText(path)) {
      // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
      auto j = nlohmann::json::parse(*text, nullptr, false);
      if (j.is_discarded()) LogError("material file {} is not valid JSON", path);
      else mat->ReadJson(j);
    }
  }
  // Stored even when the file is absent or invalid, so later calls return this same bare material
  // without trying the disk again until Clear. The key is the requested name, even if the JSON
  // renamed the material.
  m[name] = mat;
  return mat;
}

MaterialPtr Materials::Default() {
  // Kept outside the shared map, so Clear does not replace it.
  static MaterialPtr d = std::make_shared<Material>("Default");
  return d;
}

// Materials still held elsewhere live on, but the next Get builds a new object.
void Materials::Clear() { Shared().clear(); }

// Both pointers may be null. With _Alpha at 0.8 in the material and 0.5 in the block, alpha
// becomes 0.5.
MaterialParams MaterialParams::Resolve(const Material* m, const MaterialPropertyBlock* block) {
  MaterialParams p;
  auto f = [&](const char* name, float& out) {
    if (block) {
      auto it = block->floats.find(name);
      if (it != block->floats.end()) { out = it->second; return; }
    }
    // Passing the current value as fallback keeps the default when the material lacks the
    // property.
    if (m) out = m->GetFloat(name, out);
  };
  auto c = [&](const char* name, Color& out) -> bool {
    if (block) {
      auto it = block->colors.find(name);
      if (it != block->colors.end()) { out = it->second; return true; }
    }
    if (m && m->HasColor(name)) { out = m->GetColor(name); return true; }
    return false;
  };
  f("_Alpha", p.alpha);
  c("_Color", p.color);
  f("_DistortAmount", p.distort);
  f("_TwistUvAmount", p.twist);
  f("_TwistUvPosX", p.twistX);
  f("_TwistUvPosY", p.twistY);
  f("_TwistUvRadius", p.twistRadius);
  f("_ShineLocation", p.shine);
  f("_ShineWidth", p.shineWidth);
  f("_ShineGlow", p.shineGlow);
  f("_OffsetUvX", p.offsetX);
  f("_OffsetUvY", p.offsetY);
  f("_FadeAmount", p.fade);
  f("_WaveAmount", p.wave);
  f("_ClipUvDown", p.clipDown);
  f("_RotateUvAmount", p.rotateUv);
  Color st;
  // Four numbers packed as a colour: [2, 1, 0.5, 0] gives scale (2, 1) and offset (0.5, 0).
  if (c("_MainTex_ST", st)) {
    p.mainTexScale = {st.r, st.g};
    p.mainTexOffset = {st.b, st.a};
  }
  if (m) p.blend = m->blend;
  if (block) {
    auto it = block->textures.find("_MainTex");
    if (it != block->textures.end()) p.mainTex = it->second;
  }
  // A null texture in the block also falls through to the material's.
  if (!p.mainTex && m) p.mainTex = m->GetTexture("_MainTex");
  return p;
}

}  // namespace yl
