/*
 * Copies a bone's world position plus an offset onto the object, once at Start, where a failure is
 * logged, and then on each LateUpdate, where a missing puppet or bone leaves the object in place
 * without a message.
 */
#include "game/chapters/kit/BoneFollower.h"

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

YL_REGISTER_COMPONENT(BoneFollower);

void BoneFollower::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("skeleton", skeleton);
  r.Read("bone", bone);
  r.Read("offset", offset);
  r.Read("followRotation", followRotation);
}

void BoneFollower::Start() {
  if (!Follow())
    yl::LogError("BoneFollower on \"{}\": no bone \"{}\" to follow", gameObject()->name(), bone);
}

bool BoneFollower::Follow() {
  yl::SkeletonAnimation* sk = skeleton.Get();
  yl::Bone* b = sk ? sk->FindBone(bone) : nullptr;
  if (!b) return false;
  yl::Vec2 at = b->WorldPosition() + offset;
  yl::Vec3 p = transform()->position();
  // The object keeps its own z, so following does not change its depth.
  transform()->SetPosition({at.x, at.y, p.z});
  if (followRotation) transform()->SetEulerAngles({0, 0, b->WorldRotation()});
  return true;
}
