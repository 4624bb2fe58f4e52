#pragma once
// The snow slope's actors: the rescuer kneeling by the figure in the snow, whose hand puppet
// plays whatever the body plays, and the animals that bolt when the valley's hush is taken.
// The animals are the shared fleeing creature under the names and fields the scene uses.
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "game/chapters/kit/FleeCreature.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;

class NPC_Xueshan_Huqiu : public RoleTalkBase, public IGameUpdateHandler {
 public:
  static constexpr float kFade = 0.5f, kCarryDelay = 2, kTalkDelay = 0.5f;
  static constexpr int kCarryDialogue = 10904001;
  static inline const std::vector<std::string> kStates{"idle", "talk", "help", "help_talk", "help_idle"};

  yl::Event<> OnHuqiuHide;
  // Scene settings, in this order.
  yl::Ref<yl::SkeletonAnimation> skel_leizi;  // the figure: drop target closed, first child its cover
  yl::Ref<yl::SkeletonAnimation> skel_hand;

  // The hand takes the body's animation whenever they differ; true when it changed the hand.
  static bool FollowBody(yl::SkeletonAnimation* body, yl::SkeletonAnimation* hand);

  void OnUpdate(float dt) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void OnEnable() override;
  void OnDisable() override;
  void DeclareFields(yl::Fields& f) override;
  bool Carrying() const { return carrying_; }
  bool Gone() const { return gone_; }

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void FadeAll(float from, float to, bool withCover);
  void SaveLiezi();
  bool carrying_ = false, gone_ = false, registered_ = false, started_ = false;
};

// A slope animal: runs to its target when told, shrinking into the distance and fading out.
class AI_Xueshan_MiscAnima : public FleeCreature {
 public:
  yl::Ref<yl::Transform> runawayTarget;
  yl::Ref<yl::SkeletonAnimation> skelAnimation;
  float runawayDuartion = 3;
  float scaleRadio = -0.08f;

  AI_Xueshan_MiscAnima();
  virtual void RunAway();
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 protected:
  void DeclareAnima(yl::Fields& f);
  void OnStart() override;
};

class AI_Xueshan_Ma : public AI_Xueshan_MiscAnima {};

// The pig wanders until it flees; it stops wandering first and bolts a moment later.
class AI_Xueshan_Pig : public AI_Xueshan_MiscAnima {
 public:
  static constexpr float kStopDelay = 0.1f;
  yl::Ref<AIRandomPosition> randomPos;
  AI_Xueshan_Pig() { startDelay = kStopDelay; }
  void DeclareFields(yl::Fields& f) override;

 protected:
  void OnStart() override;
};
