#pragma once
// The village chapter's two creatures: the dog that sleeps until its bed's character is taken,
// then barks at random and blocks the lane until it is fed; the scholar behind the wall who sits
// reading, stands up when the wall breaks and runs off at the end of his scolding. Both run
// their way (the dog to its bowl, the scholar out through the hole) as a shared FleeCreature.
#include <functional>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Timer.h"
#include "engine/physics/Collider2D.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class PlayerCtrl;

class NPC_Rushi_Dog : public yl::Component {
 public:
  static constexpr float kBarkMin = 2, kBarkMax = 4.2f;
  static constexpr float kHeroWalkSpeed = 4;
  static constexpr float kSurpriseDelay = 0.5f;
  static constexpr int kBlockedTip = 106002;

  // Scene settings, in this order.
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Ref<yl::Transform> dogfarpoint;
  yl::Ref<yl::SkeletonAnimation> skeletonAnimation;
  yl::Ref<yl::GameObject> obstacleDog;
  yl::Ref<yl::BoxCollider2D> boxCollider;
  yl::Ref<yl::AudioSource> audioShout;
  yl::Ref<yl::AudioSource> audioEat;
  // Running state.
  yl::TimerHandle randomTimer;

  // The dog wakes: barks, keeps barking at random and sends the hero back behind its far point.
  void WakeUp();
  // Fed: quiet, out of the way, off to its bowl to eat.
  void Fed();
  bool IsAwake() const { return awake_; }
  bool Barking() const { return randomTimer && !randomTimer->IsDone(); }
  int Barks() const { return barks_; }

  // Scene fields; the driver also asks for awake, fed, barking, barks, blocking.
  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 private:
  void Bark();
  void NextBark();
  void Block();
  bool awake_ = false, fed_ = false;
  int barks_ = 0;
  yl::Subscription fledSub_;
};

class NPC_Rushi_Shusheng : public RoleTalkBase {
 public:
  static constexpr float kStandFade = 0.4f;

  // Scene settings, in this order.
  yl::Ref<yl::SkeletonAnimation> skelAnima_zuo;
  yl::Ref<yl::SkeletonAnimation> skelAnima_zhan;
  yl::Ref<Interactable_DropObject> interWall;
  yl::Ref<yl::AudioSource> audioSourceWalk;

  void Shock();
  void StandUp();
  bool Standing() const { return standing_; }
  bool Running() const { return running_; }

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  // Scene fields; the driver also asks for standing, running.
  void DeclareFields(yl::Fields& f) override;

 protected:
  void OnStart() override;

 private:
  bool standing_ = false, running_ = false;
  yl::Subscription fledSub_;
};
