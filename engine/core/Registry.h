#pragma once
// Component types register by name so scene files can create them; each reads its own fields
// through a SettingsReader, which also resolves references to other objects of the same file.
#include <cstdint>
#include <string_view>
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

// What reading one component's settings touched: values taken whole, objects and lists read key by
// key, values of the wrong kind and the keys asked for but absent, so the loader can name each key
// nobody read (and suggest the one that was asked for).
struct ReadRecord {
  const nlohmann::json* root = nullptr;
  std::string object, component;  // for error lines
  std::vector<const nlohmann::json*> taken, entered;
  std::vector<std::pair<const nlohmann::json*, const char*>> mistyped;  // value, the kind wanted
  std::string asked;  // absent keys, each followed by '\0'
  int errors = 0;
};

// Errors of one load: LoadFile/LoadText return false when any was reported.
struct LoadReport {
  int errors = 0;
};

// Ids seen while building one file, so references can be resolved after every object exists.
struct LoadContext {
  std::map<std::string, GameObject*> ids;
  std::shared_ptr<LoadContext> outer;  // the file a template instance was built from
  std::string source;                  // file name, for error lines
  std::shared_ptr<LoadReport> report;  // the load in progress (null: errors are only logged)
  mutable ReadRecord* reading = nullptr;  // the component whose settings are being read
  GameObject* Lookup(const std::string& id) const;
  // The one way a load reports a content error: logs `<source>: object "<object>": <what>` at
  // error level and counts it against the load.
  void Error(const std::string& object, const std::string& what) const;
};

class SettingsReader {
 public:
  // A reader made while a component's settings are read (with that load's context) tracks what it
  // reads into the component's record, so nested and list-item readers count too.
  SettingsReader(const nlohmann::json& j, const LoadContext& ctx, std::string owner = {})
      : j_(j), ctx_(ctx), owner_(std::move(owner)) {
    if (ctx_.reading) ctx_.reading->entered.push_back(&j_);
  }

  // The raw node, untracked: a key read only through it counts as unread. Use Raw(key) to take a
  // value whole, Sub/Items to read inside it.
  const nlohmann::json& Json() const { return j_; }
  bool Has(const char* key) const { return j_.is_object() && j_.contains(key); }
  // The value of `key` taken whole (the caller checks its contents); null when absent.
  const nlohmann::json& Raw(const char* key) const;
  SettingsReader Sub(const char* key) const;
  // One reader per item of the list `key` (none when absent or not a list).
  std::vector<SettingsReader> Items(const char* key) const;
  // A content error about `key` of this component, counted against the load.
  void Error(const char* key, const std::string& what) const;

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
    const nlohmann::json* x = Find(key);
    if (!x) return false;
    if (!x->is_array()) return Wrong(*x, "a list");
    Took(*x);
    out.clear();
    static const LoadContext plain;  // items are copies, taken with the list
    for (size_t i = 0; i < x->size(); ++i) {
      nlohmann::json wrap = {{"v", (*x)[i]}};
      SettingsReader r(wrap, plain, owner_);
      T item{};
      if (r.Read("v", item)) out.push_back(item);
      else Error(key, "item " + std::to_string(i) + " does not read");
    }
    return true;
  }
  // A layer given by name or number.
  bool ReadLayer(const char* key, int& layer) const;
  bool ReadLayerMask(const char* key, uint32_t& mask) const;

  // References: "id", "id/Child/Path", or {"ref": "id"}; T is GameObject, Transform or a component.
  GameObject* ResolveObject(const nlohmann::json& v) const;
  template <class T> bool ReadRef(const char* key, Ref<T>& out) const {
    const nlohmann::json* x = Find(key);
    if (!x) return false;
    Took(*x);
    if (x->is_null()) return false;
    out = Resolve<T>(*x);
    if (!out) Missing(key, *x);
    return bool(out);
  }
  template <class T> bool ReadRefs(const char* key, std::vector<Ref<T>>& out) const {
    const nlohmann::json* x = Find(key);
    if (!x) return false;
    if (!x->is_array()) return Wrong(*x, "a list of references");
    Took(*x);
    out.clear();
    for (auto& v : *x) {
      Ref<T> r = Resolve<T>(v);
      if (!r && !v.is_null()) Missing(key, v);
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
  // The value of `key`, or null (noting the key as asked for) when absent.
  const nlohmann::json* Find(const char* key) const;
  void Took(const nlohmann::json& v) const {
    if (ctx_.reading) ctx_.reading->taken.push_back(&v);
  }
  bool Wrong(const nlohmann::json& v, const char* kind) const;
  void Missing(const char* key, const nlohmann::json& v) const;
  const nlohmann::json& j_;
  const LoadContext& ctx_;
  std::string owner_;
};

// Text of a declared field for the driver: numbers as "%g", flags as true/false, vectors and
// colours as numbers separated by spaces.
std::string FieldText(bool v);
std::string FieldText(double v);
std::string FieldText(const std::string& v);
inline std::string FieldText(const char* v) { return v; }
std::string FieldText(Vec2 v);
std::string FieldText(Vec3 v);
std::string FieldText(Color v);
std::string FieldText(Rect v);
template <class T> std::string FieldText(const T& v) {
  if constexpr (std::is_enum_v<T>) return std::to_string(int(v));
  else if constexpr (std::is_integral_v<T>) return std::to_string(v);
  else if constexpr (std::is_floating_point_v<T>) return FieldText(double(v));
  else {
    std::string out;  // lists: items separated by spaces
    for (const auto& x : v) out += (out.empty() ? "" : " ") + FieldText(x);
    return out;
  }
}

// One declaration per scene field. A component lists its fields once in DeclareFields; the loader
// visits the list to read them (tracked like any other read), tools to list the keys it knows, and
// the driver to answer "Type.field" queries. Hand-written ReadSettings/DriverGet keep working
// beside it, so components move over one by one.
class Fields {
 public:
  enum class Mode { Read, Keys, Query };
  explicit Fields(const SettingsReader& r) : mode_(Mode::Read), r_(&r) {}
  explicit Fields(std::vector<std::string>& keys) : mode_(Mode::Keys), keys_(&keys) {}
  Fields(const std::string& name, std::string& out) : mode_(Mode::Query), name_(&name), out_(&out) {}

  Mode mode() const { return mode_; }
  bool Found() const { return found_; }
  const SettingsReader* Reader() const { return r_; }  // in Read mode

  template <class T> Fields& Value(const char* key, T& v) {
    if (mode_ == Mode::Read) r_->Read(key, v);
    else Note(key, [&] { return FieldText(v); });
    return *this;
  }
  template <class T> Fields& Ref(const char* key, yl::Ref<T>& v) {
    if (mode_ == Mode::Read) r_->ReadRef(key, v);
    else Note(key, [&] { return RefText(v.Get()); });
    return *this;
  }
  template <class T> Fields& Refs(const char* key, std::vector<yl::Ref<T>>& v) {
    if (mode_ == Mode::Read) r_->ReadRefs(key, v);
    else Note(key, [&] {
      std::string out;
      for (auto& x : v) out += (out.empty() ? "" : " ") + RefText(x.Get());
      return out;
    });
    return *this;
  }
  Fields& Layer(const char* key, int& v) {
    if (mode_ == Mode::Read) r_->ReadLayer(key, v);
    else Note(key, [&] { return std::to_string(v); });
    return *this;
  }
  Fields& LayerMask(const char* key, uint32_t& v) {
    if (mode_ == Mode::Read) r_->ReadLayerMask(key, v);
    else Note(key, [&] { return std::to_string(v); });
    return *this;
  }
  // An asset named by its path in the data folder, made by `load` when the scene gives a path; the
  // driver sees its name (empty when there is none).
  template <class A, class Load> Fields& Asset(const char* key, std::shared_ptr<A>& v, Load load) {
    if (mode_ == Mode::Read) {
      std::string path;
      if (r_->Read(key, path) && !path.empty()) v = load(path);
    } else {
      Note(key, [&] {
        if constexpr (requires { v->name(); }) return v ? std::string(v->name()) : std::string();
        else return std::string(v ? "set" : "");
      });
    }
    return *this;
  }
  // A key read by the component's own code (`read(reader, key)`), e.g. an action list.
  template <class R> Fields& Custom(const char* key, R read) {
    if (mode_ == Mode::Read) read(*r_, key);
    else if (mode_ == Mode::Keys) keys_->push_back(key);
    return *this;
  }
  // Run-time state the driver may ask for; no scene sets it. `v` is a member, or a function
  // called only when asked (returning a value, or an optional that is empty when there is none).
  template <class T> Fields& State(const char* name, const T& v) {
    if (mode_ != Mode::Query || found_ || *name_ != name) return *this;
    if constexpr (std::is_invocable_v<const T&>) {
      auto got = v();
      if constexpr (requires { got.has_value(); *got; }) {
        if (!got) return *this;
        *out_ = FieldText(*got);
      } else {
        *out_ = FieldText(got);
      }
    } else {
      *out_ = FieldText(v);
    }
    found_ = true;
    return *this;
  }

 private:
  static std::string RefText(const Object* o);
  template <class F> void Note(const char* key, F text) {
    if (mode_ == Mode::Keys) keys_->push_back(key);
    else if (!found_ && *name_ == key) {
      *out_ = text();
      found_ = true;
    }
  }
  Mode mode_;
  const SettingsReader* r_ = nullptr;
  std::vector<std::string>* keys_ = nullptr;
  const std::string* name_ = nullptr;
  std::string* out_ = nullptr;
  bool found_ = false;
};

// The keys `c` declares, and the driver's query of one declared field.
std::vector<std::string> DeclaredKeys(Component& c);
bool QueryDeclaredField(const Component& c, const std::string& name, std::string& out);

// Checks a component's record after its settings were read: every key but "type" must have been
// read, each value of the kind the reader wanted. Reports through ctx.Error; returns the count.
int AuditSettings(const ReadRecord& rec, const LoadContext& ctx);

}  // namespace yl
