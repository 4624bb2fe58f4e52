#pragma once
// Puppet assets: the shared, read-only description of a skeleton (bones, slots, skins,
// animations) read from content/puppets/<name>.json. The format is described in docs/puppets.md.
// Lengths are in the artist's pixels; `pixelsPerUnit` turns them into world units at draw time.
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace yl {

struct BoneData {
  std::string name;
  int index = 0;
  int parent = -1;  // index into SkeletonData::bones, always lower than `index`
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

// A picture placed in its bone's space.
struct Attachment {
  std::string name;
  std::string image;  // path under the data folder, e.g. "textures/puppets/hero/head.png"
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float width = 0, height = 0;  // pixels; 0 means the picture's own size
  Vec2 pivot{0.5f, 0.5f};       // where (x, y) sits on the picture, 0..1 from its bottom left
};

struct SlotData {
  std::string name;
  int index = 0;
  int bone = 0;
  Color color;
  std::string attachment;  // shown in the setup pose; "" = nothing
};

struct Skin {
  std::string name;
  // slot index -> attachment name -> attachment
  std::vector<std::map<std::string, Attachment>> attachments;
  const Attachment* Find(int slot, const std::string& name) const;
};

// How a key moves to the next one.
struct Curve {
  enum Kind : uint8_t { Linear, Stepped, Bezier } kind = Linear;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // Bezier handles, time and value both 0..1
  // Eased fraction for a linear fraction t in [0, 1].
  float Apply(float t) const;
};

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// One event key of an animation; the values start from the event's defaults.
struct EventKey {
  float time = 0;
  EventData data;
};

struct Key1 {
  float time = 0;
  float v = 0;
  Curve curve;
};
struct Key2 {
  float time = 0;
  float x = 0, y = 0;
  Curve curve;
};
struct ColorKey {
  float time = 0;
  Color color;
  Curve curve;
};
struct AttachmentKey {
  float time = 0;
  std::string name;  // "" hides the slot
};

struct BoneTimeline {
  int bone = 0;
  std::vector<Key1> rotate;     // degrees, added to the setup rotation
  std::vector<Key2> translate;  // pixels, added to the setup position
  std::vector<Key2> scale;      // multiplies the setup scale
};

struct SlotTimeline {
  int slot = 0;
  std::vector<ColorKey> color;  // replaces the setup colour
  std::vector<AttachmentKey> attachment;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
  std::vector<EventKey> events;  // sorted by time
};

class SkeletonData {
 public:
  std::string name;
  float pixelsPerUnit = 100;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;  // in draw order, back to front
  std::vector<Skin> skins;      // skins[0] is "default"
  std::map<std::string, EventData> events;
  std::map<std::string, Animation> animations;

  const BoneData* FindBone(const std::string& n) const;
  int BoneIndex(const std::string& n) const;
  int SlotIndex(const std::string& n) const;
  const Animation* FindAnimation(const std::string& n) const;
  const Skin* FindSkin(const std::string& n) const;

  // Parses a puppet file. Null with `error` set (naming what is wrong) on bad input.
  static std::shared_ptr<SkeletonData> Parse(const std::string& text, const std::string& source,
                                             std::string* error);
  static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& j, const std::string& source,
                                                std::string* error);
  // Parsed once per file (relative to the data folder, e.g. "puppets/hero.json" or just "hero")
  // and shared by every puppet showing it; the file is parsed again when it changed on disk or
  // the data folder did. Null and a log line when missing or bad.
  static std::shared_ptr<SkeletonData> Load(const std::string& path);
  static void ClearCache();
  static size_t CachedCount();
  // Where Load looks for a name: puppets/<name>.json under the data folder.
  static std::string ResolvePath(const std::string& nameOrPath);
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace yl
