/*
 * Runs two scene creatures on one-way flags, timers and animation callbacks. The dog goes from
 * WakeUp, which starts a chain of bark timers, to Fed, which ends it; fed_ also keeps late
 * callbacks from barking or blocking again. The scholar changes skeletons in StandUp and leaves
 * when a dialogue message arrives. Delayed callbacks hold a Ref, so they can tell whether their
 * owner still exists.
 */
#include "game/chapters/rushi/RushiActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "game/chapters/kit/FleeCreature.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"

// The hero's x against the far point picks the branch. With the far point at x 10, a hero at 12 is
// startled, walked back after 0.5 s, and the lane closes in the move's callback; a hero at 10 or
// less has it closed at once, as happens when either reference is missing.
void NPC_Rushi_Dog::WakeUp() {
  if (awake_ || fed_) return;
  awake_ = true;
  Bark();
  NextBark();
  PlayerCtrl* hero = playerCtrl.Get();
  yl::Transform* far = dogfarpoint.Get();
  yl::Ref<NPC_Rushi_Dog> self(this);
  if (hero && far && hero->transform()->position().x > far->position().x) {
    // Too close: the dog sends him back behind its far point before the lane closes.
    hero->SetSkelAnimation("jingya", false);
    yl::AttachTimer(this, kSurpriseDelay, [self] {
      if (!self || !self->playerCtrl || !self->dogfarpoint) return;
      PlayerCtrl* h = self->playerCtrl.Get();
      h->SetFlipX(true);
      h->SetSpeed(kHeroWalkSpeed);
      h->ForceMoveToPos(self->dogfarpoint->position().xy(), true, [self] {
        if (!self) return;
        self->Block();
        if (PlayerCtrl* h2 = self->playerCtrl.Get()) {
          h2->SetFlipX(true);
          h2->SetSpeed(h2->baseMoveSpeed);
        }
        if (auto* tips = SceneTipHelper::Ins()) tips->TriggerCustomSceneTip(kBlockedTip);
      });
    });
    return;
  }
  Block();
  yl::AttachTimer(this, kSurpriseDelay, [self] {
    if (self && self->playerCtrl) self->playerCtrl->SetSkelAnimation("jingya", false);
  });
}

// The fed_ test matters because Block() can run late, from the walk's callback: a dog fed in the
// meantime must not get its obstacle back.
void NPC_Rushi_Dog::Block() {
  if (!fed_)
    if (auto* o = obstacleDog.Get()) o->SetActive(true);
}

void NPC_Rushi_Dog::Bark() {
  ++barks_;
  if (auto* sk = skeletonAnimation.Get(); sk && sk->valid()) {
    sk->SetAnimation(0, "shout", false);
    // Queued behind the one-shot "shout" on the same track, so the dog returns to idle without a
    // timer.
    sk->AddAnimation(0, "idle", true, 0);
  }
  if (auto* a = audioShout.Get()) a->Play();
}

// A timer fires once, after 2 to 4.2 s, and its callback starts the next, so the gaps vary.
// randomTimer holds the latest one, which is what Fed() and OnDestroy() cancel and Barking()
// reads.
void NPC_Rushi_Dog::NextBark() {
  yl::Ref<NPC_Rushi_Dog> self(this);
  randomTimer = yl::AttachTimer(this, yl::Random::Range(kBarkMin, kBarkMax), [self] {
    if (!self || self->fed_) return;
    self->Bark();
    self->NextBark();
  });
}

void NPC_Rushi_Dog::Fed() {
  if (fed_) return;
  fed_ = true;
  if (auto* box = boxCollider.Get()) box->SetIsTrigger(true);
  if (auto* drop = GetComponent<Interactable_DropObject>()) drop->SetCanDrop(false);
  if (randomTimer) randomTimer->Cancel();
  if (auto* a = audioShout.Get()) a->Stop();
  if (auto* o = obstacleDog.Get()) o->SetActive(false);
  if (auto* a = audioEat.Get()) a->Play();
  if (auto* sk = skeletonAnimation.Get()) sk->sortingLayerName = "OverPlayer";
  // The trot to the bowl is the shared run: "trot2" at 1.2 along the points the scene gives.
  auto* flee = GetComponent<FleeCreature>();
  if (!flee) {
    LLog::LogError("如是: 狗身上没有 FleeCreature, 去不了食盆");
    return;
  }
  yl::Ref<NPC_Rushi_Dog> self(this);
  // Subscribed before RunAway(), so the end of the run is caught even if it comes at once. The
  // time scale goes back to 1 so that eating doesn't keep the trot's speed.
  fledSub_ = flee->OnFledEvent.Listen([self] {
    if (!self) return;
    if (auto* s = self->skeletonAnimation.Get(); s && s->valid()) {
      s->SetTimeScale(1);
      s->SetAnimation(0, "eat", true);
    }
  });
  flee->RunAway();
}

void NPC_Rushi_Dog::OnDestroy() {
  if (randomTimer) randomTimer->Cancel();
}

void NPC_Rushi_Dog::DeclareFields(yl::Fields& f) {
  f.Ref("playerCtrl", playerCtrl)
      .Ref("dogfarpoint", dogfarpoint)
      .Ref("skeletonAnimation", skeletonAnimation)
      .Ref("obstacleDog", obstacleDog)
      .Ref("boxCollider", boxCollider)
      .Ref("audioShout", audioShout)
      .Ref("audioEat", audioEat)
      .State("awake", awake_)
      .State("fed", fed_)
      .State("barking", [this] { return Barking(); })
      .State("barks", barks_)
      .State("blocking", [this] { return bool(obstacleDog && obstacleDog->activeSelf()); });
}

void NPC_Rushi_Shusheng::OnStart() {
  if (!skelAnimation) skelAnimation = skelAnima_zuo;
  RoleTalkBase::OnStart();
  RegisterFSM({"idle", "chat_talk", "chat2_talk", "z_idle", "z_run", "talk"}, true);
}

void NPC_Rushi_Shusheng::Shock() { SetSkelAnimation("shock", false); }

void NPC_Rushi_Shusheng::StandUp() {
  if (standing_) return;
  standing_ = true;
  yl::SkeletonAnimation* zuo = skelAnima_zuo.Get();
  yl::SkeletonAnimation* zhan = skelAnima_zhan.Get();
  if (zuo) GameUtility::FadeSkelMeshRenderer(zuo, 1, 0, kStandFade, true);
  if (zhan) {
    zhan->gameObject()->SetActive(true);
    GameUtility::FadeSkelMeshRenderer(zhan, 0, 1, kStandFade, false);
    // Listening stops before skelAnimation changes and starts after it, so it leaves the seated
    // skeleton and takes up the standing one.
    StopListening();
    skelAnimation = zhan;
    ListenCompletion();
  }
  SetNewBaseState("z_idle");
  currentState.clear();
  SetSkelAnimation("z_idle", true);
}

// The base handles the line first. SS_TipChipWall then turns on the wall's drop collider, and
// SS_RunAway starts the run once, since running_ blocks repeats. The walking sound lasts until the
// flee event.
void NPC_Rushi_Shusheng::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "SS_TipChipWall") {
    if (auto* w = interWall.Get())
      if (auto* c = w->Collider2d()) c->SetEnabled(true);
  } else if (eventMsg == "SS_RunAway" && !running_) {
    running_ = true;
    SetSkelAnimation("z_run", true);
    if (auto* a = audioSourceWalk.Get()) a->Play();
    // He runs off the shared way, out through the broken wall, and is gone.
    auto* flee = GetComponent<FleeCreature>();
    if (!flee) {
      LLog::LogError("如是: 书生身上没有 FleeCreature, 跑不开");
      return;
    }
    yl::Ref<NPC_Rushi_Shusheng> self(this);
    fledSub_ = flee->OnFledEvent.Listen([self] {
      if (self && self->audioSourceWalk) self->audioSourceWalk->Stop();
    });
    flee->RunAway();
  }
}

// The talker's own fields are still read by hand (RoleTalkBase::ReadSettings, not overridden).
void NPC_Rushi_Shusheng::DeclareFields(yl::Fields& f) {
  f.Ref("skelAnima_zuo", skelAnima_zuo)
      .Ref("skelAnima_zhan", skelAnima_zhan)
      .Ref("interWall", interWall)
      .Ref("audioSourceWalk", audioSourceWalk)
      .State("standing", standing_)
      .State("running", running_);
}

YL_REGISTER_COMPONENT(NPC_Rushi_Dog);
YL_REGISTER_COMPONENT(NPC_Rushi_Shusheng);
