#pragma once
// Component types register by name so scene files can create them; each reads its own fields
// through a SettingsReader, which also resolves references to other objects of the same file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace yl {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static bool Register(const std::string& name, Factory f);
  template <class T> static bool Register(const std::string& name) {
    return Register(name, [] { return std::unique_ptr<Component>(new T()); });
  }
  // Null for an unknown name (callers log it with their context).
  static std::unique_ptr<Component> Create(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
};

#define YL_CONCAT_INNER(a, b) a##b
#define YL_CONCAT(a, b) YL_CONCAT_INNER(a, b)
// Put once in the component's .cpp file.
#define YL_REGISTER_COMPONENT(T) \
  static const bool YL_CONCAT(yl_registered_, __LINE__) = ::yl::ComponentRegistry::Register<T>(#T)

// Layer names are project settings; scene files may name layers or give their numbers.
class Layers {
 public:
  static void SetName(int index, const std::string& name);
  static int NameToLayer(const std::string& name);  // -1 if unknown
  static std::string LayerToName(int index);
  static uint32_t Mask(const std::vector<std::string>& names);
};

// Ids seen while building one file, so references can be resolved after every object exists.
struct LoadContext {
  std::map<std::string, GameObject*> ids;
  std::shared_ptr<LoadContext> outer;  // the file a template instance was built from
  std::string source;                  // file name, for error lines
  GameObject* Lookup(const std::string& id) const;
};

class SettingsReader {
 public:
  SettingsReader(const nlohmann::json& j, const LoadContext& ctx, std::string owner = {})
      : j_(j), ctx_(ctx), owner_(std::move(owner)) {}

  const nlohmann::json& Json() const { return j_; }
  bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
  SettingsReader Sub(const char* key) const;

  bool Read(const char* key, bool& v) const;
  bool Read(const char* key, int& v) const;
  bool Read(const char* key, int64_t& v) const;
  bool Read(const char* key, uint8_t& v) const;
  bool Read(const char* key, uint32_t& v) const;
  bool Read(const char* key, float& v) const;
  bool Read(const char* key, double& v) const;
  bool Read(const char* key, std::string& v) const;
  bool Read(const char* key, Vec2& v) const;
  bool Read(const char* key, Vec3& v) const;
  bool Read(const char* key, Color& v) const;
  bool Read(const char* key, Rect& v) const;
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  bool Read(const char* key, E& v) const {
    int i = 0;
    if (!Read(key, i)) return false;
    v = static_cast<E>(i);
    return true;
  }
  template <class T> bool Read(const char* key, std::vector<T>& out) const {
    if (!Has(key) || !j_[key].is_array()) return false;
    out.clear();
    for (size_t i = 0; i < j_[key].size(); ++i) {
      nlohmann::json wrap = {{"v", j_[key][i]}};
      SettingsReader r(wrap, ctx_, owner_);
      T item{};
      if (r.Read("v", item)) out.push_back(item);
    }
    return true;
  }
  // A layer given by name or number.
  bool ReadLayer(const char* key, int& layer) const;
  bool ReadLayerMask(const char* key, uint32_t& mask) const;

  // References: "id", "id/Child/Path", or {"ref": "id"}; T is GameObject, Transform or a component.
  GameObject* ResolveObject(const nlohmann::json& v) const;
  template <class T> bool ReadRef(const char* key, Ref<T>& out) const {
    if (!Has(key) || j_[key].is_null()) return false;
    out = Resolve<T>(j_[key]);
    if (!out) Missing(key);
    return bool(out);
  }
  template <class T> bool ReadRefs(const char* key, std::vector<Ref<T>>& out) const {
    if (!Has(key) || !j_[key].is_array()) return false;
    out.clear();
    for (auto& v : j_[key]) {
      Ref<T> r = Resolve<T>(v);
      if (!r) Missing(key);
      out.push_back(r);
    }
    return true;
  }
  template <class T> Ref<T> Resolve(const nlohmann::json& v) const {
    GameObject* go = ResolveObject(v);
    if (!go) return {};
    if constexpr (std::is_same_v<T, GameObject>) return Ref<T>(go);
    else if constexpr (std::is_same_v<T, Transform>) return Ref<T>(go->transform());
    else return Ref<T>(go->GetComponent<T>());
  }
  const LoadContext& Context() const { return ctx_; }

 private:
  void Missing(const char* key) const;
  const nlohmann::json& j_;
  const LoadContext& ctx_;
  std::string owner_;
};

}  // namespace yl
