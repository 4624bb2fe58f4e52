/*
 * Connects the pond's objects when the scene loads: drops, drags, pickups and zone entries each
 * lead to one of the methods below or to a small inline handler. Work that must wait runs in
 * timers, which look at their objects again when they fire because these may be gone by then.
 * Moving an object by hand follows a pattern: set the transform, bring physics up to date with
 * SyncTransforms, and call Settle after Show, since showing gives the object its weight back. The
 * shrimp alternates between a caged and a free pose, with shrimpInCage_ recording which one holds.
 */
#include "game/chapters/yunzhi/SceneManager_Yunzhi.h"

#include "game/chapters/yunzhi/AI_Yunshang_fushi.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/FloatComponents.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"

namespace {
// Does nothing for an object without a TransformFloat, so callers need not check for one.
void Bob(Interactable_Object* o, yl::Vec3 offset) {
  if (auto* f = o->GetComponent<TransformFloat>()) f->StartFloatBlend(offset);
}
void StopBob(Interactable_Object* o) {
  if (auto* f = o->GetComponent<TransformFloat>()) f->KillFloat();
}
// Interactable objects fall when shown with their body or made interactable; what floats here
// (leaves, the tablet, the shrimp in its cage) stays where it is put.
void Settle(Interactable_Object* o) {
  o->SetGravityScale0();
  // Zero gravity alone would leave the speed it already had, and it would go on drifting.
  if (auto* rb = o->Rigidbody2d.Get()) rb->SetVelocity({0, 0});
}
void Splash(Interactable_Object* o) {
  for (auto* p : o->gameObject()->GetComponentsInChildren<yl::ParticleSystem>()) p->Play();
}
}  // namespace

void SceneManager_Yunzhi::OnInitLoadScene() {
  // The stones' characters are carved, not things: their glyphs stay glyphs over the world.
  SetOnCloneNewWordCantTranstion({AI_Yunshang_fushi::kRaise, kLower});
  yl::Ref<SceneManager_Yunzhi> self(this);
  if (auto* cage = inter_dropXia.Get())
    subs_.push_back(cage->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->ShrimpIntoCage();
    }));
  if (auto* xia = inter_xia.Get()) {
    // The shrimp cannot be picked up while it waits to be placed; ShrimpIntoCage makes it
    // interactable again when its timer fires.
    subs_.push_back(xia->OnDragByUIHasAreaEvent.Listen([](Interactable_Object* o, yl::GameObject*) {
      o->SetInteractAble(false);
    }));
    subs_.push_back(xia->OnBeginDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->ShrimpLifted();
    }));
  }
  for (auto& ref : inter_heye) {
    Interactable_Object* leaf = ref.Get();
    if (!leaf) continue;
    subs_.push_back(leaf->OnEndDragByUIEvent.Listen([self](Interactable_Object* o) {
      if (self) self->LeafBack(o);
    }));
    // A float left running would go on moving a leaf that has been taken; LeafBack starts it
    // again.
    subs_.push_back(leaf->OnSuccessGetEvent.Listen([](Interactable_Object* o) { StopBob(o); }));
  }
  if (auto* tablet = inter_shibei.Get()) {
    // Read at load, before the tablet can be moved, so TabletBack has the original place to return
    // to.
    tabletHome_ = tablet->transform()->position();
    subs_.push_back(tablet->OnDropByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->TabletBack();
    }));
  }
  if (auto* zone = triggerOrCollision.Get())
    subs_.push_back(zone->OnZoneEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->LeavesUpstream();
    }));
}

void SceneManager_Yunzhi::ShrimpIntoCage() {
  if (auto* am = AudioManager::Ins()) am->Play2DAudio(audioHeyeDrop, {}, false, yl::Vec2{0.85f, 0.95f});
  if (auto* tip = tip_longzi.Get()) tip->HideTip(true);
  // Cleared so that a later drop into the cage does not hide the tip a second time.
  tip_longzi = {};
  yl::Ref<SceneManager_Yunzhi> self(this);
  yl::AttachTimer(this, kShrimpInCageDelay, [self] {
    if (!self) return;
    Interactable_Object* xia = self->inter_xia.Get();
    Interactable_Object* cage = self->inter_longzi.Get();
    if (!xia || !cage) return;
    yl::Transform* t = xia->transform();
    t->SetParent(cage->transform(), false);
    // Position, scale and angle are local to the cage, so they are set after the parent. With an
    // unscaled, unrotated cage at (10, 2), the shrimp sits at (9.915, 1.814).
    t->SetLocalPosition(kShrimpInCagePos);
    t->SetLocalScale({kShrimpInCageScale, kShrimpInCageScale, 1});
    t->SetLocalEulerAngles({0, 0, kShrimpInCageAngle});
    xia->Show(true);
    xia->SetInteractAble(true);
    Settle(xia);
    if (auto* sr = xia->GetComponent<yl::SpriteRenderer>()) sr->sortingOrder = 4;
    // Inside the cage it overlaps the cage's own box: as a trigger it is still pressed, never pushed out.
    if (auto* box = xia->GetComponent<yl::BoxCollider2D>()) {
      box->SetSize(kShrimpInCageBox);
      box->SetIsTrigger(true);
    }
    cage->SetInteractAble(true);
    Settle(cage);
    yl::Physics2D::SyncTransforms();  // the bodies woke where the shrimp was, not in the cage
    self->shrimpInCage_ = true;
  });
}

// Writes fixed free-pose values rather than undoing the caged ones, so it does no harm when the
// drag starts with the shrimp already outside the cage.
void SceneManager_Yunzhi::ShrimpLifted() {
  Interactable_Object* xia = inter_xia.Get();
  if (!xia) return;
  yl::Transform* t = xia->transform();
  // Detached first: the scale and angle below are local values, and under the cage they would be
  // combined with the cage's own.
  t->SetParent(nullptr, true);
  t->SetLocalScale({kShrimpFreeScale, kShrimpFreeScale, 1});
  t->SetLocalEulerAngles({0, 0, 0});
  yl::Physics2D::SyncTransforms();
  if (auto* sr = xia->GetComponent<yl::SpriteRenderer>()) sr->sortingOrder = 1;
  if (auto* box = xia->GetComponent<yl::BoxCollider2D>()) {
    box->SetSize(kShrimpFreeBox);
    box->SetIsTrigger(false);
  }
  shrimpInCage_ = false;
}

void SceneManager_Yunzhi::LeafBack(Interactable_Object* leaf) {
  Settle(leaf);
  StopBob(leaf);
  Bob(leaf, kLeafBob);
  if (auto* am = AudioManager::Ins()) am->Play2DAudio(audioHeyeDrop, {}, false, yl::Vec2{0.95f, 1.05f});
  Splash(leaf);
  ++splashes_;
}

// Every leaf on the water drifts back upstream, not only whatever reached the outflow.
void SceneManager_Yunzhi::LeavesUpstream() {
  // Counts calls, not leaves: one entry that carries five leaves back adds 1.
  ++respawns_;
  for (auto& ref : inter_heye) {
    Interactable_Object* leaf = ref.Get();
    if (!leaf || !leaf->IsActive) continue;
    leaf->Hide(kLeafHide);
    StopBob(leaf);
    yl::Ref<Interactable_Object> keep(leaf);
    // Drawn separately for each leaf, so they spread over x 23 to 27.5 and y -3.4 to -2 instead of
    // landing in one spot.
    yl::Vec3 to{yl::Random::Range(kUpstreamXMin, kUpstreamXMax), yl::Random::Range(kUpstreamYMin, kUpstreamYMax), 0};
    // The delay equals the hide time, so the leaf jumps upstream once its hiding is over and not
    // in view.
    yl::AttachTimer(leaf, kLeafHide, [keep, to] {
      if (!keep) return;
      Interactable_Object* l = keep.Get();
      // A leaf put back during the half second is bobbing again through LeafBack, and that float
      // must not work against the new position.
      StopBob(l);
      l->transform()->SetPosition(to);
      yl::Physics2D::SyncTransforms();
      l->Show(true);
      Settle(l);
      Bob(l, kLeafBob);
    });
  }
}

// Its glyph was used up on a stone: the carved character shows again where the tablet stands.
void SceneManager_Yunzhi::TabletBack() {
  yl::Ref<Interactable_Object> tablet = inter_shibei;
  yl::Vec3 home = tabletHome_;
  yl::AttachTimer(this, kTabletBack, [tablet, home] {
    // If something else has already shown the tablet within the 0.8 seconds, it is left where it
    // is.
    if (!tablet || tablet->IsActive) return;
    tablet->transform()->SetPosition(home);
    yl::Physics2D::SyncTransforms();
    tablet->Show(true);
    Settle(tablet.Get());
  });
}

void SceneManager_Yunzhi::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_dropXia", inter_dropXia)
      .Ref("inter_xia", inter_xia)
      .Ref("inter_longzi", inter_longzi)
      .Refs("inter_heye", inter_heye)
      .Ref("triggerOrCollision", triggerOrCollision)
      .Ref("tip_longzi", tip_longzi)
      .Asset("audioHeyeDrop", audioHeyeDrop, clip)
      .Ref("inter_shibei", inter_shibei)
      .State("shrimpInCage", shrimpInCage_)
      .State("respawns", respawns_)
      .State("splashes", splashes_);
}

YL_REGISTER_COMPONENT(SceneManager_Yunzhi);
