#pragma once
// Keeps its object on a bone of a puppet, every frame after the puppet is posed: the plank
// colliders of a float that bobs, a lantern carried in a hand.
//
//   {"type": "BoneFollower", "skeleton": "float", "bone": "shui3", "offset": [0, 0.6]}
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class BoneFollower : public yl::Component {
 public:
  // Scene settings.
  yl::Ref<yl::SkeletonAnimation> skeleton;
  std::string bone;
  // World units added to the bone's place.
  yl::Vec2 offset;
  bool followRotation = false;

  // Moves the object onto the bone now; false when the puppet or the bone is missing.
  bool Follow();

  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  void LateUpdate() override { Follow(); }
};
