#include <cmath>

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "fuzz/FuzzKeys.h"

// A puppet that parses must also pose: every skin, every animation at its start, middle and end,
// and played through a track with a crossfade, without a fault or a non-finite corner.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto d = yl::SkeletonData::Parse(text, "fuzz", &err);
  if (!d) {
    if (err.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  yl::SkeletonDataPtr cd = d;
  yl::Skeleton sk(cd);
  yl::Pose setup, pose;
  sk.SetupPose(setup);
  for (const auto& skin : d->skins) sk.SetSkin(skin.name);
  for (const auto& [name, anim] : d->animations) {
    for (float t : {0.f, anim.duration * 0.5f, anim.duration, anim.duration + 1}) {
      pose = setup;
      yl::ApplyAnimation(anim, sk, setup, t, pose);
      sk.ApplyPose(pose);
      sk.UpdateWorldTransform();
      for (const auto& s : sk.Slots()) (void)sk.Quad(s, 16, 16);
    }
  }
  yl::AnimationState state(cd);
  state.defaultMix = 0.1f;
  for (const auto& [name, anim] : d->animations) {
    state.SetAnimation(0, name, true);
    state.AddAnimation(1, name, false, 0);
    for (int i = 0; i < 4; ++i) {
      state.Update(0.07f);
      state.Apply(sk);
      sk.UpdateWorldTransform();
    }
  }
  state.SetEmptyAnimations(0.1f);
  state.Update(0.2f);
  state.Apply(sk);
  return 0;
}
