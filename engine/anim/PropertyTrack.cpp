/*
 * Reads keyed tracks from JSON and writes their values onto scene objects. PropertyTrack::Read
 * checks a track and fills its keys through ReadAnimValue and ReadCurveJson; Apply then samples
 * them at a time and passes the result to PropertyBindings::Set. Sampling relies on what Read
 * enforces: keys in time order and of one kind. Set goes from transform and activation to the
 * registered setters and ends at the renderers known here. The setter list is shared by the whole
 * process.
 */
#include "engine/anim/PropertyTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"

namespace yl {

using json = nlohmann::json;

namespace {

// A static inside the function is built on first use, so a module may register a setter from its
// own static initialisers, whatever order those run in.
std::vector<PropertyBindings::Setter>& Setters() {
  static std::vector<PropertyBindings::Setter> s;
  return s;
}

// Writes to both renderers when the object has both, and answers true if at least one took the
// value.
bool BuiltinRenderers(GameObject* go, const std::string& prop, const AnimValue& v) {
  if (prop == "alpha") {
    bool any = false;
    if (auto sr = go->GetComponent<SpriteRenderer>()) sr->color.a = v.f(), any = true;
    if (auto sa = go->GetComponent<SkeletonAnimation>()) sa->SetColor(sa->color().WithAlpha(v.f())), any = true;
    return any;
  }
  if (prop == "color") {
    bool any = false;
    if (auto sr = go->GetComponent<SpriteRenderer>()) sr->color = v.color(), any = true;
    if (auto sa = go->GetComponent<SkeletonAnimation>()) sa->SetColor(v.color()), any = true;
    return any;
  }
  if (prop == "flipX") {
    bool any = false;
    if (auto sr = go->GetComponent<SpriteRenderer>()) sr->flipX = v.flag, any = true;
    if (auto sa = go->GetComponent<SkeletonAnimation>()) sa->SetFlipX(v.flag), any = true;
    return any;
  }
  if (prop == "sprite") {
    auto sr = go->GetComponent<SpriteRenderer>();
    if (!sr) return false;
    if (v.text.empty()) {
      sr->sprite = {};
      return true;
    }
    // A track applies the same picture again and again between two keys; comparing names avoids
    // loading and rebuilding the sprite each time. This works because the new sprite is named
    // after its path below.
    if (sr->sprite.name == v.text) return true;
    // Scale and pivot come from the sprite being replaced, so a swap keeps the object's size ratio
    // and anchor.
    Sprite s = Sprite::Whole(Textures::Load(v.text), sr->sprite.pixelsPerUnit, sr->sprite.pivot);
    s.name = v.text;
    sr->sprite = s;
    return true;
  }
  return false;
}

}  // namespace

void PropertyBindings::Register(Setter s) { Setters().push_back(std::move(s)); }

bool PropertyBindings::Set(GameObject* go, const std::string& prop, const AnimValue& v) {
  if (!go) return false;
  Transform* t = go->transform();
  if (prop == "position") {
    // The current z fills in for a missing third number: [1, 2] on an object at z 5 gives (1, 2,
    // 5).
    Vec3 cur = t->localPosition();
    t->SetLocalPosition(v.vec3(cur.z));
    return true;
  }
  if (prop == "rotation") {
    Vec3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y, v.f()});
    return true;
  }
  if (prop == "scale") {
    Vec3 cur = t->localScale();
    t->SetLocalScale(v.n == 1 ? Vec3{v.f(), v.f(), cur.z} : v.vec3(cur.z));
    return true;
  }
  if (prop == "active") {
    // Calls SetActive only on a real change, since a track sets the same flag at every evaluation.
    if (go->activeSelf() != v.flag) go->SetActive(v.flag);
    return true;
  }
  // The first setter to answer true ends the search, in order of registration. They run before the
  // built-in renderers, so a module can take over a name such as "alpha" for its own objects.
  for (auto& s : Setters())
    if (s(go, prop, v)) return true;
  return BuiltinRenderers(go, prop, v);
}

bool ReadCurveJson(const json& k, Curve& c, std::string* error) {
  c = {};
  if (!k.contains("curve")) return true;
  const auto& v = k["curve"];
  if (v.is_string() && (v == "linear" || v == "stepped")) {
    c.kind = v == "linear" ? Curve::Linear : Curve::Stepped;
    return true;
  }
  if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); })) {
    c.kind = Curve::Bezier;
    // The x of both control points is held to 0..1 so that time never runs backwards along the
    // curve; y stays free, so a curve may overshoot. [0.3, -0.5, 1.2, 1.4] keeps both y values but
    // gets cx2 = 1.
    c.cx1 = Clamp01(v[0].get<float>());
    c.cy1 = v[1].get<float>();
    c.cx2 = Clamp01(v[2].get<float>());
    c.cy2 = v[3].get<float>();
    return true;
  }
  if (error) *error = "curve must be \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]";
  return false;
}

// The property name decides first, then the shape of the JSON. Colour strings must be tested
// before the general string case, which would store them as text. After a failure `out` may be
// partly filled.
bool ReadAnimValue(const json& j, const std::string& prop, AnimValue& out, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = fmt::format("\"{}\" value {}", prop, m);
    return false;
  };
  out = {};
  if (prop == "active" || prop == "flipX" || j.is_boolean()) {
    if (!j.is_boolean()) return fail("must be true or false");
    out.kind = AnimValue::Flag;
    out.flag = j.get<bool>();
    return true;
  }
  if (prop == "color" && j.is_string()) {
    Color c;
    if (!Color::FromHex(j.get<std::string>().c_str(), c)) return fail("is not #rrggbb or #rrggbbaa");
    out.kind = AnimValue::Vector;
    out.n = 4;
    out.v[0] = c.r, out.v[1] = c.g, out.v[2] = c.b, out.v[3] = c.a;
    return true;
  }
  if (prop == "sprite" || j.is_string()) {
    if (!j.is_string()) return fail("must be a picture path");
    out.kind = AnimValue::Text;
    out.text = j.get<std::string>();
    return true;
  }
  if (j.is_number()) {
    out.kind = AnimValue::Number;
    out.v[0] = j.get<float>();
    return true;
  }
  // The limit of 4 matches the size of AnimValue::v, which the loop below fills without further
  // checks.
  if (j.is_array() && !j.empty() && j.size() <= 4 && std::all_of(j.begin(), j.end(), [](auto& x) { return x.is_number(); })) {
    out.kind = AnimValue::Vector;
    out.n = int(j.size());
    for (size_t i = 0; i < j.size(); ++i) out.v[i] = j[i].get<float>();
    if (prop == "color" && out.n < 3) return fail("needs 3 or 4 numbers");
    if (prop == "position" && out.n < 2) return fail("needs 2 or 3 numbers");
    return true;
  }
  return fail("must be a number, a list of up to 4 numbers, true/false or a string");
}

// Fields are overwritten while reading, so a track whose Read failed may hold a mix of old and new
// data or only its first keys.
bool PropertyTrack::Read(const json& j, const std::string& where, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = where + ": " + m;
    return false;
  };
  if (!j.is_object()) return fail("a track must be an object");
  if (j.contains("path")) {
    if (!j["path"].is_string()) return fail("\"path\" must be a string");
    path = j["path"].get<std::string>();
  }
  if (!j.contains("property") || !j["property"].is_string()) return fail("a track needs a \"property\"");
  property = j["property"].get<std::string>();
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) return fail("a track needs \"keys\"");
  keys.clear();
  float last = -1;
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    const auto& k = j["keys"][i];
    std::string kw = fmt::format("{} \"{}\" key {}", where, property, i + 1);
    if (!k.is_object()) return fail(fmt::format("key {} must be an object", i + 1));
    PropertyKey key;
    if (k.contains("time") && !k["time"].is_number()) return fail(fmt::format("key {}: time must be a number", i + 1));
    key.time = k.value("time", 0.f);
    // Equal times are allowed and make a jump: with two keys at 0.5, sampling at 0.5 gives the
    // second. A key without a time counts as 0, so it fails after any later key.
    if (key.time < 0 || key.time < last) return fail(fmt::format("key {}: times must be >= 0 and in order", i + 1));
    last = key.time;
    if (!k.contains("value")) return fail(fmt::format("key {} has no value", i + 1));
    std::string e;
    if (!ReadAnimValue(k["value"], property, key.value, &e)) return fail(fmt::format("key {}: {}", i + 1, e));
    // Comparing with the first key is enough to keep all of them alike. A scale track with 2 and
    // then [2, 3] is refused (number against vector), while "#ff0000" and [1, 0, 0] may be mixed,
    // both being vectors.
    if (!keys.empty() && keys.front().value.kind != key.value.kind) return fail(fmt::format("key {}: value of another kind", i + 1));
    if (!ReadCurveJson(k, key.curve, &e)) return fail(fmt::format("key {}: {}", i + 1, e));
    keys.push_back(std::move(key));
  }
  return true;
}

AnimValue PropertyTrack::Sample(float t) const {
  if (keys.empty()) return {};
  // Finds the first key later than t; the one before it starts the segment. With keys at 0, 1 and
  // 2, t = 1.5 finds index 2 and so i = 1. Before the first key i stays 0, and the test below
  // returns that key unchanged.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const PropertyKey& k) { return v < k.time; });
  size_t i = it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
  const PropertyKey& a = keys[i];
  if (i + 1 >= keys.size() || t <= a.time) return a.value;
  const PropertyKey& b = keys[i + 1];
  if (a.value.kind == AnimValue::Flag || a.value.kind == AnimValue::Text) return a.value;
  float span = b.time - a.time;
  // The curve of the earlier key shapes the segment. For keys at 1 and 3, t = 2 enters the curve
  // at (2 - 1) / 2 = 0.5.
  float f = span > 0 ? a.curve.Apply((t - a.time) / span) : 1.f;
  AnimValue out = a.value;
  // The longer value sets the count, and components the shorter one lacks count as 0: halfway from
  // [0, 0] to [4, 4, 8] on a linear curve is [2, 2, 4].
  out.n = std::max(a.value.n, b.value.n);
  for (int c = 0; c < out.n; ++c) out.v[c] = Lerp(a.value.v[c], b.value.v[c], f);
  return out;
}

void PropertyTrack::Apply(GameObject* go, float t) const {
  if (go && !keys.empty()) PropertyBindings::Set(go, property, Sample(t));
}

}  // namespace yl
