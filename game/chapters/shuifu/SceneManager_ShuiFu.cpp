/*
 * Runs a chain of glyph drops that leads from raw goods to a boat trip. OnInitLoadScene ties each
 * drop target to its handler: a felled tree yields wood, a hammer releases rice, and wood, rice
 * and fire go into the stove until ProcessRice brings out the cooked rice. The stove flags are the
 * shared state: drops set them, taking the object back clears them, and ProcessRice tests them
 * after a drop. A drop on the old man clears the way to the boat, and entering the boat's trigger
 * ends in loading the next scene. Most steps are guarded by a flag so they happen once.
 */
#include "game/chapters/shuifu/SceneManager_ShuiFu.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/shuifu/ShuifuActors.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/RendererGroups.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
void PlayClip(const std::shared_ptr<yl::AudioClip>& c) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c);
}

// The object must not be null, but one without a rigid body is simply not pushed. An impulse
// changes velocity at once, and heavier bodies get less speed from the same value.
void Push(Interactable_Object* o, yl::Vec2 impulse) {
  if (auto* rb = o->Rigidbody2d.Get()) rb->AddForce(impulse, yl::ForceMode2D::Impulse);
}

// Starts from the current alpha, so a fade that follows another does not jump.
void FadeAlpha(yl::SpriteRenderer* sr, float to, float dur) {
  if (!sr) return;
  yl::Ref<yl::SpriteRenderer> ref(sr);
  yl::Tweens::Float(sr->color.a, to, dur, [ref](float a) {
    if (ref) ref->color.a = a;
  })->SetTarget(sr);
}
}  // namespace

void SceneManager_ShuiFu::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"乳", "禾"});
  yl::Ref<SceneManager_ShuiFu> self(this);
  // The listener copies self and f, since it outlives this local helper. Targets not set in the
  // scene are skipped, and their step then cannot be triggered by a drop.
  auto drop = [&](yl::Ref<Interactable_DropObject>& d, std::function<void(SceneManager_ShuiFu*, const std::string&)> f) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& ch) {
        if (self) f(self.Get(), ch);
      }));
  };
  drop(inter_DropMu, [](SceneManager_ShuiFu* s, const std::string&) { s->CutTree(); });
  drop(inter_DropChongmiji, [](SceneManager_ShuiFu* s, const std::string&) { s->Hull(); });
  drop(inter_DropChai, [](SceneManager_ShuiFu* s, const std::string&) { s->FireOnWood(); });
  drop(inter_DropZao, [](SceneManager_ShuiFu* s, const std::string& ch) { s->Stove(ch); });
  drop(inter_DropOldMan, [](SceneManager_ShuiFu* s, const std::string&) { s->GiveOldMan(); });
  // Taking an object back undoes its share of the stove. If the fire is picked up before cooking
  // starts, isFireOK turns false, and it has to be dropped again.
  auto taken = [&](yl::Ref<Interactable_Object>& o, bool StoveState::*flag) {
    if (auto* io = o.Get())
      subs_.push_back(io->OnSuccessGetEvent.Listen([self, flag](Interactable_Object*) {
        if (self) self->stove.*flag = false;
      }));
  };
  taken(inter_Fire, &StoveState::isFireOK);
  taken(inter_Chai, &StoveState::isChaiOk);
  taken(inter_Mi, &StoveState::isRiceOk);
  if (auto* t = trigger_Boat.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->Board();
    }));
}

void SceneManager_ShuiFu::Withdraw(int tipID) {
  if (auto* h = yl::FindObjectOfType<SceneHelpTipHelper>(true)) h->RemoveHelpTip(tipID, true);
}

void SceneManager_ShuiFu::CutTree() {
  Interactable_DropObject* d = inter_DropMu.Get();
  if (cut_ || !d) return;
  cut_ = true;
  PlayClip(audioclipCutWood);
  yl::Transform* tree = d->transform();
  // The stump is the first child and must be picked before the loop below empties the tree. The
  // children move to the tree's parent because they would vanish with the tree when it is switched
  // off.
  yl::Transform* stump = tree->childCount() > 0 ? tree->GetChild(0) : nullptr;
  yl::Transform* parent = tree->parent();
  while (tree->childCount() > 0) tree->GetChild(0)->SetParent(parent, true);
  tree->gameObject()->SetActive(false);
  if (stump) stump->gameObject()->SetActive(true);
  Interactable_Object* chai = inter_Chai.Get();
  if (!chai) return;
  yl::Vec3 p = tree->position();
  // The wood appears where the tree stood in x and y but keeps its own z.
  chai->transform()->SetPosition({p.x, p.y, chai->transform()->position().z});
  yl::Ref<SceneManager_ShuiFu> self(this);
  yl::AttachTimer(this, kCutDelay, [self] {
    // Tested again because the wood may be gone after the delay.
    if (!self || !self->inter_Chai) return;
    Interactable_Object* wood = self->inter_Chai.Get();
    wood->Show(true);
    wood->SetRigidbody(true);
    Push(wood, {1, 2});
    self->Withdraw(107002);
  });
}

void SceneManager_ShuiFu::Hull() {
  // hulling_ covers the running strokes and hulled_ the finished work, so a second drop cannot
  // start the hammer again in either phase.
  if (hulling_ || hulled_) return;
  hulling_ = true;
  yl::Transform* hammer = cmjChuizi.Get();
  auto seq = yl::Tweens::NewSequence();
  yl::Ref<SceneManager_ShuiFu> self(this);
  for (int i = 0; i < kStrokes; ++i) {
    if (hammer) {
      // All strokes are built before the first one moves, so each reads the same resting angle. A
      // stroke goes 25 degrees one way and back in 2 * 0.4 seconds, and with the pause of 0.12
      // takes 0.92 seconds.
      yl::Vec3 e = hammer->localEulerAngles();
      seq->Append(yl::Tweens::LocalRotate(hammer, {e.x, e.y, e.z - 25}, 0.4f)->SetLoops(2, yl::LoopType::Yoyo));
    }
    // Pause and sound stand outside the hammer test, so without a hammer the sequence still runs
    // and releases the rice.
    seq->AppendInterval(0.12f);
    seq->AppendCallback([self] {
      if (self) PlayClip(self->audioclipChuimj);
    });
  }
  seq->OnComplete([self] {
    if (!self) return;
    self->hulling_ = false;
    self->hulled_ = true;
    if (auto* a = AudioManager::Ins()) a->PlayObjectDown(0.3f);
    if (Interactable_Object* mi = self->inter_Mi.Get()) {
      yl::Tweens::Scale(mi->transform(), 1.f, 0.6f)->SetTarget(mi->transform());
      mi->SetRigidbody(true);
      Push(mi, {1, 2});
    }
    self->Withdraw(107001);
  });
  seq->SetTarget(this);
}

// Fire dropped on the wood counts as lit before the wood is in the stove. It becomes a child of
// the wood and travels with it, so dropping the burning wood into the stove later completes both
// parts.
void SceneManager_ShuiFu::FireOnWood() {
  Interactable_Object* fire = inter_Fire.Get();
  Interactable_Object* chai = inter_Chai.Get();
  if (!fire || !chai) return;
  stove.isFireOK = true;
  fire->Show(false);
  fire->SetInteractAble(false);
  fire->SetRigidbody(false);
  fire->transform()->SetParent(chai->transform(), true);
  yl::Tweens::LocalMove(fire->transform(), {0, -0.032f, 0}, 0.2f)->SetTarget(fire->transform());
  if (auto* s = audioSourceWoodFire.Get()) s->Play();
}

void SceneManager_ShuiFu::IntoStove(Interactable_Object* o, yl::Vec3 local, float dur) {
  // Its glyph was dropped, so the object is still hidden: it comes back to be seen going in.
  o->Show(false);
  o->SetRigidbody(false);
  o->SetInteractAble(false);
  if (auto* c = o->colliderGroup.Get()) c->SetEnable(false);
  // The parent changes before the move, because the target position is meant in the stove's frame.
  if (inter_DropZao) o->transform()->SetParent(inter_DropZao->transform(), true);
  yl::Tweens::LocalMove(o->transform(), local, dur)->SetTarget(o->transform());
}

// Rice and wood may come in either order, but fire needs wood first, either in the stove or by
// being dropped on it. A missing object ends its case before any flag is set.
void SceneManager_ShuiFu::Stove(const std::string& ch) {
  if (ch == "米") {
    Interactable_Object* mi = inter_Mi.Get();
    if (!mi) return;
    stove.isRiceOk = true;
    FadeAlpha(sr_rice.Get(), 1, 0.5f);
    IntoStove(mi, {0.1f, 0.1f, 0}, 0.3f);
    yl::Ref<Interactable_Object> ref(mi);
    // The rice shrinks to nothing on its way in and is hidden only after that, while sr_rice fades
    // in to show it in the stove.
    yl::Tweens::Scale(mi->transform(), 0.f, 0.3f)->SetTarget(mi)->OnComplete([ref] {
      if (ref) ref->Hide(0.5f);
    });
  } else if (ch == "柴") {
    Interactable_Object* chai = inter_Chai.Get();
    if (!chai) return;
    stove.isChaiOk = true;
    IntoStove(chai, {0, -0.68f, 0}, 0.3f);
  } else if (ch == "火") {
    Interactable_Object* fire = inter_Fire.Get();
    if (!fire) return;
    // This case returns early: isFireOK stays as it was and ProcessRice is not asked.
    if (!stove.isChaiOk) {
      // No wood to burn: the fire pops back out, still to be taken.
      fire->Show(true);
      fire->SetInteractAble(true);
      return;
    }
    // Fire already lit on the wood stays the wood's child and its sound is not started again.
    if (!stove.isFireOK) {
      stove.isFireOK = true;
      fire->Show(false);
      fire->SetRigidbody(false);
      fire->SetInteractAble(false);
      if (inter_DropZao) fire->transform()->SetParent(inter_DropZao->transform(), true);
      yl::Tweens::LocalMove(fire->transform(), {0, -0.7f, 0}, 0.3f)->SetTarget(fire->transform());
      if (auto* s = audioSourceWoodFire.Get()) s->Play();
    }
  }
  ProcessRice();
}

void SceneManager_ShuiFu::ProcessRice() {
  // Cooking starts once. From here on the flags are not read again, so taking something out during
  // kCookDelay does not stop the rice.
  if (cooked_ || !stove.Ready()) return;
  cooked_ = true;
  Withdraw(107003);
  yl::Ref<SceneManager_ShuiFu> self(this);
  yl::AttachTimer(this, kCookDelay, [self] {
    if (!self) return;
    FadeAlpha(self->sr_rice.Get(), 0, 0.2f);
    if (Interactable_Object* rice = self->inter_Rice.Get()) {
      yl::Tweens::Scale(rice->transform(), 1.f, 0.3f)->SetTarget(rice->transform());
      rice->SetRigidbody(true);
      Push(rice, {2, 2});
    }
    PlayClip(self->audioclipWandown);
  });
}

// Swaps the second dialogue trigger for the third and removes the boat's obstacle before the talk
// starts; objects not set are skipped.
void SceneManager_ShuiFu::GiveOldMan() {
  if (auto* g = triggerDialog2.Get()) g->SetActive(false);
  if (auto* g = triggerDialog3.Get()) g->SetActive(true);
  if (auto* g = obstalcleBoat.Get()) yl::Destroy(g);
  if (auto* h = yl::FindObjectOfType<SceneDubbingHelper>(true)) h->TriggerCustomDialogue(10703001);
}

void SceneManager_ShuiFu::Board() {
  // The trigger may be entered again while the boat waits to sail, and a second run would load the
  // next scene twice.
  if (boarded_) return;
  boarded_ = true;
  PlayerCtrl* hero = Hero();
  if (hero) {
    hero->SetIsIgnoreObstacle(true);
    // Input goes off before the stop, so that the player cannot set the hero moving again.
    if (auto* s = Services(); s && s->joyStickMgr) s->joyStickMgr->DisableInput();
    hero->ForceStop();
    // Tying the hero to the boat needs the boatman and his boat; without them the hero stays where
    // he is.
    if (auto* n = npc_chuanfu.Get(); n && n->boat) RideAlong(n->boat->gameObject(), hero->gameObject());
  }
  yl::Ref<SceneManager_ShuiFu> self(this);
  // The boatman calls back when it is time to change scenes. Without him the next scene loads at
  // once, so the chapter cannot get stuck here.
  if (auto* n = npc_chuanfu.Get())
    n->IEWaitSail([self] {
      if (self) self->LoadNextScene();
    });
  else
    LoadNextScene();
}

// Keeps the burning sound in step with the wood being shown or hidden; wood that is not lit stays
// silent.
void SceneManager_ShuiFu::WoodShown(bool shown) {
  auto* s = audioSourceWoodFire.Get();
  if (!s || !stove.isFireOK) return;
  if (shown) s->Play();
  else s->Stop();
}

void SceneManager_ShuiFu::ReadSettings(yl::SettingsReader& r) {
  SceneManagerBase::ReadSettings(r);
  r.ReadRef("inter_DropChongmiji", inter_DropChongmiji);
  r.ReadRef("inter_DropMu", inter_DropMu);
  r.ReadRef("inter_DropChai", inter_DropChai);
  r.ReadRef("inter_DropZao", inter_DropZao);
  r.ReadRef("inter_DropOldMan", inter_DropOldMan);
  r.ReadRef("inter_Chai", inter_Chai);
  r.ReadRef("inter_Mi", inter_Mi);
  r.ReadRef("inter_Fire", inter_Fire);
  r.ReadRef("inter_Rice", inter_Rice);
  r.ReadRef("trigger_Boat", trigger_Boat);
  r.ReadRef("npc_chuanfu", npc_chuanfu);
  r.ReadRef("cmjChuizi", cmjChuizi);
  r.ReadRef("triggerDialog2", triggerDialog2);
  r.ReadRef("triggerDialog3", triggerDialog3);
  r.ReadRef("obstalcleBoat", obstalcleBoat);
  r.ReadRef("audioSourceWoodFire", audioSourceWoodFire);
  r.ReadRef("sr_rice", sr_rice);
  std::string clip;
  // A clip is loaded only when its key is present; otherwise the member keeps its value. The one
  // string is reused for all three.
  if (r.Read("audioclipChuimj", clip)) audioclipChuimj = yl::Audio::LoadClip(clip);
  if (r.Read("audioclipWandown", clip)) audioclipWandown = yl::Audio::LoadClip(clip);
  if (r.Read("audioclipCutWood", clip)) audioclipCutWood = yl::Audio::LoadClip(clip);
}

bool SceneManager_ShuiFu::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // Only these two actions are handled here; others go to the base class, whose answer is
  // returned.
  if (action == "WoodShown") WoodShown(true);
  else if (action == "WoodHidden") WoodShown(false);
  else return SceneManagerBase::InvokeAction(action, args);
  return true;
}

// Reports the flags as the text true or false and leaves unknown names to the base class. The
// three stove values can fall back to false when an object is taken.
bool SceneManager_ShuiFu::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "isFireOK") out = b(stove.isFireOK);
  else if (name == "isRiceOk") out = b(stove.isRiceOk);
  else if (name == "isChaiOk") out = b(stove.isChaiOk);
  else if (name == "cooked") out = b(cooked_);
  else if (name == "hulled") out = b(hulled_);
  else if (name == "cut") out = b(cut_);
  else if (name == "boarded") out = b(boarded_);
  else return SceneManagerBase::DriverGet(name, out);
  return true;
}

YL_REGISTER_COMPONENT(SceneManager_ShuiFu);
