#include "engine/core/Registry.h"

#include <array>

#include "engine/core/Log.h"

namespace yl {

namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> m;
  return m;
}
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& name, Factory f) {
  Factories()[name] = std::move(f);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
  auto it = Factories().find(name);
  if (it == Factories().end()) return nullptr;
  auto c = it->second();
  c->typeName_ = name;
  return c;
}

bool ComponentRegistry::Has(const std::string& name) { return Factories().count(name) > 0; }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Factories()) out.push_back(k);
  return out;
}

void Layers::SetName(int index, const std::string& name) {
  if (index >= 0 && index < 32) LayerNames()[size_t(index)] = name;
}
int Layers::NameToLayer(const std::string& name) {
  for (size_t i = 0; i < 32; ++i)
    if (!name.empty() && LayerNames()[i] == name) return int(i);
  return -1;
}
std::string Layers::LayerToName(int index) {
  return index >= 0 && index < 32 ? LayerNames()[size_t(index)] : std::string{};
}
uint32_t Layers::Mask(const std::vector<std::string>& names) {
  uint32_t m = 0;
  for (auto& n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

GameObject* LoadContext::Lookup(const std::string& id) const {
  for (const LoadContext* c = this; c; c = c->outer.get()) {
    auto it = c->ids.find(id);
    if (it != c->ids.end() && it->second->IsAlive()) return it->second;
  }
  return nullptr;
}

SettingsReader SettingsReader::Sub(const char* key) const {
  static const nlohmann::json kNull;
  return SettingsReader(Has(key) ? j_[key] : kNull, ctx_, owner_);
}

template <class T>
static bool ReadNumber(const nlohmann::json& j, const char* key, T& v) {
  if (!j.is_object() || !j.contains(key)) return false;
  const auto& x = j[key];
  if (x.is_number()) { v = x.get<T>(); return true; }
  if (x.is_boolean()) { v = T(x.get<bool>() ? 1 : 0); return true; }
  return false;
}

bool SettingsReader::Read(const char* key, bool& v) const {
  if (!Has(key)) return false;
  const auto& x = j_[key];
  if (x.is_boolean()) { v = x.get<bool>(); return true; }
  if (x.is_number()) { v = x.get<double>() != 0; return true; }
  return false;
}
bool SettingsReader::Read(const char* key, int& v) const { return ReadNumber(j_, key, v); }
bool SettingsReader::Read(const char* key, int64_t& v) const { return ReadNumber(j_, key, v); }
bool SettingsReader::Read(const char* key, uint8_t& v) const {
  int i = 0;
  if (!ReadNumber(j_, key, i)) return false;
  v = uint8_t(std::clamp(i, 0, 255));
  return true;
}
bool SettingsReader::Read(const char* key, uint32_t& v) const {
  int64_t i = 0;
  if (!ReadNumber(j_, key, i)) return false;
  v = uint32_t(i);
  return true;
}
bool SettingsReader::Read(const char* key, float& v) const { return ReadNumber(j_, key, v); }
bool SettingsReader::Read(const char* key, double& v) const { return ReadNumber(j_, key, v); }
bool SettingsReader::Read(const char* key, std::string& v) const {
  if (!Has(key)) return false;
  const auto& x = j_[key];
  if (x.is_string()) { v = x.get<std::string>(); return true; }
  if (x.is_number()) { v = x.dump(); return true; }
  return false;
}

static bool Floats(const nlohmann::json& x, float* out, size_t n, const char* names) {
  if (x.is_array()) {
    if (x.size() < 2 && n > 1) return false;
    for (size_t i = 0; i < n && i < x.size(); ++i) {
      if (!x[i].is_number()) return false;
      out[i] = x[i].get<float>();
    }
    return true;
  }
  if (x.is_object()) {
    for (size_t i = 0; i < n; ++i) {
      std::string k(1, names[i]);
      if (x.contains(k) && x[k].is_number()) out[i] = x[k].get<float>();
    }
    return true;
  }
  if (x.is_number() && n >= 1) {
    out[0] = x.get<float>();
    return true;
  }
  return false;
}

bool SettingsReader::Read(const char* key, Vec2& v) const {
  if (!Has(key)) return false;
  float f[2] = {v.x, v.y};
  if (!Floats(j_[key], f, 2, "xy")) return false;
  v = {f[0], f[1]};
  return true;
}
bool SettingsReader::Read(const char* key, Vec3& v) const {
  if (!Has(key)) return false;
  float f[3] = {v.x, v.y, v.z};
  if (!Floats(j_[key], f, 3, "xyz")) return false;
  v = {f[0], f[1], f[2]};
  return true;
}
bool SettingsReader::Read(const char* key, Color& v) const {
  if (!Has(key)) return false;
  const auto& x = j_[key];
  if (x.is_string()) return Color::FromHex(x.get<std::string>().c_str(), v);
  float f[4] = {v.r, v.g, v.b, v.a};
  if (x.is_array() && x.size() == 3) f[3] = 1;
  if (!Floats(x, f, 4, "rgba")) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}
bool SettingsReader::Read(const char* key, Rect& v) const {
  if (!Has(key)) return false;
  float f[4] = {v.x, v.y, v.w, v.h};
  if (!Floats(j_[key], f, 4, "xywh")) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool SettingsReader::ReadLayer(const char* key, int& layer) const {
  if (!Has(key)) return false;
  const auto& x = j_[key];
  if (x.is_number_integer()) { layer = x.get<int>(); return true; }
  if (x.is_string()) {
    int l = Layers::NameToLayer(x.get<std::string>());
    if (l < 0) {
      LogError("{}: unknown layer \"{}\" ({})", ctx_.source, x.get<std::string>(), owner_);
      return false;
    }
    layer = l;
    return true;
  }
  return false;
}

bool SettingsReader::ReadLayerMask(const char* key, uint32_t& mask) const {
  if (!Has(key)) return false;
  const auto& x = j_[key];
  if (x.is_number()) { mask = uint32_t(x.get<int64_t>()); return true; }
  if (x.is_array()) {
    mask = 0;
    for (auto& n : x) {
      if (n.is_string()) {
        int l = Layers::NameToLayer(n.get<std::string>());
        if (l >= 0) mask |= 1u << l;
        else LogError("{}: unknown layer \"{}\" ({})", ctx_.source, n.get<std::string>(), owner_);
      } else if (n.is_number_integer()) {
        mask |= 1u << (n.get<int>() & 31);
      }
    }
    return true;
  }
  return false;
}

GameObject* SettingsReader::ResolveObject(const nlohmann::json& v) const {
  std::string id;
  if (v.is_string()) id = v.get<std::string>();
  else if (v.is_object() && v.contains("ref") && v["ref"].is_string()) id = v["ref"].get<std::string>();
  else return nullptr;
  std::string rest;
  if (auto slash = id.find('/'); slash != std::string::npos) {
    rest = id.substr(slash + 1);
    id = id.substr(0, slash);
  }
  GameObject* go = ctx_.Lookup(id);
  if (go && !rest.empty()) {
    Transform* t = go->transform()->Find(rest);
    go = t ? t->gameObject() : nullptr;
  }
  return go;
}

void SettingsReader::Missing(const char* key) const {
  LogError("{}: {}: reference \"{}\" does not resolve", ctx_.source, owner_, key);
}

}  // namespace yl
