/*
 * Drives the slope's characters: a rescuer made of two skeletons kept in step, and animals that
 * flee to a target. Once started, the rescuer is registered for updates while he is enabled, and
 * each update lets FollowBody correct the hand. Dialogue messages move him on: Save_Liezi starts
 * the carry, AskLiaomu opens the figure as a drop target and returns input, Hide fades him out.
 * The animal classes mostly fill in the fields of FleeCreature before its OnStart runs, and leave
 * the running to it.
 */
#include "game/chapters/xueshan/XueshanActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/RenderTweens.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/world/AI_Base.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"

namespace {
yl::SpriteRenderer* CoverOf(yl::SkeletonAnimation* figure) {
  if (!figure || figure->transform()->childCount() == 0) return nullptr;
  return figure->transform()->GetChild(0)->GetComponent<yl::SpriteRenderer>();
}

// Jumps to the start alpha before tweening, so a fade does not depend on the alpha an earlier one
// left behind.
void FadeFrom(yl::SkeletonAnimation* s, float from, float to, float dur) {
  if (!s) return;
  yl::Color c = s->color();
  c.a = from;
  s->SetColor(c);
  yl::AnimTweens::Fade(s, to, dur);
}
}  // namespace

bool NPC_Xueshan_Huqiu::FollowBody(yl::SkeletonAnimation* body, yl::SkeletonAnimation* hand) {
  if (!body || !hand || !body->state() || !hand->state()) return false;
  std::string name = body->AnimationName();
  // Without the name test the hand would restart its animation on each update. When the body goes
  // from idle to help_idle the hand is set once, and the next update finds the names equal.
  if (name.empty() || name == hand->AnimationName()) return false;
  yl::TrackEntryPtr cur = body->state()->GetCurrent(0);
  hand->SetAnimation(0, name, cur ? cur->loop : true);
  return true;
}

void NPC_Xueshan_Huqiu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(kStates, true);
  // One frame later, so the body has its first animation before the hand copies it.
  yl::Ref<NPC_Xueshan_Huqiu> self(this);
  yl::AttachTimer(this, 0, [self] {
    if (!self) return;
    // Set even if the object is inactive at this moment, so that a later OnEnable does the
    // registering. registered_ keeps the timer and OnEnable from both doing it.
    self->started_ = true;
    if (self->registered_ || !self->gameObject()->activeInHierarchy()) return;
    self->registered_ = true;
    self->RegisterUpdate();
  });
}

void NPC_Xueshan_Huqiu::OnEnable() {
  // Back on after being switched off: it follows again.
  if (!started_ || registered_) return;
  registered_ = true;
  RegisterUpdate();
}

void NPC_Xueshan_Huqiu::OnUpdate(float) {
  if (IsPlayUpdate) FollowBody(skelAnimation.Get(), skel_hand.Get());
}

void NPC_Xueshan_Huqiu::OnDisable() {
  if (!registered_) return;
  registered_ = false;
  UnRegisterUpdate();
}

void NPC_Xueshan_Huqiu::OnDestroyed() {
  // OnDisable may already have unregistered; the flag keeps the register and unregister calls
  // paired.
  if (registered_) UnRegisterUpdate();
  registered_ = false;
  RoleTalkBase::OnDestroyed();
}

void NPC_Xueshan_Huqiu::FadeAll(float from, float to, bool withCover) {
  FadeFrom(skelAnimation.Get(), from, to, kFade);
  FadeFrom(skel_hand.Get(), from, to, kFade);
  FadeFrom(skel_leizi.Get(), from, to, kFade);
  // The cover gets no start alpha: it fades from whatever it shows now, so a cover still
  // transparent does not flash up when everything fades out.
  if (withCover)
    if (auto* cover = CoverOf(skel_leizi.Get())) yl::RenderTweens::Fade(cover, to, kFade);
}

// The change of pose is hidden by the fade: alpha reaches 0 after 0.5 seconds, help_idle and the
// new parent come at 2, and the dialogue starts at 2 + 0.5 + 0.5 = 3 seconds. The input turned off
// here comes back on with AskLiaomu.
void NPC_Xueshan_Huqiu::SaveLiezi() {
  if (carrying_) return;
  carrying_ = true;
  if (auto* s = SceneUniversalMgr::Ins()) {
    if (auto* j = s->joyStickMgr.Get()) j->DisableInput();
    if (auto* h = s->playerCtrl.Get()) h->ForceStop();
  }
  FadeAll(1, 0, false);
  yl::Ref<NPC_Xueshan_Huqiu> self(this);
  yl::AttachTimer(this, kCarryDelay, [self] {
    if (!self) return;
    self->SetNewBaseState("help_idle");
    self->SetSkelAnimation("help_idle", true);
    if (auto* fig = self->skel_leizi.Get()) {
      fig->transform()->SetParent(self->transform(), true);
      fig->transform()->SetLocalPosition({0, 0, 0});
    }
    self->FadeAll(0, 1, false);
    yl::AttachTimer(self.Get(), kFade + kTalkDelay, [self] {
      if (!self) return;
      if (auto* d = yl::FindObjectOfType<SceneDubbingHelper>(true)) d->TriggerCustomDialogue(kCarryDialogue);
    });
  });
}

void NPC_Xueshan_Huqiu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "Save_Liezi") {
    SaveLiezi();
  } else if (eventMsg == "AskLiaomu") {
    if (auto* fig = skel_leizi.Get())
      if (auto* d = fig->GetComponent<Interactable_DropObject>()) d->SetCanDrop(true);
    if (auto* s = SceneUniversalMgr::Ins())
      if (auto* j = s->joyStickMgr.Get()) j->EnableInput();
  } else if (eventMsg == "Hide" && !gone_) {
    // Makes a repeated Hide do nothing. Listeners of OnHuqiuHide are told as the fade begins,
    // while the object itself goes inactive only after it.
    gone_ = true;
    FadeAll(1, 0, true);
    yl::Ref<NPC_Xueshan_Huqiu> self(this);
    yl::AttachTimer(this, kFade, [self] {
      if (self) self->gameObject()->SetActive(false);
    });
    OnHuqiuHide.Invoke();
  }
}

// The talker's own fields are read by hand (RoleTalkBase::ReadSettings).
void NPC_Xueshan_Huqiu::DeclareFields(yl::Fields& f) {
  f.Ref("skel_leizi", skel_leizi)
      .Ref("skel_hand", skel_hand)
      .Value("IsPlayUpdate", IsPlayUpdate)
      .State("carrying", carrying_)
      .State("gone", gone_)
      .State("handAnimation", [this] { return skel_hand ? skel_hand->AnimationName() : std::string(); });
}

AI_Xueshan_MiscAnima::AI_Xueshan_MiscAnima() {
  // The artwork faces left; each animal fades over its last second.
  isBasePoseRight = false;
  fadeOut = 1;
  duration = runawayDuartion;
  scaleBy = scaleRadio;
}

void AI_Xueshan_MiscAnima::DeclareAnima(yl::Fields& f) {
  f.Ref("runawayTarget", runawayTarget)
      .Ref("skelAnimation", skelAnimation)
      .Value("runawayDuartion", runawayDuartion)
      .Value("scaleRadio", scaleRadio)
      .State("fleeing", [this] { return IsFleeing(); })
      .State("fled", [this] { return HasFled(); });
}

void AI_Xueshan_MiscAnima::DeclareFields(yl::Fields& f) { DeclareAnima(f); }

void AI_Xueshan_MiscAnima::OnStart() {
  path.clear();
  if (runawayTarget) path.push_back(runawayTarget);
  // Copied again because the constructor only saw the defaults, 3 and -0.08; values given to the
  // fields since then reach FleeCreature here, before its own OnStart runs.
  duration = runawayDuartion;
  scaleBy = scaleRadio;
  if (skelAnimation && skelAnimation->gameObject() != gameObject())
    LLog::LogError("雪山: " + name() + " 的骨骼不在自己身上, 跑不起来");
  FleeCreature::OnStart();
}

void AI_Xueshan_MiscAnima::RunAway() { FleeCreature::RunAway(); }

bool AI_Xueshan_MiscAnima::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "RunAway") {
    RunAway();
    return true;
  }
  return FleeCreature::InvokeAction(action, args);
}

void AI_Xueshan_Pig::DeclareFields(yl::Fields& f) {
  DeclareAnima(f);
  f.Ref("randomPos", randomPos);
}

void AI_Xueshan_Pig::OnStart() {
  // The wanderer is handed over before the base classes start, and only if one is set.
  if (randomPos) wander = yl::Ref<AI_Base>(randomPos.Get());
  AI_Xueshan_MiscAnima::OnStart();
}

YL_REGISTER_COMPONENT(NPC_Xueshan_Huqiu);
YL_REGISTER_COMPONENT(AI_Xueshan_MiscAnima);
YL_REGISTER_COMPONENT(AI_Xueshan_Ma);
YL_REGISTER_COMPONENT(AI_Xueshan_Pig);
