/*
 * Runs the mountain chapter by reacting to events from the objects in its scene. OnInitLoadScene
 * subscribes to the roadblock, the door, the balance, the hero's footing and the hero's way in,
 * and each handler moves one part of the chapter on. Small latches (roadblock_, doorOpen_,
 * balanced_, ending_) keep a repeated event from running its step twice or, for the balance, hand
 * the camera over. Update leans the camera until the balance is level, and the chapter ends when
 * the hero's walk through the door raises OnEnterDoor.
 */
#include "game/chapters/renyan/SceneManager_Renyan.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/renyan/Balance.h"
#include "game/chapters/renyan/RenyanActors.h"
#include "game/chapters/renyan/RenyanRules.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/RendererGroups.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/world/CameraFollow.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStick.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

namespace {
// Touches the object only when its state really changes, because SwitchRamps asks for the same
// state again and again while the hero stands still. An unset reference is ignored.
void Switch(yl::Ref<yl::GameObject>& g, bool on) {
  if (auto* go = g.Get(); go && go->activeSelf() != on) go->SetActive(on);
}
bool Is(yl::GameObject* g, const yl::Ref<yl::GameObject>& r) { return g && r.Get() == g; }
bool On(const yl::Ref<yl::GameObject>& r) { return r && r->activeSelf(); }
}  // namespace

// The listeners hold a Ref and test it before use, so an event that arrives after this manager is
// gone does nothing. The two ramps on the left start dropped; the right-hand ones keep the state
// the scene gave them.
void SceneManager_Renyan::OnInitLoadScene() {
  yl::Ref<SceneManager_Renyan> self(this);
  if (auto* d = interable_dropObj_luzhang.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnRoadblockDrop(ch);
    }));
  if (auto* d = interable_dropObj_Door.Get())
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->OnDoorDrop();
    }));
  if (auto* b = balanceMgr.Get())
    subs_.push_back(b->OnBalanceEvent.Listen([self] {
      if (self) self->OnBalanced();
    }));
  if (PlayerCtrl* h = Hero())
    subs_.push_back(h->OnUnderFootChangeUpdateEvent.Listen([self](yl::GameObject* g) {
      if (self) self->SwitchRamps(g);
    }));
  // Entering this zone drops both left-hand ramps whatever the stick says.
  if (auto* z = ground_platfrom2Exit.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (!self) return;
      Switch(self->ground_leftUp, false);
      Switch(self->ground_balance, false);
    }));
  if (auto* p = AI_renyan_Player.Get())
    subs_.push_back(p->OnEnterDoor.Listen([self] {
      // Only the first arrival loads the next scene.
      if (!self || self->ending_) return;
      self->ending_ = true;
      self->LoadNextScene();
    }));
  Switch(ground_balance, false);
  Switch(ground_leftUp, false);
}

float SceneManager_Renyan::StickH() const {
  float h = joyStick ? joyStick->h : 0;
  // On a desktop the keys walk the hero without the stick.
  if (h == 0)
    if (PlayerCtrl* p = Hero()) h = p->ReadH();
  return h;
}

// Without a stick this is 0, which RampSwitch takes as "not down": a sideways key alone can then
// raise a ramp.
float SceneManager_Renyan::StickV() const { return joyStick ? joyStick->v : 0; }

// Works from the ground under the hero's feet and the stick. On ground_platfrom, h = -0.5 with v =
// 0 raises ground_leftUp and v = -0.5 drops it, while v = -0.1 falls between the two limits and
// leaves it as it is. With no ground nothing changes.
void SceneManager_Renyan::SwitchRamps(yl::GameObject* g) {
  if (!g) return;
  float h = StickH(), v = StickV();
  auto apply = [&](renyan::Ramp r, yl::Ref<yl::GameObject>& ramp) {
    if (auto s = renyan::RampSwitch(r, h, v)) Switch(ramp, *s);
  };
  if (Is(g, ground_platfrom)) apply(renyan::Ramp::LeftUp, ground_leftUp);
  else if (Is(g, ground_platfrom2)) apply(renyan::Ramp::Balance, ground_balance);
  else if (Is(g, groundRight_platfrom2)) apply(renyan::Ramp::Right1, groundRight1);
  else if (Is(g, groundRight_platfrom3)) apply(renyan::Ramp::Right2, groundRight2);
  // Off while the hero stands on groundRight2 or groundRight3, and back on as soon as he stands on
  // any other ground.
  Switch(ground_balanceright, !Is(g, groundRight2) && !Is(g, groundRight3));
  // On these three grounds both right-hand ramps are dropped without asking the stick.
  if (Is(g, groundBigRight1) || Is(g, groundBigRight2) || Is(g, groundRight3)) {
    Switch(groundRight1, false);
    Switch(groundRight2, false);
  }
}

void SceneManager_Renyan::Update() {
  if (!IsPlayUpdate || balanced_) return;
  PlayerCtrl* h = Hero();
  CameraFollow* cam = cameraFollow.Get();
  if (!h || !cam) return;
  // With the default areas the lean peaks at x = 37.65, where the two ranges meet. At x = 34.325,
  // halfway up the first, the target is 6.96 / 2 = 3.48, and it is 3.48 again at x = 41.15,
  // halfway down the second.
  float target = renyan::CameraLean(h->transform()->localPosition().x, playerArea, playerArea2, cameraOffsetX);
  // Closes a share of the gap each frame: at 60 frames a second 2/60, about 3 percent. The cap at
  // 1 matters for frames longer than half a second, which would otherwise overshoot the target.
  cam->offsetX += (target - cam->offsetX) * std::min(2 * yl::Time::deltaTime, 1.f);
}

void SceneManager_Renyan::OnBalanced() {
  // Stops Update from steering offsetX, which would pull against the tween below that brings it
  // back to 0.
  balanced_ = true;
  if (auto* t = SceneHelpTipHelper::Ins()) t->RemoveHelpTip(kBalanceTip, true);
  if (auto* o = obstacle_balance.Get()) {
    o->SetActive(false);
    yl::Destroy(o);
  }
  if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kBalancedLine);
  if (auto* cam = cameraFollow.Get()) {
    yl::Ref<CameraFollow> c(cam);
    yl::Tweens::Float(cam->offsetX, 0, 1, [c](float v) {
      if (c) c->offsetX = v;
    })->SetEase(yl::Ease::Linear)->SetTarget(cam);
  }
}

void SceneManager_Renyan::OnRoadblockDrop(const std::string& ch) {
  Interactable_DropObject* d = interable_dropObj_luzhang.Get();
  // Once burning or chopping has begun, further drops are ignored, so the two effects cannot
  // overlap.
  if (!d || roadblock_ != "standing") return;
  yl::GameObject* go = d->gameObject();
  yl::Ref<SceneManager_Renyan> self(this);
  // Fire burns the block and 砍 (chop) cuts it away; another character leaves it standing, ready
  // for the next drop.
  if (ch == "火") {
    roadblock_ = "burning";
    if (go->transform()->childCount() > 0) go->transform()->GetChild(0)->gameObject()->SetActive(true);
    if (auto* sr = go->GetComponent<yl::SpriteRenderer>()) {
      yl::Ref<yl::SpriteRenderer> ref(sr);
      yl::Tweens::Float(-0.1f, 1, kBurnTime, [ref](float v) {
        if (!ref) return;
        yl::MaterialPropertyBlock b;
        // The block is read back before FadeAmount is written, so the renderer's other overrides
        // stay in place.
        ref->GetPropertyBlock(b);
        b.SetFloat(ShaderParamUtility::FadeAmount, v);
        ref->SetPropertyBlock(b);
      })->SetTarget(sr)->OnComplete([self] {
        if (self) self->RoadblockGone();
      });
    } else {
      // With no sprite to fade, a timer of the same length still clears the way; the chopping
      // branch does likewise when there is no renderer group.
      yl::AttachTimer(this, kBurnTime, [self] {
        if (self) self->RoadblockGone();
      });
    }
  } else if (ch == "砍") {
    roadblock_ = "chopping";
    if (auto* g = go->GetComponent<SpriteRendererGroup>()) {
      g->DoFade(0, kChopTime)->OnComplete([self] {
        if (self) self->RoadblockGone();
      });
    } else {
      yl::AttachTimer(this, kChopTime, [self] {
        if (self) self->RoadblockGone();
      });
    }
  }
}

// Every branch of OnRoadblockDrop ends here. The object is switched off only now, so that it stays
// in the scene while its effect plays.
void SceneManager_Renyan::RoadblockGone() {
  roadblock_ = "gone";
  if (auto* d = interable_dropObj_luzhang.Get()) d->gameObject()->SetActive(false);
}

void SceneManager_Renyan::OnDoorDrop() {
  if (doorOpen_) return;
  doorOpen_ = true;
  if (auto* a = doorAnima.Get()) {
    // The animator is enabled first, then asked for the state; a controller without "open" is left
    // to whatever it does when enabled.
    a->SetEnabled(true);
    if (a->HasState(kDoorOpenState)) a->Play(kDoorOpenState);
  }
  yl::Ref<SceneManager_Renyan> self(this);
  // The line waits 1.5 seconds after the door starts to open. Positions are read when the timer
  // fires, not at the drop, because the hero can move in between.
  yl::AttachTimer(this, kDoorTalkDelay, [self] {
    if (!self) return;
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kDoorLine);
    PlayerCtrl* h = self->Hero();
    NPC_Renyan_Baby* b = self->npc_Baby.Get();
    if (h) h->ForceStop();
    if (h && b) {
      bool babyRight = b->transform()->position().x > h->transform()->position().x;
      // Both get the same flag, taken from which side of the hero the child is on.
      h->SetFlipX(babyRight);
      if (auto* s = b->skelAnimation.Get()) s->SetFlipX(babyRight);
    }
  });
}

void SceneManager_Renyan::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("interable_dropObj_luzhang", interable_dropObj_luzhang);
  r.ReadRef("interable_dropObj_Door", interable_dropObj_Door);
  r.ReadRef("joyStick", joyStick);
  r.ReadRef("balanceMgr", balanceMgr);
  r.ReadRef("ground_leftUp", ground_leftUp);
  r.ReadRef("ground_platfrom", ground_platfrom);
  r.ReadRef("ground_platfrom2", ground_platfrom2);
  r.ReadRef("ground_balance", ground_balance);
  r.ReadRef("ground_balanceright", ground_balanceright);
  r.ReadRef("groundRight_platfrom2", groundRight_platfrom2);
  r.ReadRef("groundRight_platfrom3", groundRight_platfrom3);
  r.ReadRef("groundRight1", groundRight1);
  r.ReadRef("groundRight2", groundRight2);
  r.ReadRef("groundRight3", groundRight3);
  r.ReadRef("groundBigRight1", groundBigRight1);
  r.ReadRef("groundBigRight2", groundBigRight2);
  r.ReadRef("ground_platfrom2Exit", ground_platfrom2Exit);
  r.ReadRef("doorAnima", doorAnima);
  r.ReadRef("npc_Baby", npc_Baby);
  r.ReadRef("AI_renyan_Player", AI_renyan_Player);
  r.ReadRef("obstacle_balance", obstacle_balance);
  r.Read("playerArea", playerArea);
  r.Read("playerArea2", playerArea2);
  r.Read("cameraOffsetX", cameraOffsetX);
  r.Read("IsPlayUpdate", IsPlayUpdate);
  r.ReadRef("cameraFollow", cameraFollow);
}

// The ramps are answered from their live active state, so an unset ramp reads as false. Unknown
// names go on to the base.
bool SceneManager_Renyan::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "roadblock") out = roadblock_;
  else if (name == "doorOpen") out = b(doorOpen_);
  else if (name == "balanced") out = b(balanced_);
  else if (name == "cameraOffset") out = std::to_string(cameraFollow ? cameraFollow->offsetX : 0.f);
  else if (name == "leftUp") out = b(On(ground_leftUp));
  else if (name == "balanceRamp") out = b(On(ground_balance));
  else if (name == "right1") out = b(On(groundRight1));
  else if (name == "right2") out = b(On(groundRight2));
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Renyan);
