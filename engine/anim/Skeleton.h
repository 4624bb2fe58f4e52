#pragma once
// One posed instance of a puppet: bones with a local pose and a world transform, slots with a
// colour and the picture they show. Poses are written by AnimationState::Apply (or by hand), then
// UpdateWorldTransform turns them into world positions.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace yl {

struct BonePose {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};
struct SlotPose {
  Color color;
  const Attachment* attachment = nullptr;
};
// A full local pose of a skeleton, what animations are evaluated into.
struct Pose {
  std::vector<BonePose> bones;
  std::vector<SlotPose> slots;
};

class Skeleton;

class Bone {
 public:
  Bone(const BoneData& d, Bone* parent) : data_(d), parent_(parent) {}
  const BoneData& Data() const { return data_; }
  const std::string& Name() const { return data_.name; }
  Bone* Parent() const { return parent_; }

  // Local pose (pixels and degrees, in the parent's space).
  BonePose local;

  // World transform from the last UpdateWorldTransform (world units).
  const Affine& World() const { return world_; }
  Vec2 WorldPosition() const { return {world_.tx, world_.ty}; }
  float WorldRotation() const;  // degrees; mirroring shows as a reflected angle
  // A point in this bone's space (pixels) in world units.
  Vec2 LocalToWorld(Vec2 p) const { return world_.Apply(p); }
  // Where the tip of the bone is (length along its x axis).
  Vec2 TipWorldPosition() const { return world_.Apply({data_.length, 0}); }

 private:
  friend class Skeleton;
  const BoneData& data_;
  Bone* parent_;
  Affine world_;
};

class Slot {
 public:
  Slot(const SlotData& d, Bone* bone) : data_(d), bone_(bone) {}
  const SlotData& Data() const { return data_; }
  const std::string& Name() const { return data_.name; }
  Bone* GetBone() const { return bone_; }
  Color color;
  const Attachment* attachment = nullptr;

 private:
  const SlotData& data_;
  Bone* bone_;
};

// The four corners of an attachment's picture in world units, counter-clockwise from the
// bottom left (uv (0,1), (1,1), (1,0), (0,0)).
struct AttachmentQuad {
  Vec2 corners[4];
};

class Skeleton {
 public:
  explicit Skeleton(SkeletonDataPtr data);
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const SkeletonData& Data() const { return *data_; }
  const SkeletonDataPtr& DataPtr() const { return data_; }

  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  // The setup pose as a Pose value.
  void SetupPose(Pose& out) const;
  void ApplyPose(const Pose& p);

  // Where the skeleton sits in the world (the object's transform); the skeleton's own
  // scale and position come on top of it.
  void SetRootMatrix(const Affine& m) { root_ = m; }
  const Affine& RootMatrix() const { return root_; }
  void UpdateWorldTransform();

  // Mirroring: scaleX -1 flips the puppet horizontally (around its root).
  float scaleX = 1, scaleY = 1;
  float x = 0, y = 0;  // offset in world units
  Color color;         // multiplies every slot's colour (alpha fades the whole puppet)

  Bone* FindBone(const std::string& name);
  Slot* FindSlot(const std::string& name);
  std::vector<Bone>& Bones() { return bones_; }
  const std::vector<Bone>& Bones() const { return bones_; }
  std::vector<Slot>& Slots() { return slots_; }  // draw order, back to front
  const std::vector<Slot>& Slots() const { return slots_; }

  // Skins: attachments are looked up in the current skin first, then in "default".
  bool SetSkin(const std::string& name);
  const Skin* CurrentSkin() const { return skin_; }
  const Attachment* GetAttachment(int slot, const std::string& name) const;
  // Shows the named attachment on a slot ("" hides it); false if the slot or name is unknown.
  bool SetAttachment(const std::string& slot, const std::string& name);

  // Picture corners of a slot's attachment; `w`/`h` are the picture's pixel size, used when the
  // attachment does not give its own.
  AttachmentQuad Quad(const Slot& s, float w, float h) const;
  // Colour a slot is drawn with (skeleton colour x slot colour).
  Color DrawColor(const Slot& s) const { return color * s.color; }

 private:
  SkeletonDataPtr data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  const Skin* skin_ = nullptr;
  Affine root_;
};

}  // namespace yl
