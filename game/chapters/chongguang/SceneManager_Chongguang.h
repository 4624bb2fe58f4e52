#pragma once
// The third chapter, deeper in the caves: the hero comes down in a lift, clears the tree with fire
// or an axe-stroke, starts the waterwheel that raises a floating bridge, crosses it while it bobs
// and rides the repeating lift down to the way out. The waterwheel, the butterfly and the lift
// are wired in the scene over the shared actors; the script keeps the arrival, the tree, the
// bridge's heights that follow its puppet's bones, and the end.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class TweenLift;
class RideCarrier;

// One bone of the floating bridge in the riding frame's space (world units): where its setup pose
// puts it, where it is now, and how long it is.
struct BridgeBone {
  float setupX = 0, x = 0, y = 0, length = 0;
};

// The floating bridge's rule, without a scene.
struct FloatBridgeRule {
  static constexpr float kWalkingPull = 0.3f;
  static constexpr float kStandingPull = 0.95f;
  // The height the hero stands at over local x `a`: past the last bone (from its setup x to its
  // tip) that bone's; else the bone whose span [x_i, x_i+1) holds `a` (the last such span wins).
  // None when `a` is off the bones.
  static std::optional<float> Height(const std::vector<BridgeBone>& bones, float a, float offY);
  // The hero's next local place: pulled from `current` towards the bone height by 0.95 when
  // standing still, 0.3 when walking.
  static yl::Vec3 Step(yl::Vec3 current, std::optional<float> height, bool walking);
};

class SceneManager_Chongguang : public SceneManagerBase {
 public:
  static constexpr int kBoneCount = 8;
  static constexpr float kLiftArrivalY = -0.662f;
  static constexpr float kLiftArrivalTime = 2.456f;
  static constexpr float kBurnTime = 2;
  static constexpr float kFellTime = 1;

  // Scene settings.
  yl::Ref<yl::Transform> startpos1, startpos2, endposa;
  yl::Ref<yl::Transform> trans_Dianti;
  yl::Ref<yl::GameObject> diantiObstacle;
  yl::Ref<TriggerEvent> triggerSuccuss;
  yl::Ref<Interactable_DropObject> treeDrop;
  yl::Ref<yl::GameObject> fuqiaoGo;
  yl::Ref<yl::Transform> trans_fuqiaoParent;
  yl::Ref<yl::SkeletonAnimation> skele_fuqian_anima;
  float offY = 1;
  std::shared_ptr<yl::AudioClip> audioClip_treeKan;

  // Running state.
  std::vector<yl::Bone*> bones;
  int boneLength = 0;
  yl::Bone* lastBone = nullptr;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void CustomCutscenes() override;

  // The tree takes a character: "火" burns it away, "砍" fells it, anything else does nothing.
  void OnTreeDrop(const std::string& ch);
  // One physics step of the hero grounded on `ground`.
  void RideBridge(yl::GameObject* ground);
  // The bones now, in the riding frame's space.
  std::vector<BridgeBone> BoneSamples() const;
  void PlayerReachedEnd();

  void ReadSettings(yl::SettingsReader& r) override;
  // Besides the base's: "tree" (standing, burning, felling, gone), "flames" (shown or not),
  // "bones" (how many were found), "onBridge", "arrived", "ending".
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Arrived();
  void BurnTree(yl::GameObject* tree);
  void FellTree(yl::GameObject* tree);
  void DestroyTree();

  std::string treeState_ = "standing";
  yl::Ref<yl::GameObject> flames_;
  yl::Transform* heroParent_ = nullptr;
  bool arrived_ = false, ending_ = false, onBridge_ = false;
  yl::Subscription endSub_, groundSub_, treeSub_, liftSub_;
};
