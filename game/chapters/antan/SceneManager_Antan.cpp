/*
 * Runs the cave chapter by reacting to scene events. OnInitLoadScene finds the hero and subscribes
 * the handlers for drops, pickups, drags and the lift zone; CustomCutscenes starts the walk-in,
 * which reports its end through isCutscenesEnd. The handlers keep small flags and a count that
 * DriverGet exposes, and lifting_ also blocks a second ride or a restart once the lift has been
 * taken. LiftRide is the way out: it takes control from the player, rides, and loads the next
 * scene.
 */
#include "game/chapters/antan/SceneManager_Antan.h"

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "game/audio/MyAudioSource.h"
#include "game/chapters/antan/AntanActors.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/SceneTweens.h"
#include "game/chapters/kit/TweenLift.h"
#include "game/core/LLog.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// Equals the longer of the two fade durations given in StoneCrumbles, so the stone is not
// destroyed in the middle of its fade.
constexpr float kStoneGone = 1.5f;

SceneUniversalMgr* Services() { return yl::FindObjectOfType<SceneUniversalMgr>(true); }

JoyStickManager* Joystick() {
  // The joystick registered with the scene services comes first; the search is the fallback.
  if (auto* s = Services(); s && s->joyStickMgr) return s->joyStickMgr.Get();
  return yl::FindObjectOfType<JoyStickManager>(true);
}

void SetSortingLayer(yl::GameObject* go, const char* layer) {
  for (auto* r : go->GetComponentsInChildren<yl::Renderer>(true)) r->sortingLayerName = layer;
}
}  // namespace

void SceneManager_Antan::OnInitLoadScene() {
  SetDialogInCave(true);
  if (auto* s = Services()) playerCtrl = s->playerCtrl;
  // Hero() fills in when the services are absent or hold no player. The handlers below read
  // playerCtrl when they run.
  if (!playerCtrl) playerCtrl = yl::Ref<PlayerCtrl>(Hero());

  yl::Ref<SceneManager_Antan> self(this);
  // Ties a drop target's success event to a member function. An unset target is skipped, so a
  // scene may leave some out, and the handler runs only while this manager still exists.
  auto drop = [&](Interactable_DropObject* target, void (SceneManager_Antan::*handler)()) {
    if (!target) return;
    subs_.push_back(target->OnSuccessDropEvent.Listen([self, handler](Interactable_DropObject*, const std::string&) {
      if (self) (self.Get()->*handler)();
    }));
  };
  drop(interDrop_player.Get(), &SceneManager_Antan::HeroGetsCandle);
  drop(interDrop_BigStore.Get(), &SceneManager_Antan::StoneCrumbles);
  drop(interDrop_fire.Get(), &SceneManager_Antan::FirePlaced);
  if (auto* fire = inter_fire.Get())
    subs_.push_back(fire->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->FireTakenAgain();
    }));
  if (auto* candle = inter_lazhu.Get()) {
    subs_.push_back(candle->OnDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->CandleDragged(true);
    }));
    subs_.push_back(candle->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->CandleDragged(false);
    }));
  }
  // The bridge carries the hero while he stands on it (the carrier watches his ground).
  if (qiaoGround && !BridgeCarrier()) LLog::LogWarning("SceneManager_Antan: 石桥的地面上没有 RideCarrier", this);
  if (auto* lift = triggerDianti.Get())
    subs_.push_back(lift->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->LiftRide();
    }));
  // Taking an insect and ending its drag are a pair: the first raises chongCount and the second
  // lowers it, so the count follows how many are held.
  for (auto& ref : inter_chongs) {
    Interactable_Object* insect = ref.Get();
    if (!insect) continue;
    subs_.push_back(insect->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->InsectTaken();
    }));
    subs_.push_back(insect->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->InsectPutBack();
    }));
  }
}

void SceneManager_Antan::CustomCutscenes() {
  // Cleared before the routine starts; each path through WalkIn has to set it again, or the
  // cutscene would not be reported as finished.
  isCutscenesEnd = false;
  if (auto* hero = playerCtrl.Get()) hero->ForceStop();
  yl::StartRoutine(this, WalkIn());
}

yl::Routine SceneManager_Antan::WalkIn() {
  // Down from the ledge first: the walk starts once he stands.
  co_await yl::Until([this] { return !playerCtrl || playerCtrl->IsGround; });
  co_await yl::Seconds(kWalkInDelay);
  // Fetched after the waits, because a pointer taken earlier could be stale by now.
  PlayerCtrl* hero = playerCtrl.Get();
  yl::Transform* to = start1Pos.Get();
  // With nobody to move or nowhere to go, the cutscene ends at once instead of waiting for a walk
  // that cannot happen.
  if (!hero || !to) {
    isCutscenesEnd = true;
    co_return;
  }
  yl::Vec3 p = to->position();
  yl::Ref<SceneManager_Antan> self(this);
  hero->ForceMoveToPos({p.x, p.y}, false, [self] {
    if (self) self->isCutscenesEnd = true;
  });
}

void SceneManager_Antan::OnEndCutscenes() {
  SceneManagerBase::OnEndCutscenes();
  // The walk-in stopped him; the stick is his again.
  if (auto* hero = playerCtrl.Get()) hero->ResumeMove();
}

// Moves the candle from the scene to the hero: his first child object is switched on and the loose
// candle is hidden. Without a hero nothing changes, so candle_ stays false.
void SceneManager_Antan::HeroGetsCandle() {
  PlayerCtrl* hero = playerCtrl.Get();
  if (!hero) return;
  candle_ = true;
  hero->SetIsGetCandel(true);
  if (hero->transform()->childCount() > 0) hero->transform()->GetChild(0)->gameObject()->SetActive(true);
  if (auto* candle = inter_lazhu.Get()) candle->gameObject()->SetActive(false);
}

void SceneManager_Antan::StoneCrumbles() {
  Interactable_DropObject* target = interDrop_BigStore.Get();
  // The flag makes a repeated drop harmless while the stone is still fading; a second run would
  // start another fade and another timer.
  if (!target || stoneCrumbled_) return;
  stoneCrumbled_ = true;
  yl::GameObject* stone = target->gameObject();
  // The collider goes first, so the target stops taking part in collisions while its pieces fall.
  if (auto* c = target->Collider2d()) c->SetEnabled(false);
  kit::StartSceneTween(stone, {{"tween", "fade"}, {"to", 0}, {"duration", {1, 1.5}}, {"ease", "Linear"}});
  // Turning simulation on hands the stone's bodies to physics while the fade runs.
  for (auto* body : stone->GetComponentsInChildren<yl::Rigidbody2D>(true)) body->SetSimulated(true);
  // The timer checks this reference, since the stone may already be gone when it fires.
  yl::Ref<yl::GameObject> go(stone);
  yl::AttachTimer(this, kStoneGone, [go] {
    if (auto* o = go.Get()) yl::Destroy(o);
  });
}

// Puts the fire at its fixed place. The drop target's collider stays off while the fire is there,
// and FireTakenAgain turns it back on so the fire can be dropped again.
void SceneManager_Antan::FirePlaced() {
  if (auto* target = interDrop_fire.Get())
    if (auto* c = target->Collider2d()) c->SetEnabled(false);
  Interactable_Object* fire = inter_fire.Get();
  if (!fire) return;
  firePlaced_ = true;
  // A fire made in the strip (split off the candle's character) still lights the lamp: the one
  // fire of the cave goes there, and a glyph of it left in the strip no longer stands for it.
  if (!fire->IsActive) fire->Show(false);
  if (fire->linkSingleChar) fire->SetUnLinkChar();
  fire->SetInteractAble(true);
  // Without gravity the fire stays at kFirePlace after the short move instead of sinking away from
  // it.
  fire->SetGravityScale0();
  yl::Tweens::Move(fire->transform(), kFirePlace, kFireMoveTime);
}

void SceneManager_Antan::FireTakenAgain() {
  firePlaced_ = false;
  if (auto* target = interDrop_fire.Get())
    if (auto* c = target->Collider2d()) c->SetEnabled(true);
}

void SceneManager_Antan::CandleDragged(bool dragging) {
  // The dragged candle is drawn on its own sorting layer and returns to the scene's layer when the
  // drag ends.
  if (auto* candle = inter_lazhu.Get()) SetSortingLayer(candle->gameObject(), dragging ? kDraggedLayer : kSceneLayer);
}

void SceneManager_Antan::InsectTaken() {
  ++chongCount;
  // The third insect held brings the count to 3 and reports. Putting one back gives 2, and taking
  // it again reports again, so the report has to tolerate repeats.
  if (chongCount >= kInsectsForAchievement) Achievements::Report(kInsectAchievement, 1);
}

void SceneManager_Antan::InsectPutBack() {
  // The count stops at zero, so a drag that ends without a counted take cannot push it negative.
  if (chongCount > 0) --chongCount;
}

// Returns null both when no ground is set and when the ground has no carrier; callers check for
// either with one test.
RideCarrier* SceneManager_Antan::BridgeCarrier() const {
  yl::GameObject* ground = qiaoGround.Get();
  return ground ? ground->GetComponent<RideCarrier>() : nullptr;
}

// Ends the chapter: input and interface go off, the hero is fixed to the lift, the sound plays,
// and the next scene loads when the ride ends.
void SceneManager_Antan::LiftRide() {
  // The hero may touch the zone with more than one collider: one ride only.
  if (lifting_ || IsQuitting()) return;
  TriggerEvent* zone = triggerDianti.Get();
  if (!zone) return;
  // Set before the steps below, so a further zone event, or a restart zone touched on the way up,
  // is ignored.
  lifting_ = true;
  chapterfx::SetGlobalInput(false);
  if (auto* j = Joystick()) j->DisableInput();
  if (auto* ui = UI_Manager::Current()) ui->Hide();
  // The bridge's carrier is switched off before the lift's carrier takes the hero, so the two do
  // not both carry him.
  if (auto* bridge = BridgeCarrier()) bridge->SetEnabled(false);
  if (auto* b = butterAI_2.Get()) b->FlyToEndPos();
  PlayerCtrl* hero = playerCtrl.Get();
  // The zone is the lift's sensor: the lift (carrier and tweens) is the zone or holds it.
  auto* carrier = zone->gameObject()->GetComponentInParent<RideCarrier>();
  if (hero) {
    // He is stopped before being attached, so a walk in progress does not go on during the ride.
    hero->ForceStop();
    if (carrier) {
      carrier->Attach(hero->gameObject());
    } else if (auto* body = hero->GetComponent<yl::Rigidbody2D>()) {
      // With no carrier to hold him, his body at least leaves the physics simulation.
      body->SetSimulated(false);
    }
  }
  if (auto* sound = zone->GetComponent<MyAudioSource>()) sound->Play();
  auto* lift = zone->gameObject()->GetComponentInParent<TweenLift>();
  yl::Ref<SceneManager_Antan> self(this);
  // Ride is called only if a lift was found. If there is none or it refuses, the next scene loads
  // at once; input is already off, so staying here would leave the player stuck.
  if (!lift || !lift->Ride()) {
    LLog::LogWarning("SceneManager_Antan: 升降台没有路线，直接结束本章", this);
    LoadNextScene();
    return;
  }
  // Subscribed after Ride has accepted, so the scene load waits for this ride's end.
  subs_.push_back(lift->OnRideEndEvent.Listen([self] {
    if (self) self->LoadNextScene();
  }));
}

// The collider is not used, which lets InvokeAction pass null.
void SceneManager_Antan::RestartByZone(yl::Collider2D*) {
  if (lifting_) return;
  RestartCurrentScene();
}

void SceneManager_Antan::ReadSettings(yl::SettingsReader& r) {
  // The base reads its own settings from the same reader before the chapter's references are
  // added.
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("triggerDianti", triggerDianti);
  r.ReadRef("inter_lazhu", inter_lazhu);
  r.ReadRef("inter_fire", inter_fire);
  r.ReadRef("interDrop_BigStore", interDrop_BigStore);
  r.ReadRef("interDrop_player", interDrop_player);
  r.ReadRef("interDrop_fire", interDrop_fire);
  r.ReadRef("qiaoGround", qiaoGround);
  r.ReadRef("start1Pos", start1Pos);
  r.ReadRef("butterAI_2", butterAI_2);
  r.ReadRefs("inter_chongs", inter_chongs);
}

bool SceneManager_Antan::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "RestartByZone") RestartByZone(nullptr);
  else if (action == "LiftRide") LiftRide();
  else return SceneManagerBase::InvokeAction(action, args);
  return true;
}

bool SceneManager_Antan::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "chongCount") out = std::to_string(chongCount);
  else if (name == "candle") out = b(candle_);
  else if (name == "stoneCrumbled") out = b(stoneCrumbled_);
  else if (name == "firePlaced") out = b(firePlaced_);
  else if (name == "lifting") out = b(lifting_);
  else if (name == "onBridge") out = b(BridgeCarrier() && BridgeCarrier()->HeroRiding());
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_Antan);
