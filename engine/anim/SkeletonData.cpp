/*
 * Turns puppet JSON into checked SkeletonData and shares the result between callers through a
 * cache guarded by a mutex. Load resolves a path, compares the file's stamp with the cached one,
 * and on a mismatch reads the text and passes it through Parse and FromJson to ParseInto.
 * ParseInto resolves bone and slot names to indices as it goes, so sections are read in dependency
 * order: bones, slots, skins, events, animations. Helpers report bad input by throwing ParseError,
 * which FromJson turns into a null result with a message. The small lookups and Curve::Apply serve
 * both parsing and later use.
 */
#include "engine/anim/SkeletonData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace yl {

using json = nlohmann::json;

// The slot index is checked first, so -1 from SlotIndex gives null instead of an out-of-range
// access. The returned pointer refers into this skin's own map and must not outlive the skin.
const Attachment* Skin::Find(int slot, const std::string& n) const {
  if (slot < 0 || size_t(slot) >= attachments.size()) return nullptr;
  auto it = attachments[size_t(slot)].find(n);
  return it == attachments[size_t(slot)].end() ? nullptr : &it->second;
}

// Input outside 0..1 is clamped, so a time before or after the key pair gives the end values.
float Curve::Apply(float t) const {
  t = Clamp01(t);
  if (kind == Linear) return t;
  // Holds the old value for the whole interval and jumps only when the next key is reached: 0.99
  // gives 0, 1 gives 1.
  if (kind == Stepped) return t >= 1.f ? 1.f : 0.f;
  // Cubic from (0,0) through the handles to (1,1): find s with x(s) = t, return y(s).
  auto bez = [](float a, float b, float s) {
    float u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  // Bisection on s, starting at s = t because that is exact for a straight curve. With cx1 = 0,
  // cx2 = 1 and t = 0.25, the first x is about 0.156, too small, so lo becomes 0.25 and s 0.625;
  // that x is about 0.684, too large, so s becomes 0.4375, and so on. It needs x to rise with s,
  // which holds while cx1 and cx2 stay in 0..1. The loop count bounds the cost if the tolerance
  // isn't met.
  float lo = 0, hi = 1, s = t;
  for (int i = 0; i < 24; ++i) {
    float x = bez(cx1, cx2, s);
    if (std::fabs(x - t) < 1e-5f) break;
    if (x < t) lo = s; else hi = s;
    s = (lo + hi) * 0.5f;
  }
  return bez(cy1, cy2, s);
}

// The pointer goes into the bones vector, so adding bones can invalidate it.
const BoneData* SkeletonData::FindBone(const std::string& n) const {
  int i = BoneIndex(n);
  return i < 0 ? nullptr : &bones[size_t(i)];
}
// Linear search returning -1 for an unknown name. During ParseInto it sees just the bones added so
// far, which is what exposes duplicates and parents listed too late.
int SkeletonData::BoneIndex(const std::string& n) const {
  for (auto& b : bones)
    if (b.name == n) return b.index;
  return -1;
}
int SkeletonData::SlotIndex(const std::string& n) const {
  for (auto& s : slots)
    if (s.name == n) return s.index;
  return -1;
}
const Animation* SkeletonData::FindAnimation(const std::string& n) const {
  auto it = animations.find(n);
  return it == animations.end() ? nullptr : &it->second;
}
const Skin* SkeletonData::FindSkin(const std::string& n) const {
  for (auto& s : skins)
    if (s.name == n) return &s;
  return nullptr;
}

namespace {

// Carries the full message, location included, from deep inside the parser up to FromJson, which
// catches it. It must not escape past there, since it doesn't derive from std::exception.
struct ParseError {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw ParseError{what}; }

// An absent key gives the default, but a key that is present must hold a number, so null is an
// error here, unlike in Str.
float Num(const json& o, const char* key, float def, const std::string& where) {
  if (!o.contains(key)) return def;
  const auto& v = o[key];
  if (!v.is_number()) Fail(fmt::format("{}: \"{}\" must be a number", where, key));
  float f = v.get<float>();
  // A valid JSON number can still be too large for a float, such as 1e39; rejecting it here keeps
  // infinities out of the poses.
  if (!std::isfinite(f)) Fail(fmt::format("{}: \"{}\" is not finite", where, key));
  return f;
}

// A number that must fit an int (event values); the fraction is dropped.
int IntNum(const json& o, const char* key, int def, const std::string& where) {
  float f = Num(o, key, float(def), where);
  // Converting an out-of-range float to int is undefined, so the check comes before the cast. The
  // upper bound is exclusive because 2147483647 has no exact float form, while 2147483648 does.
  // Within range, 3.9 becomes 3 and -3.9 becomes -3.
  if (!(f >= -2147483648.f && f < 2147483648.f)) Fail(fmt::format("{}: \"{}\" is out of range", where, key));
  return int(f);
}

// A null value counts as absent and gives the default; an explicit empty string is kept, which
// lets a file override a non-empty default with nothing.
std::string Str(const json& o, const char* key, const std::string& def, const std::string& where) {
  if (!o.contains(key) || o[key].is_null()) return def;
  if (!o[key].is_string()) Fail(fmt::format("{}: \"{}\" must be a string", where, key));
  return o[key].get<std::string>();
}

Color ReadColor(const json& v, const std::string& where) {
  Color c;
  if (v.is_string()) {
    if (!Color::FromHex(v.get<std::string>().c_str(), c))
      Fail(fmt::format("{}: colour \"{}\" is not #rrggbb or #rrggbbaa", where, v.get<std::string>()));
    return c;
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Alpha starts at 1, so a three-component colour is opaque. Components are taken as written,
    // without clamping to 0..1.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) Fail(fmt::format("{}: colour components must be numbers", where));
      f[i] = v[i].get<float>();
    }
    return {f[0], f[1], f[2], f[3]};
  }
  Fail(fmt::format("{}: colour must be \"#rrggbb(aa)\" or [r, g, b(, a)]", where));
}

// A key without "curve" gets the default curve, which is linear.
Curve ReadCurve(const json& k, const std::string& where) {
  Curve c;
  if (!k.contains("curve")) return c;
  const auto& v = k["curve"];
  if (v.is_string()) {
    auto s = v.get<std::string>();
    if (s == "linear") c.kind = Curve::Linear;
    else if (s == "stepped") c.kind = Curve::Stepped;
    else Fail(fmt::format("{}: unknown curve \"{}\" (linear, stepped or [cx1, cy1, cx2, cy2])", where, s));
    return c;
  }
  if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); })) {
    c.kind = Curve::Bezier;
    // The time handles are clamped so that x(s) never runs backwards, which the search in
    // Curve::Apply relies on. The value handles are left free, so an eased value may overshoot
    // below 0 or above 1.
    c.cx1 = Clamp01(v[0].get<float>());
    c.cy1 = v[1].get<float>();
    c.cx2 = Clamp01(v[2].get<float>());
    c.cy2 = v[3].get<float>();
    return c;
  }
  Fail(fmt::format("{}: curve must be \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]", where));
}

// A missing list becomes a shared empty one, so callers can loop without a check. It is static
// because a reference is returned; otherwise the result refers into o, which must outlive it.
const json& Array(const json& o, const char* key, const std::string& where) {
  static const json empty = json::array();
  if (!o.contains(key)) return empty;
  if (!o[key].is_array()) Fail(fmt::format("{}: \"{}\" must be a list", where, key));
  return o[key];
}

const json& Object(const json& o, const char* key, const std::string& where) {
  static const json empty = json::object();
  if (!o.contains(key)) return empty;
  if (!o[key].is_object()) Fail(fmt::format("{}: \"{}\" must be an object", where, key));
  return o[key];
}

// Keys must be objects with a non-negative time, in time order.
template <class K, class F>
std::vector<K> ReadKeys(const json& arr, const std::string& where, float& duration, F&& fill) {
  if (!arr.is_array()) Fail(where + ": keys must be a list");
  std::vector<K> out;
  // Starting below zero lets a first key at time 0 pass the order check. Equal times are accepted:
  // 0, 0.5, 0.5 is fine, while 0.5, 0.4 fails.
  float last = -1;
  for (size_t i = 0; i < arr.size(); ++i) {
    const auto& k = arr[i];
    std::string w = fmt::format("{} key {}", where, i + 1);
    if (!k.is_object()) Fail(w + ": must be an object");
    K key;
    key.time = Num(k, "time", 0, w);
    if (key.time < 0) Fail(w + ": time is negative");
    if (key.time < last) Fail(w + ": keys are not in time order");
    last = key.time;
    // The caller's fill reads the values specific to the key type, after the time has been
    // checked.
    fill(k, key, w);
    // The caller passes the same duration to each timeline of an animation, so it ends up as the
    // latest key time among them all.
    duration = std::max(duration, key.time);
    out.push_back(std::move(key));
  }
  return out;
}

// Also called with a whole slot object for the shorthand form, so there the slot's own x, y,
// rotation, scale, size and pivot describe the picture.
Attachment ReadAttachment(const json& a, const std::string& name, const std::string& where) {
  if (!a.is_object()) Fail(where + ": attachment must be an object");
  Attachment at;
  at.name = name;
  at.image = Str(a, "image", "", where);
  if (at.image.empty()) Fail(where + ": attachment needs an \"image\"");
  at.x = Num(a, "x", 0, where);
  at.y = Num(a, "y", 0, where);
  at.rotation = Num(a, "rotation", 0, where);
  at.scaleX = Num(a, "scaleX", 1, where);
  at.scaleY = Num(a, "scaleY", 1, where);
  at.width = Num(a, "width", 0, where);
  at.height = Num(a, "height", 0, where);
  if (at.width < 0 || at.height < 0) Fail(where + ": width and height must not be negative");
  if (a.contains("pivot")) {
    const auto& p = a["pivot"];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      Fail(where + ": pivot must be [x, y]");
    at.pivot = {p[0].get<float>(), p[1].get<float>()};
  }
  return at;
}

// Expects a freshly made d. A failure throws midway and leaves it partly filled, so the caller has
// to discard it, as FromJson does.
void ParseInto(SkeletonData& d, const json& j, const std::string& src) {
  if (!j.is_object()) Fail(src + ": a puppet file must hold an object");
  d.name = Str(j, "name", "", src);
  d.pixelsPerUnit = Num(j, "pixelsPerUnit", 100, src);
  if (d.pixelsPerUnit <= 0) Fail(src + ": pixelsPerUnit must be positive");

  const auto& bones = Array(j, "bones", src);
  if (bones.empty()) Fail(src + ": a puppet needs at least one bone");
  for (size_t i = 0; i < bones.size(); ++i) {
    const auto& b = bones[i];
    std::string w = fmt::format("{}: bone {}", src, i + 1);
    if (!b.is_object()) Fail(w + ": must be an object");
    BoneData bd;
    bd.name = Str(b, "name", "", w);
    if (bd.name.empty()) Fail(w + ": needs a name");
    w = fmt::format("{}: bone \"{}\"", src, bd.name);
    if (d.BoneIndex(bd.name) >= 0) Fail(w + ": defined twice");
    bd.index = int(i);
    std::string parent = Str(b, "parent", "", w);
    if (!parent.empty()) {
      // The bone itself isn't in the list yet, so it can't be its own parent, and each parent
      // index is lower than the child's. That rules out cycles and lets a single front-to-back
      // pass handle parents before children. The first bone can't name a parent at all, since
      // nothing precedes it.
      bd.parent = d.BoneIndex(parent);
      if (bd.parent < 0) Fail(fmt::format("{}: parent \"{}\" must be a bone listed before it", w, parent));
    } else if (i > 0) {
      Fail(w + ": only the first bone may have no parent");
    }
    bd.x = Num(b, "x", 0, w);
    bd.y = Num(b, "y", 0, w);
    bd.rotation = Num(b, "rotation", 0, w);
    bd.scaleX = Num(b, "scaleX", 1, w);
    bd.scaleY = Num(b, "scaleY", 1, w);
    bd.length = Num(b, "length", 0, w);
    d.bones.push_back(bd);
  }

  Skin def;
  def.name = "default";
  const auto& slots = Array(j, "slots", src);
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& s = slots[i];
    std::string w = fmt::format("{}: slot {}", src, i + 1);
    if (!s.is_object()) Fail(w + ": must be an object");
    SlotData sd;
    sd.name = Str(s, "name", "", w);
    if (sd.name.empty()) Fail(w + ": needs a name");
    w = fmt::format("{}: slot \"{}\"", src, sd.name);
    if (d.SlotIndex(sd.name) >= 0) Fail(w + ": defined twice");
    sd.index = int(i);
    std::string bone = Str(s, "bone", "", w);
    sd.bone = d.BoneIndex(bone);
    // A missing "bone" also ends up here, because bones with empty names were refused above.
    if (sd.bone < 0) Fail(fmt::format("{}: unknown bone \"{}\"", w, bone));
    if (s.contains("color")) sd.color = ReadColor(s["color"], w);
    // One map is added per slot, even without a picture, so the default skin's vector stays
    // indexed by slot.
    def.attachments.emplace_back();
    // Shorthand: a slot with an image has an attachment named after the slot.
    if (s.contains("image")) {
      def.attachments.back()[sd.name] = ReadAttachment(s, sd.name, w);
      sd.attachment = sd.name;
    }
    // The shorthand name serves as the default. An explicit "" leaves the slot empty in the setup
    // pose while its picture stays available to attachment keys.
    sd.attachment = Str(s, "attachment", sd.attachment, w);
    d.slots.push_back(sd);
  }

  // The default skin goes in first so that it is skins[0], which the loop below relies on. Slots
  // must be complete by now, because the other skins are sized by their count.
  d.skins.push_back(std::move(def));
  for (auto& [skinName, skinJ] : Object(j, "skins", src).items()) {
    std::string w = fmt::format("{}: skin \"{}\"", src, skinName);
    if (!skinJ.is_object()) Fail(w + ": must be an object");
    Skin* skin = nullptr;
    if (skinName == "default") {
      skin = &d.skins[0];
    } else {
      d.skins.push_back({skinName, std::vector<std::map<std::string, Attachment>>(d.slots.size())});
      // The pointer is taken after the push_back, which may move the vector's elements, and is
      // used just within this iteration.
      skin = &d.skins.back();
    }
    // Entries under "default" are merged into the shorthand attachments; one with the same slot
    // and name replaces the shorthand picture.
    for (auto& [slotName, atts] : skinJ.items()) {
      int si = d.SlotIndex(slotName);
      if (si < 0) Fail(fmt::format("{}: unknown slot \"{}\"", w, slotName));
      if (!atts.is_object()) Fail(fmt::format("{}: slot \"{}\" must map names to attachments", w, slotName));
      for (auto& [attName, a] : atts.items())
        skin->attachments[size_t(si)][attName] =
            ReadAttachment(a, attName, fmt::format("{}: attachment \"{}/{}\"", w, slotName, attName));
    }
  }
  // Checked once all skins are read, since a slot may show an attachment that just one non-default
  // skin defines. An empty name means nothing is shown and passes.
  for (auto& s : d.slots) {
    bool known = s.attachment.empty();
    for (auto& sk : d.skins) known = known || sk.Find(s.index, s.attachment);
    if (!known)
      Fail(fmt::format("{}: slot \"{}\" shows \"{}\", which no skin defines", src, s.name, s.attachment));
  }

  // Read before the animations, whose event keys copy these values as their defaults.
  for (auto& [evName, evJ] : Object(j, "events", src).items()) {
    std::string w = fmt::format("{}: event \"{}\"", src, evName);
    if (!evJ.is_object()) Fail(w + ": must be an object");
    EventData e;
    e.name = evName;
    e.intValue = IntNum(evJ, "int", 0, w);
    e.floatValue = Num(evJ, "float", 0, w);
    e.stringValue = Str(evJ, "string", "", w);
    d.events[evName] = e;
  }

  for (auto& [animName, aj] : Object(j, "animations", src).items()) {
    std::string w = fmt::format("{}: animation \"{}\"", src, animName);
    if (!aj.is_object()) Fail(w + ": must be an object");
    Animation an;
    an.name = animName;
    float dur = 0;
    for (auto& [boneName, tj] : Object(aj, "bones", w).items()) {
      std::string bw = fmt::format("{} bone \"{}\"", w, boneName);
      BoneTimeline tl;
      tl.bone = d.BoneIndex(boneName);
      if (tl.bone < 0) Fail(bw + ": no such bone");
      if (!tj.is_object()) Fail(bw + ": must be an object");
      for (auto& [kind, keys] : tj.items()) {
        std::string kw = bw + " " + kind;
        if (kind == "rotate") {
          tl.rotate = ReadKeys<Key1>(keys, kw, dur, [](const json& k, Key1& key, const std::string& ww) {
            key.v = Num(k, "angle", 0, ww);
            key.curve = ReadCurve(k, ww);
          });
        } else if (kind == "translate" || kind == "scale") {
          // An axis left out of a key must have no effect: 1 for a scale, 0 for an offset. A scale
          // key with just "x": 2 therefore gives (2, 1).
          float def0 = kind == "scale" ? 1.f : 0.f;
          auto keysOut = ReadKeys<Key2>(keys, kw, dur, [def0](const json& k, Key2& key, const std::string& ww) {
            key.x = Num(k, "x", def0, ww);
            key.y = Num(k, "y", def0, ww);
            key.curve = ReadCurve(k, ww);
          });
          (kind == "scale" ? tl.scale : tl.translate) = std::move(keysOut);
        } else {
          Fail(fmt::format("{}: unknown timeline \"{}\" (rotate, translate, scale)", bw, kind));
        }
      }
      an.bones.push_back(std::move(tl));
    }
    for (auto& [slotName, tj] : Object(aj, "slots", w).items()) {
      std::string sw = fmt::format("{} slot \"{}\"", w, slotName);
      SlotTimeline tl;
      tl.slot = d.SlotIndex(slotName);
      if (tl.slot < 0) Fail(sw + ": no such slot");
      if (!tj.is_object()) Fail(sw + ": must be an object");
      for (auto& [kind, keys] : tj.items()) {
        std::string kw = sw + " " + kind;
        if (kind == "color") {
          tl.color = ReadKeys<ColorKey>(keys, kw, dur, [](const json& k, ColorKey& key, const std::string& ww) {
            if (!k.contains("color")) Fail(ww + ": needs a \"color\"");
            key.color = ReadColor(k["color"], ww);
            key.curve = ReadCurve(k, ww);
          });
        } else if (kind == "attachment") {
          int slot = tl.slot;
          tl.attachment = ReadKeys<AttachmentKey>(
              keys, kw, dur, [&d, slot](const json& k, AttachmentKey& key, const std::string& ww) {
                key.name = Str(k, "name", "", ww);
                bool known = key.name.empty();
                // One skin defining the name is enough, so a key may name a picture that the skin
                // in use lacks; Skin::Find then returns null for it.
                for (auto& s : d.skins) known = known || s.Find(slot, key.name);
                if (!known) Fail(fmt::format("{}: no skin defines \"{}\" for this slot", ww, key.name));
              });
        } else {
          Fail(fmt::format("{}: unknown timeline \"{}\" (color, attachment)", sw, kind));
        }
      }
      an.slots.push_back(std::move(tl));
    }
    an.events = ReadKeys<EventKey>(Array(aj, "events", w), w + " events", dur,
                                   [&d](const json& k, EventKey& key, const std::string& ww) {
                                     std::string n = Str(k, "name", "", ww);
                                     if (n.empty()) Fail(ww + ": an event needs a name");
                                     auto it = d.events.find(n);
                                     // Starts from the declared event, then each field present on
                                     // the key overrides it. With a declared int of 3, a key
                                     // giving just "float": 0.5 carries int 3 and float 0.5. An
                                     // undeclared event is accepted and starts from zeros, which
                                     // is why the name is set separately.
                                     if (it != d.events.end()) key.data = it->second;
                                     key.data.name = n;
                                     key.data.intValue = IntNum(k, "int", key.data.intValue, ww);
                                     key.data.floatValue = Num(k, "float", key.data.floatValue, ww);
                                     key.data.stringValue = Str(k, "string", key.data.stringValue, ww);
                                   });
    // An explicit duration can lengthen the animation but not cut off keys: with the last key at
    // 1.2, a duration of 1 gives 1.2 and 2 gives 2. This has to follow the event keys, as they
    // count towards dur too.
    an.duration = aj.contains("duration") ? std::max(Num(aj, "duration", 0, w), dur) : dur;
    d.animations[animName] = std::move(an);
  }
}

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

// What a file looked like when it was parsed: a rewritten file (a test, the stand-in reloading
// content) parses again instead of serving the old puppet.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

// Uses the error_code overloads, so a missing or unreadable file gives nullopt instead of an
// exception.
std::optional<FileStamp> StampOf(const std::string& path) {
  std::error_code ec;
  FileStamp st;
  st.size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  st.written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return st;
}

struct CacheEntry {
  std::shared_ptr<SkeletonData> data;
  FileStamp stamp;
};

struct PuppetCache {
  std::string dataDir;  // the data folder the entries were read under
  std::map<std::string, CacheEntry> entries;
};

// Callers hold CacheMutex. Another data folder (a new run, a test's own folder) starts afresh, so
// puppets of the last one are neither served nor kept alive.
PuppetCache& Cache() {
  static PuppetCache c;
  if (c.dataDir != Paths::streamingAssets) {
    c.entries.clear();
    c.dataDir = Paths::streamingAssets;
  }
  return c;
}

}  // namespace

// Besides ParseError, the JSON library's own exceptions are turned into a null result; other
// exceptions pass through. The error pointer may be null.
std::shared_ptr<SkeletonData> SkeletonData::FromJson(const json& j, const std::string& source, std::string* error) {
  auto d = std::make_shared<SkeletonData>();
  try {
    ParseInto(*d, j, source);
  } catch (const ParseError& e) {
    if (error) *error = e.what;
    return nullptr;
  } catch (const json::exception& e) {
    if (error) *error = fmt::format("{}: {}", source, e.what());
    return nullptr;
  }
  // A puppet without a name takes its source, which for Load is the path as the caller gave it.
  if (d->name.empty()) d->name = source;
  return d;
}

std::shared_ptr<SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& source,
                                                  std::string* error) {
  // The false argument turns off exceptions, so a syntax error comes back as a discarded value.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = source + ": not valid JSON";
    return nullptr;
  }
  return FromJson(j, source, error);
}

std::string SkeletonData::ResolvePath(const std::string& p) {
  std::string rel = p;
  // A bare name such as "hero" becomes "puppets/hero.json". A slash or a dot marks a path, so
  // "hero.json" is looked up directly in the data folder. A leading slash bypasses that folder.
  if (rel.find('/') == std::string::npos && rel.find('.') == std::string::npos) rel = "puppets/" + rel + ".json";
  if (!rel.empty() && rel[0] == '/') return rel;
  return Files::Join(Paths::streamingAssets, rel);
}

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path) {
  std::string full = ResolvePath(path);
  // Taken before the text is read. If the file is rewritten in between, the entry keeps the older
  // stamp, and the next Load sees the difference and parses again.
  auto stamp = StampOf(full);
  if (stamp) {
    // The lock covers the lookup but not the reading and parsing below, so a slow file doesn't
    // hold up other loads. Two threads may then parse the same file; the later one replaces the
    // entry, and both results remain valid.
    std::lock_guard lk(CacheMutex());
    auto& c = Cache();
    auto it = c.entries.find(full);
    if (it != c.entries.end() && it->second.stamp == *stamp) return it->second.data;
  }
  std::string why = full + ": not found";
  auto text = stamp ? Files::ReadText(full, &why) : std::nullopt;
  if (!text) {
    LogError("puppet \"{}\" not found ({})", path, why);
    return nullptr;
  }
  std::string err;
  auto d = Parse(*text, path, &err);
  if (!d) {
    LogError("puppet unreadable: {}", err);
    return nullptr;
  }
  std::lock_guard lk(CacheMutex());
  // Reached on success alone, so a failed load is tried again on the next call. Replacing an entry
  // doesn't disturb puppets holding the old data, which lives on through their shared pointers.
  Cache().entries[full] = CacheEntry{d, *stamp};
  return d;
}

// Drops just the cache's references; data still held elsewhere stays alive, and the next Load of
// that file makes a separate copy.
void SkeletonData::ClearCache() {
  std::lock_guard lk(CacheMutex());
  Cache().entries.clear();
}

// Goes through Cache(), so after a change of data folder it empties the old entries first and
// returns 0.
size_t SkeletonData::CachedCount() {
  std::lock_guard lk(CacheMutex());
  return Cache().entries.size();
}

}  // namespace yl
