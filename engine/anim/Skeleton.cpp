/*
 * Keeps the pose of one puppet and turns it into world-space picture corners. The setup pose or
 * ApplyPose fills the local bone values and slots, UpdateWorldTransform chains them into world
 * matrices, and Quad reads those. After a change to a pose, the root, the scale or the offset,
 * UpdateWorldTransform must run before Quad shows it. Bones, slots and attachments refer into the
 * shared data, which data_ keeps alive.
 */
#include "engine/anim/Skeleton.h"

#include <cmath>

namespace yl {

float Bone::WorldRotation() const { return std::atan2(world_.b, world_.a) * kRad2Deg; }

Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
  // Bones point at their parents inside bones_, so the vector must never grow after this.
  bones_.reserve(data_->bones.size());
  // A parent must stand before its children in the data: its address is taken here, and
  // UpdateWorldTransform relies on the same order.
  for (auto& b : data_->bones) bones_.emplace_back(b, b.parent >= 0 ? &bones_[size_t(b.parent)] : nullptr);
  slots_.reserve(data_->slots.size());
  for (auto& s : data_->slots) slots_.emplace_back(s, &bones_[size_t(s.bone)]);
  // Has to be set before the setup pose, which looks up the slots' attachments in this skin.
  skin_ = data_->skins.empty() ? nullptr : &data_->skins[0];
  SetToSetupPose();
  UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
  for (auto& b : bones_) {
    auto& d = b.Data();
    b.local = {d.x, d.y, d.rotation, d.scaleX, d.scaleY};
  }
}

void Skeleton::SetSlotsToSetupPose() {
  for (auto& s : slots_) {
    s.color = s.Data().color;
    s.attachment = s.Data().attachment.empty() ? nullptr : GetAttachment(s.Data().index, s.Data().attachment);
  }
}

void Skeleton::SetupPose(Pose& out) const {
  out.bones.resize(bones_.size());
  out.slots.resize(slots_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    auto& d = bones_[i].Data();
    out.bones[i] = {d.x, d.y, d.rotation, d.scaleX, d.scaleY};
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    auto& d = slots_[i].Data();
    out.slots[i] = {d.color, d.attachment.empty() ? nullptr : GetAttachment(int(i), d.attachment)};
  }
}

void Skeleton::ApplyPose(const Pose& p) {
  // A pose with fewer entries leaves the remaining bones and slots as they were.
  for (size_t i = 0; i < bones_.size() && i < p.bones.size(); ++i) bones_[i].local = p.bones[i];
  for (size_t i = 0; i < slots_.size() && i < p.slots.size(); ++i) {
    slots_[i].color = p.slots[i].color;
    slots_[i].attachment = p.slots[i].attachment;
  }
}

void Skeleton::UpdateWorldTransform() {
  float inv = 1.f / data_->pixelsPerUnit;
  // Pixels become world units here, once for the whole chain: at 100 pixels per unit a root bone
  // at x = 50 lands 0.5 from the origin. The offset x, y is already in world units and is not
  // divided.
  Affine base = root_ * Affine::TRS({x, y}, 0, {scaleX * inv, scaleY * inv});
  for (auto& b : bones_) {
    Affine local = Affine::TRS({b.local.x, b.local.y}, b.local.rotation, {b.local.scaleX, b.local.scaleY});
    b.world_ = (b.parent_ ? b.parent_->world_ : base) * local;
  }
}

Bone* Skeleton::FindBone(const std::string& name) {
  for (auto& b : bones_)
    if (b.Name() == name) return &b;
  return nullptr;
}

Slot* Skeleton::FindSlot(const std::string& name) {
  for (auto& s : slots_)
    if (s.Name() == name) return &s;
  return nullptr;
}

bool Skeleton::SetSkin(const std::string& name) {
  const Skin* s = data_->FindSkin(name);
  if (!s) return false;
  skin_ = s;
  // Slots may still show attachments of the previous skin, so they are looked up again; this also
  // resets slot colours and any attachment set by hand.
  SetSlotsToSetupPose();
  return true;
}

const Attachment* Skeleton::GetAttachment(int slot, const std::string& name) const {
  if (skin_)
    if (auto a = skin_->Find(slot, name)) return a;
  if (!data_->skins.empty()) return data_->skins[0].Find(slot, name);
  return nullptr;
}

bool Skeleton::SetAttachment(const std::string& slotName, const std::string& name) {
  Slot* s = FindSlot(slotName);
  if (!s) return false;
  if (name.empty()) {
    s->attachment = nullptr;
    return true;
  }
  const Attachment* a = GetAttachment(s->Data().index, name);
  if (!a) return false;
  s->attachment = a;
  return true;
}

AttachmentQuad Skeleton::Quad(const Slot& s, float w, float h) const {
  AttachmentQuad q;
  const Attachment* a = s.attachment;
  if (!a) return q;
  if (a->width > 0) w = a->width;
  if (a->height > 0) h = a->height;
  Affine m = s.GetBone()->World() * Affine::TRS({a->x, a->y}, a->rotation, {a->scaleX, a->scaleY});
  // The pivot is a fraction of the size: with pivot 0.5 and width 100, x runs from -50 to 50
  // before the bone's transform.
  float x0 = -a->pivot.x * w, y0 = -a->pivot.y * h;
  q.corners[0] = m.Apply({x0, y0});
  q.corners[1] = m.Apply({x0 + w, y0});
  q.corners[2] = m.Apply({x0 + w, y0 + h});
  q.corners[3] = m.Apply({x0, y0 + h});
  return q;
}

}  // namespace yl
