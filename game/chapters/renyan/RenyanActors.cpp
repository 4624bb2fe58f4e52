/*
 * Two components take the child and then the hero through one door. The child walks a three-point
 * curve once her second talk ends, and raises isBabyEnterDoor while she is still fading out near
 * its end. The hero's component polls that flag and its own isTalkEnd, set by the spoken line
 * "Enter_Door", then walks him along two chained moves and raises OnEnterDoor. Nothing here
 * changes the scene: whoever listens to OnEnterDoor does that.
 */
#include "game/chapters/renyan/RenyanActors.h"

#include <fmt/format.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/chapters/renyan/RenyanRules.h"
#include "game/world/BezierUtility.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"

// ---------------------------------------------------------------- the hero's way in

void AI_Renyan_Player::Start() {
  yl::Ref<AI_Renyan_Player> self(this);
  if (auto* h = playerCtrl.Get())
    lineSub_ = h->OnPlayerDubbingEndEvent.Listen([self](const std::string& msg) {
      if (self && msg == "Enter_Door") self->isTalkEnd = true;
    });
}

void AI_Renyan_Player::Update() {
  if (walking_ || entered_ || !isTalkEnd) return;
  // Without a child set, the end of the spoken line is enough; with one, she must also be far
  // enough along her curve.
  if (auto* b = baby.Get(); b && !b->isBabyEnterDoor) return;
  WalkIn();
}

void AI_Renyan_Player::WalkIn() {
  PlayerCtrl* h = playerCtrl.Get();
  if (!h || path.size() < 2 || !path[0] || !path[1]) return;
  // Set only after the path is known to be usable and before the first move starts: Update would
  // otherwise start the walk again on the next frame.
  walking_ = true;
  for (auto* j : yl::FindObjectsOfType<JoyStickManager>()) j->DisableInput();
  yl::Ref<AI_Renyan_Player> self(this);
  h->SetSpeed(2);
  h->ForceMoveToPos(path[0]->position().xy(), true, [self] {
    // The callback runs when the first leg is over, by which time this component or the hero may
    // be gone.
    if (!self || !self->playerCtrl) return;
    PlayerCtrl* p = self->playerCtrl.Get();
    p->Fade(false, 0.8f, 0.1f);
    p->SetSpeed(0.8f);
    p->ForceMoveToPos(self->path[1]->position().xy(), true, [self] {
      if (!self) return;
      if (auto* p2 = self->playerCtrl.Get()) {
        p2->ForceStop();
        if (auto* rb = p2->rigidbody2d.Get()) rb->SetSimulated(false);
      }
      self->walking_ = false;
      self->entered_ = true;
      self->OnEnterDoor.Invoke();
    });
  });
}

void AI_Renyan_Player::DeclareFields(yl::Fields& f) {
  f.Ref("baby", baby).Ref("playerCtrl", playerCtrl).Refs("path", path).Value("isTalkEnd", isTalkEnd);
}

bool AI_Renyan_Player::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "isTalkEnd") out = b(isTalkEnd);
  else if (name == "walking") out = b(walking_);
  else if (name == "entered") out = b(entered_);
  else return false;
  return true;
}

// ---------------------------------------------------------------- the child

void NPC_Renyan_Baby::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(animaList, true);
  if (!animaList.empty()) SetNewBaseState(animaList[0]);
  // The door refuses drops until "Baby_TalkEnd1" arrives in OnEndItemTalk; "Baby_TalkEnd2" then
  // sends her walking.
  if (auto* d = Interactable_DropObject_door.Get()) d->canBeDrop = false;
}

void NPC_Renyan_Baby::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "Baby_TalkEnd1") {
    if (auto* d = Interactable_DropObject_door.Get()) d->canBeDrop = true;
  } else if (eventMsg == "Baby_TalkEnd2") {
    StartEnterDoor();
  }
}

void NPC_Renyan_Baby::StartEnterDoor() {
  if (walking_ || isBabyEnterDoor) return;
  walking_ = true;
  t_ = 0;
  if (auto* s = skelAnimation.Get()) {
    s->SetFlipX(false);
    s->SetTimeScale(1.2f);
  }
  SetSkelAnimation("walk", true);
}

void NPC_Renyan_Baby::Update() {
  if (!walking_ || enterDoorPath.size() < 3) return;
  // At 0.42 per second the whole curve takes about 2.4 seconds, and the kInside mark of 0.8 is
  // passed after about 1.9.
  t_ += renyan::BabyWalk::kSpeed * yl::Time::deltaTime;
  float t = std::clamp(t_, 0.f, 1.f);
  for (auto& p : enterDoorPath)
    if (!p) return;
  yl::Vec3 at = BezierUtility::Bezier2(enterDoorPath[0]->position(), enterDoorPath[1]->position(),
                                       enterDoorPath[2]->position(), t);
  transform()->SetPosition(at);
  // From here the hero may follow, though she still has a fifth of the curve to go. Her alpha
  // falls over that stretch: at t = 0.9 it is 0.1 / 0.2 = 0.5, and at 1 it is 0.
  if (t >= renyan::BabyWalk::kInside) {
    isBabyEnterDoor = true;
    if (auto* s = skelAnimation.Get()) {
      yl::Color c = s->color();
      c.a = renyan::BabyWalk::Alpha(t);
      s->SetColor(c);
    }
  }
  // Tests the unclamped t_, since t stops at 1. The frame that passes 1 has by now put her on the
  // last point with alpha 0.
  if (t_ > 1) walking_ = false;
}

void NPC_Renyan_Baby::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("player", player);
  r.ReadRef("Interactable_DropObject_door", Interactable_DropObject_door);
  r.Read("animaList", animaList);
  r.ReadRefs("enterDoorPath", enterDoorPath);
}

bool NPC_Renyan_Baby::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "isBabyEnterDoor") out = b(isBabyEnterDoor);
  else if (name == "walking") out = b(walking_);
  else if (name == "t") out = fmt::format("{:.2f}", t_);
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(AI_Renyan_Player);
YL_REGISTER_COMPONENT(NPC_Renyan_Baby);
