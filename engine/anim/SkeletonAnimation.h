#pragma once
// A puppet in the world: loads its puppet file, plays animations on an AnimationState every
// frame, poses the skeleton on the object's transform and draws one quad per visible slot
// through the render module (sorted like sprites: sorting layer, order, depth).
//
// Scene fields: "skeletonData" (puppet name or path, also "puppet"), "skin", "animation"
// (initial, track 0), "loop" (default true), "timeScale" (default 1), "defaultMix", "color",
// "flipX" (mirrored), "unscaledTime", plus the renderer's "sortingLayerName" and "sortingOrder".
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"

namespace yl {

class SkeletonAnimation : public Renderer {
 public:
  SkeletonAnimation();
  ~SkeletonAnimation() override;

  // Loads a puppet now (code path; scene files use "skeletonData"). False if it failed.
  bool Initialize(const std::string& puppet);
  bool Initialize(SkeletonDataPtr data);
  bool valid() const { return skeleton_ != nullptr; }

  Skeleton* skeleton() const { return skeleton_.get(); }
  AnimationState* state() const { return state_.get(); }
  const std::string& PuppetName() const { return puppet_; }

  // Shortcuts for track 0 (or the given track); null entries for unknown names.
  TrackEntryPtr SetAnimation(int track, const std::string& name, bool loop);
  TrackEntryPtr AddAnimation(int track, const std::string& name, bool loop, float delay);
  TrackEntryPtr SetEmptyAnimation(int track, float mix);
  // Name of the animation current on track 0 ("" when none).
  std::string AnimationName() const;
  bool HasAnimation(const std::string& name) const;

  // Animation speed; the state's time scale.
  float timeScale() const;
  void SetTimeScale(float s);
  // Mirroring: the artwork faces right; flipped it faces left.
  void SetFlipX(bool flipped);
  bool FlipX() const;
  // Mesh colour (alpha fades the whole puppet).
  Color color() const;
  void SetColor(Color c);

  Bone* FindBone(const std::string& name) const { return skeleton_ ? skeleton_->FindBone(name) : nullptr; }

  bool unscaledTime = false;
  // Called after the animation was applied and before world positions are computed, so scripts
  // can adjust bones by hand.
  std::function<void(SkeletonAnimation&)> onUpdateLocal;

  void ReadSettings(SettingsReader& r) override;
  void Awake() override;
  void Update() override;
  void Emit(RenderContext& ctx) override;
  Rect WorldBounds() const override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

  // Advances the animation by dt (the frame's Update does this) and poses the skeleton.
  void Advance(float dt);
  // Poses the skeleton from the current state without advancing time.
  void Pose();

  // Draws into a list with a given world-to-screen mapping (Emit and the bench use it).
  void Draw(DrawList& dl, const Affine& worldToScreen, const MaterialParams& p) const;

 private:
  void HoldPictures(const SkeletonData& d);
  const TexturePtr& TextureFor(const Attachment* a) const;
  std::string puppet_, skin_, initial_;
  bool loop_ = true, flip_ = false;
  float timeScale_ = 1, defaultMix_ = 0;
  Color color_ = Color::White();
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  mutable std::map<const Attachment*, TexturePtr> textures_;
};

namespace AnimTweens {
// Fades the puppet's colour alpha (target = the component).
TweenPtr Fade(SkeletonAnimation* s, float alpha, float dur);
TweenPtr ColorTo(SkeletonAnimation* s, Color c, float dur);
}  // namespace AnimTweens

}  // namespace yl
