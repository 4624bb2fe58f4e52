/*
 * Creates components by registered name, maps layer names to bit numbers, and reads component
 * settings from JSON while recording how each key fared. A SettingsReader looks a key up, converts
 * the value and notes it in the current ReadRecord as taken, entered, mistyped or asked for but
 * absent. Once a component has done its reads, AuditSettings walks the same JSON against that
 * record and reports what was left over, using the absent keys for spelling hints. The record
 * identifies values by address, so the JSON tree must stay in place and unchanged from the first
 * read to the audit.
 */
#include "engine/core/Registry.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace yl {

namespace {
// Built on first use, so a Register call made during static initialisation of another source file
// finds the map already constructed.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> m;
  return m;
}
// One slot per bit of a 32-bit layer mask. Slots without a name hold an empty string, which
// NameToLayer has to guard against.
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

// Registering a name again replaces the earlier factory. The result is true in both cases.
bool ComponentRegistry::Register(const std::string& name, Factory f) {
  Factories()[name] = std::move(f);
  return true;
}

// Null for an unregistered name. The type name is set only after the factory returns, so
// TypeName() is still empty inside the component's constructor.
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
// The lowest index wins when two layers share a name. An empty name gives -1; without that test it
// would match the first unnamed slot.
int Layers::NameToLayer(const std::string& name) {
  for (size_t i = 0; i < 32; ++i)
    if (!name.empty() && LayerNames()[i] == name) return int(i);
  return -1;
}
std::string Layers::LayerToName(int index) {
  return index >= 0 && index < 32 ? LayerNames()[size_t(index)] : std::string{};
}
// Names that match no layer are dropped without a message. With the initial names, {"Default",
// "UI"} gives 1 | 32 = 33.
uint32_t Layers::Mask(const std::vector<std::string>& names) {
  uint32_t m = 0;
  for (auto& n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

// The innermost context wins, then each outer one in turn. An id whose object is already destroyed
// does not end the search, so an outer object with the same id can still be found.
GameObject* LoadContext::Lookup(const std::string& id) const {
  for (const LoadContext* c = this; c; c = c->outer.get()) {
    auto it = c->ids.find(id);
    if (it != c->ids.end() && it->second->IsAlive()) return it->second;
  }
  return nullptr;
}

void LoadContext::Error(const std::string& object, const std::string& what) const {
  LogError("{}: object \"{}\": {}", source, object, what);
  if (report) ++report->errors;
}

namespace {
// Where `node` sits below `root`, as "key", "list[2].key"; empty when it is the root or not found.
bool PathTo(const nlohmann::json& at, const nlohmann::json* node, std::string& path) {
  // Compares addresses, not values: two equal numbers in the tree are different nodes, and a copy
  // of a node is not found.
  if (&at == node) return true;
  // Length to cut back to after a child that did not contain the node, so the next sibling starts
  // from a clean prefix. On success the path is left as built.
  size_t keep = path.size();
  if (at.is_object()) {
    for (auto it = at.begin(); it != at.end(); ++it) {
      path += (keep ? "." : "") + it.key();
      if (PathTo(it.value(), node, path)) return true;
      path.resize(keep);
    }
  } else if (at.is_array()) {
    for (size_t i = 0; i < at.size(); ++i) {
      path += "[" + std::to_string(i) + "]";
      if (PathTo(at[i], node, path)) return true;
      path.resize(keep);
    }
  }
  return false;
}

// Falls back to the bare key when there is no record, or when the node is the root or lies outside
// the tree. For the node at list[2] and key "x" the result is "list[2].x".
std::string KeyPath(const ReadRecord* rec, const nlohmann::json& node, const char* key) {
  std::string path;
  if (rec && rec->root && PathTo(*rec->root, &node, path) && !path.empty()) return path + "." + key;
  return key;
}
}  // namespace

const nlohmann::json* SettingsReader::Find(const char* key) const {
  if (j_.is_object())
    if (auto it = j_.find(key); it != j_.end()) return &*it;
  // Absent keys are stored back to back, each ended by a zero byte; Nearest relies on that to
  // split them again.
  if (ctx_.reading) ctx_.reading->asked.append(key).push_back('\0');
  return nullptr;
}

void SettingsReader::Error(const char* key, const std::string& what) const {
  const ReadRecord* rec = ctx_.reading;
  std::string k = KeyPath(rec, j_, key);
  if (rec) {
    ctx_.Error(rec->object, rec->component + ": \"" + k + "\": " + what);
    // Counts for this component's record, on top of the load report's own count, which the
    // context's Error raises.
    ++ctx_.reading->errors;
  } else {
    ctx_.Error(owner_, "\"" + k + "\": " + what);
  }
}

// The constant false lets a typed read return this call directly. A null counts as taken, so the
// caller's default stays and the audit says nothing about it.
bool SettingsReader::Wrong(const nlohmann::json& v, const char* kind) const {
  if (v.is_null()) Took(v);  // null: deliberately unset
  else if (ctx_.reading) ctx_.reading->mistyped.emplace_back(&v, kind);
  return false;
}

void SettingsReader::Missing(const char* key, const nlohmann::json& v) const {
  Error(key, "reference " + v.dump() + " does not resolve");
}

// The value is taken as a whole, so the audit does not look inside it: whoever calls this must
// check the contents. An absent key gives a shared null that outlives the call.
const nlohmann::json& SettingsReader::Raw(const char* key) const {
  static const nlohmann::json kNull;
  const nlohmann::json* x = Find(key);
  if (!x) return kNull;
  Took(*x);
  return *x;
}

// An absent key gives a reader over null, on which every lookup misses, so nested reads return
// false and keep their defaults without the caller testing for the key.
SettingsReader SettingsReader::Sub(const char* key) const {
  static const nlohmann::json kNull;
  const nlohmann::json* x = Find(key);
  return SettingsReader(x ? *x : kNull, ctx_, owner_);
}

std::vector<SettingsReader> SettingsReader::Items(const char* key) const {
  std::vector<SettingsReader> out;
  const nlohmann::json* x = Find(key);
  if (!x) return out;
  if (!x->is_array()) {
    Wrong(*x, "a list");
    return out;
  }
  // Entered, not taken: the audit then goes through the items and judges each by itself.
  if (ctx_.reading) ctx_.reading->entered.push_back(x);
  out.reserve(x->size());
  for (const auto& item : *x) out.emplace_back(item, ctx_, owner_);
  return out;
}

// Booleans are accepted as 1 or 0. On failure the target is left as it was.
template <class T>
static bool ReadNumber(const nlohmann::json* x, T& v) {
  if (!x) return false;
  if (x->is_number()) v = x->get<T>();
  else if (x->is_boolean()) v = T(x->get<bool>() ? 1 : 0);
  else return false;
  return true;
}

// Each typed read: absent → false; of the kind wanted → taken; otherwise noted as mistyped.
#define YL_TAKE(ok, kind)        \
  do {                           \
    if (!x) return false;        \
    if (!(ok)) return Wrong(*x, kind); \
    Took(*x);                    \
    return true;                 \
  } while (0)

bool SettingsReader::Read(const char* key, bool& v) const {
  const nlohmann::json* x = Find(key);
  bool ok = x && (x->is_boolean() || x->is_number());
  if (ok) v = x->is_boolean() ? x->get<bool>() : x->get<double>() != 0;
  YL_TAKE(ok, "true or false");
}
bool SettingsReader::Read(const char* key, int& v) const {
  const nlohmann::json* x = Find(key);
  YL_TAKE(ReadNumber(x, v), "a number");
}
bool SettingsReader::Read(const char* key, int64_t& v) const {
  const nlohmann::json* x = Find(key);
  YL_TAKE(ReadNumber(x, v), "a number");
}
bool SettingsReader::Read(const char* key, uint8_t& v) const {
  const nlohmann::json* x = Find(key);
  int i = 0;
  bool ok = ReadNumber(x, i);
  // Clamped from int so that 300 becomes 255 and -5 becomes 0 instead of wrapping round.
  if (ok) v = uint8_t(std::clamp(i, 0, 255));
  YL_TAKE(ok, "a number");
}
bool SettingsReader::Read(const char* key, uint32_t& v) const {
  const nlohmann::json* x = Find(key);
  int64_t i = 0;
  bool ok = ReadNumber(x, i);
  // Read as 64 bits first, then reduced modulo 2^32: both 4294967295 and -1 give all bits set.
  if (ok) v = uint32_t(i);
  YL_TAKE(ok, "a number");
}
bool SettingsReader::Read(const char* key, float& v) const {
  const nlohmann::json* x = Find(key);
  YL_TAKE(ReadNumber(x, v), "a number");
}
bool SettingsReader::Read(const char* key, double& v) const {
  const nlohmann::json* x = Find(key);
  YL_TAKE(ReadNumber(x, v), "a number");
}
bool SettingsReader::Read(const char* key, std::string& v) const {
  const nlohmann::json* x = Find(key);
  bool ok = x && (x->is_string() || x->is_number());
  if (ok) v = x->is_string() ? x->get<std::string>() : x->dump();
  YL_TAKE(ok, "a text");
}

// Fills up to n floats from a list, an object with one-letter keys or a single number. Callers
// preload `out` with the current value, so components not given keep theirs: [5, 6] for a Vec3
// leaves z alone. A failure can come after some entries were written, so callers copy back only on
// true.
static bool Floats(const nlohmann::json& x, float* out, size_t n, const char* names) {
  if (x.is_array()) {
    // A one-item list is refused for a vector, though a bare number is accepted below and sets
    // just the first component.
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
  const nlohmann::json* x = Find(key);
  float f[2] = {v.x, v.y};
  bool ok = x && Floats(*x, f, 2, "xy");
  if (ok) v = {f[0], f[1]};
  YL_TAKE(ok, "a vector [x, y]");
}
bool SettingsReader::Read(const char* key, Vec3& v) const {
  const nlohmann::json* x = Find(key);
  float f[3] = {v.x, v.y, v.z};
  bool ok = x && Floats(*x, f, 3, "xyz");
  if (ok) v = {f[0], f[1], f[2]};
  YL_TAKE(ok, "a vector [x, y, z]");
}
bool SettingsReader::Read(const char* key, Color& v) const {
  const nlohmann::json* x = Find(key);
  bool ok = false;
  if (x && x->is_string()) {
    ok = Color::FromHex(x->get<std::string>().c_str(), v);
  } else if (x) {
    float f[4] = {v.r, v.g, v.b, v.a};
    // A three-number list means opaque, whatever alpha the colour had before; an object without
    // "a" keeps the old alpha.
    if (x->is_array() && x->size() == 3) f[3] = 1;
    ok = Floats(*x, f, 4, "rgba");
    if (ok) v = {f[0], f[1], f[2], f[3]};
  }
  YL_TAKE(ok, "a colour");
}
bool SettingsReader::Read(const char* key, Rect& v) const {
  const nlohmann::json* x = Find(key);
  float f[4] = {v.x, v.y, v.w, v.h};
  bool ok = x && Floats(*x, f, 4, "xywh");
  if (ok) v = {f[0], f[1], f[2], f[3]};
  YL_TAKE(ok, "a rectangle [x, y, w, h]");
}

bool SettingsReader::ReadLayer(const char* key, int& layer) const {
  const nlohmann::json* x = Find(key);
  if (!x) return false;
  if (x->is_number_integer()) {
    layer = x->get<int>();
    Took(*x);
    return true;
  }
  if (!x->is_string()) return Wrong(*x, "a layer name or number");
  // Marked before the name is looked up, so an unknown layer is reported once here and not again
  // by the audit.
  Took(*x);
  int l = Layers::NameToLayer(x->get<std::string>());
  if (l < 0) {
    Error(key, "unknown layer \"" + x->get<std::string>() + "\"");
    return false;
  }
  layer = l;
  return true;
}

bool SettingsReader::ReadLayerMask(const char* key, uint32_t& mask) const {
  const nlohmann::json* x = Find(key);
  if (!x) return false;
  if (x->is_number()) {
    // A number is the mask itself, bit for bit, not a layer index; -1 selects all 32 layers.
    mask = uint32_t(x->get<int64_t>());
    Took(*x);
    return true;
  }
  if (!x->is_array()) return Wrong(*x, "a list of layers");
  Took(*x);
  // A list replaces the default mask instead of adding to it. Bad entries are reported and skipped
  // while the rest still count: ["UI", 3] gives 32 | 8 = 40 with the initial names.
  mask = 0;
  for (auto& n : *x) {
    if (n.is_string()) {
      int l = Layers::NameToLayer(n.get<std::string>());
      if (l >= 0) mask |= 1u << l;
      else Error(key, "unknown layer \"" + n.get<std::string>() + "\"");
    } else if (n.is_number_integer()) {
      // Keeps the shift within 0 to 31, as shifting a 32-bit value further is undefined; 33
      // therefore lands on bit 1.
      mask |= 1u << (n.get<int>() & 31);
    } else {
      Error(key, "a layer is neither a name nor a number");
    }
  }
  return true;
}

// Accepts "id", "id/child/path" or an object with such a text under "ref". Only the part before
// the first slash is looked up as an id; the rest is followed down from that object's transform.
// Null if any step fails.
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

namespace {
// Levenshtein distance with a single row: before column j is written, row[j] still belongs to the
// previous letter of `a`, and `diag` saves the value overwritten one column earlier. "sped" to
// "speed" is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// The absent key the component asked for that is nearest to `key`, if it is near.
std::string Nearest(const std::string& asked, const std::string& key) {
  std::string best;
  // One more than the largest distance accepted, since the test below is strict. A 5-letter key
  // allows 2 edits, a 12-letter key 4. On a tie the key asked for first stays.
  size_t bestD = std::max<size_t>(2, key.size() / 3) + 1;
  for (size_t p = 0; p < asked.size();) {
    std::string_view k(asked.c_str() + p);
    size_t d = EditDistance(k, key);
    if (d < bestD) {
      bestD = d;
      best = k;
    }
    p += k.size() + 1;
  }
  return best;
}

// Sorts leftover values into mistyped, unread or unknown. `taken` and `entered` are copies because
// In needs them sorted by address and the record is const.
struct Audit {
  const ReadRecord& rec;
  const LoadContext& ctx;
  std::vector<const nlohmann::json*> taken, entered;
  int errors = 0;

  static bool In(const std::vector<const nlohmann::json*>& v, const nlohmann::json* p) {
    return std::binary_search(v.begin(), v.end(), p);
  }
  void Report(const std::string& what) {
    ctx.Error(rec.object, rec.component + ": " + what);
    ++errors;
  }
  // The order of the tests matters: a taken value is settled whole, an entered one is judged by
  // its children, and only a value no read accounted for can end up as an unknown key.
  void Value(const nlohmann::json& v, const std::string& path, const std::string& key) {
    if (In(taken, &v)) return;
    if (In(entered, &v)) {
      if (v.is_object()) Object(v, path + ".");
      else if (v.is_array())
        for (size_t i = 0; i < v.size(); ++i) Value(v[i], path + "[" + std::to_string(i) + "]", key);
      return;
    }
    for (auto& [p, kind] : rec.mistyped)
      if (p == &v) {
        Report("\"" + path + "\": expected " + kind + ", got " + v.dump());
        return;
      }
    // The list was not entered itself, but a read reached at least one of its items, so the key is
    // known and only the untouched items are reported.
    if (v.is_array() && !v.empty() && std::any_of(v.begin(), v.end(), [&](const nlohmann::json& e) {
          return In(entered, &e) || In(taken, &e);
        })) {
      for (size_t i = 0; i < v.size(); ++i) Value(v[i], path + "[" + std::to_string(i) + "]", key);
      return;
    }
    // A list item has no key of its own, so a spelling hint would make no sense.
    if (path.back() == ']') {
      Report("item \"" + path + "\" was not read");
      return;
    }
    std::string hint = Nearest(rec.asked, key);
    Report("unknown key \"" + path + "\"" + (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
  }
  void Object(const nlohmann::json& o, const std::string& prefix) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      // Exempt only at the top level; a "type" key inside a nested object must be read like any
      // other.
      if (prefix.empty() && it.key() == "type") continue;
      Value(it.value(), prefix + it.key(), it.key());
    }
  }
};
}  // namespace

std::string FieldText(bool v) { return v ? "true" : "false"; }
// The g format keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567
// gives "1.23457e+06".
std::string FieldText(double v) { return fmt::format("{:g}", v); }
std::string FieldText(const std::string& v) { return v; }
std::string FieldText(Vec2 v) { return fmt::format("{:g} {:g}", v.x, v.y); }
std::string FieldText(Vec3 v) { return fmt::format("{:g} {:g} {:g}", v.x, v.y, v.z); }
std::string FieldText(Color v) { return fmt::format("{:g} {:g} {:g} {:g}", v.r, v.g, v.b, v.a); }
std::string FieldText(Rect v) { return fmt::format("{:g} {:g} {:g} {:g}", v.x, v.y, v.w, v.h); }

// A null pointer fails both casts and gives an empty text. A component is shown by the name of the
// object that owns it.
std::string Fields::RefText(const Object* o) {
  if (auto* go = dynamic_cast<const GameObject*>(o)) return go->name();
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject() ? c->gameObject()->name() : "";
  return "";
}

// The Fields constructor picks the mode: given a list, it makes the component's declaration yield
// its keys.
std::vector<std::string> DeclaredKeys(Component& c) {
  std::vector<std::string> keys;
  Fields f(keys);
  c.DeclareFields(f);
  return keys;
}

bool QueryDeclaredField(const Component& c, const std::string& name, std::string& out) {
  Fields f(name, out);
  // Query mode only reads the fields; the declaration takes them by reference for the read mode.
  const_cast<Component&>(c).DeclareFields(f);
  return f.Found();
}

// Must run after the component's reads, or keys not yet read would be reported as unknown. Returns
// the number of problems found here, not the errors logged during reading.
int AuditSettings(const ReadRecord& rec, const LoadContext& ctx) {
  if (!rec.root || !rec.root->is_object()) return 0;
  Audit a{rec, ctx, rec.taken, rec.entered};
  // Both lists must be in order before Object runs, since In uses a binary search.
  std::sort(a.taken.begin(), a.taken.end());
  std::sort(a.entered.begin(), a.entered.end());
  a.Object(*rec.root, "");
  return a.errors;
}

}  // namespace yl
