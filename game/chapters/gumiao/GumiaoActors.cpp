/*
 * Drives a farmer who ploughs, rejoices and vanishes, a woman who walks out and later carries the
 * flour indoors, and wheat ears cut by a dragged glyph. Dialogue events, pointer events and named
 * actions lead into the same few methods, so the guards at the top of those methods hold whichever
 * way they are reached. Each method first records its new flag or phase, then starts tweens or
 * timers, and the endings are announced through events. Callbacks keep weak-style yl::Ref handles
 * and test them, since an actor may be destroyed in the middle of a fade or a walk.
 */
#include "game/chapters/gumiao/GumiaoActors.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MyAudioSource.h"
#include "game/chapters/kit/AI_Scale.h"
#include "game/chars/GlyphDrop.h"
#include "game/chars/SingleCharController.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/world/Interactable_Object.h"

YL_REGISTER_COMPONENT(NPC_Gumiao_Nanren);
YL_REGISTER_COMPONENT(NPC_GuMiao_Nvren);
YL_REGISTER_COMPONENT(AI_Gumiao_MaiItem);

namespace {
std::string B(bool v) { return v ? "true" : "false"; }
}  // namespace

// Fades from whatever alpha the puppet has now, so a half-faded one does not jump. The colour is
// read afresh at each step and only its alpha replaced, which keeps a tint that changes during the
// fade.
void FadePuppet(yl::SkeletonAnimation* sk, float to, float dur) {
  if (!sk) return;
  yl::Ref<yl::SkeletonAnimation> ref(sk);
  yl::Tweens::Float(sk->color().a, to, dur, [ref](float a) {
    if (!ref) return;
    yl::Color c = ref->color();
    c.a = a;
    ref->SetColor(c);
  })->SetTarget(sk);
}

// ---- the farmer ----

void NPC_Gumiao_Nanren::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(StateAnima, true);
  // Nothing can be dropped on him until Happy opens this target again.
  if (auto* d = Interactable_DropObject_Nanren.Get()) d->SetCanDrop(false);
}

void NPC_Gumiao_Nanren::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "Start_Zhongtian") {
    if (auto* t = interactable_DropObject_Tian.Get()) t->SetCanDrop(true);
  } else if (eventMsg == "Disappear") {
    Disappear();
  }
}

// Moves him to the field unseen: he fades out for kFade, is placed, scaled and given the new
// animation while invisible, then fades in for another kFade. Changing the position before the
// timer fires would show the jump.
void NPC_Gumiao_Nanren::StartGengdi() {
  if (ploughing_ || gone_) return;
  ploughing_ = true;
  yl::Ref<NPC_Gumiao_Nanren> self(this);
  auto* sk = skelAnimation.Get();
  FadePuppet(sk, 0, kFade);
  yl::AttachTimer(this, kFade, [self] {
    if (!self) return;
    yl::Transform* t = self->transform();
    t->SetLocalPosition(self->ploughLocal);
    t->SetLocalScale({self->ploughScale, self->ploughScale, self->ploughScale});
    self->SetSkelAnimation("gengdi", true);
    if (auto* a = self->audioGD.Get()) {
      a->isDelayLoop = true;
      a->delayLoppV2 = {1.33f, 1.333f};
      a->Play();
    }
    FadePuppet(self->skelAnimation.Get(), 1, kFade);
  });
}

// Clears ploughing_, so StartGengdi may run again later; once he is gone neither has any effect.
void NPC_Gumiao_Nanren::Happy() {
  if (gone_) return;
  ploughing_ = false;
  SetNewBaseState("happy");
  SetSkelAnimation("happy", true);
  if (auto* a = audioGD.Get()) a->Stop();
  if (auto* d = Interactable_DropObject_Nanren.Get()) d->SetCanDrop(true);
}

void NPC_Gumiao_Nanren::Disappear() {
  if (gone_) return;
  // Nothing here clears this flag again, which makes leaving final.
  gone_ = true;
  // The collider goes at once, while OnNanrenHide waits until the fade has had its kFade seconds,
  // so listeners act on an empty spot.
  if (auto* c = boxCollider2d.Get()) c->SetEnabled(false);
  FadePuppet(skelAnimation.Get(), 0, kFade);
  yl::Ref<NPC_Gumiao_Nanren> self(this);
  yl::AttachTimer(this, kFade, [self] {
    if (self) self->OnNanrenHide.Invoke();
  });
}

void NPC_Gumiao_Nanren::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("Interactable_DropObject_Nanren", Interactable_DropObject_Nanren);
  r.ReadRef("interactable_DropObject_Tian", interactable_DropObject_Tian);
  r.ReadRef("audioGD", audioGD);
  r.ReadRef("boxCollider2d", boxCollider2d);
  r.Read("StateAnima", StateAnima);
}

bool NPC_Gumiao_Nanren::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "StartGengdi") StartGengdi();
  else if (action == "Happy") Happy();
  else if (action == "Disappear") Disappear();
  else return false;
  return true;
}

bool NPC_Gumiao_Nanren::DriverGet(const std::string& name, std::string& out) const {
  if (name == "state") out = currentState;
  else if (name == "gone") out = B(gone_);
  else if (name == "ploughing") out = B(ploughing_);
  else return false;
  return true;
}

// ---- the woman ----

void NPC_GuMiao_Nvren::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(AnimaState, true);
}

// Sums the straight stretches between neighbouring points. (0,0,0), (3,4,0), (3,10,0) gives 5 + 6
// = 11; no points or a single one gives 0.
float NPC_GuMiao_Nvren::PathLength(const std::vector<yl::Vec3>& pts) {
  float len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += (pts[i] - pts[i - 1]).Length();
  return len;
}

// Positions are read at the time of the call, so points moved since the last walk count, and unset
// references are left out.
std::vector<yl::Vec3> NPC_GuMiao_Nvren::Points(bool reversed) const {
  std::vector<yl::Vec3> out;
  for (auto& p : points)
    if (p) out.push_back(p->position());
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

// Turns a speed into a duration, so speed must be above zero: a path of length 11 at speed 2 takes
// 5.5 s, evenly paced by the linear ease. The way from where she stands to the first point is not
// counted.
void NPC_GuMiao_Nvren::Walk(bool reversed, float speed, std::function<void()> done) {
  std::vector<yl::Vec3> pts = Points(reversed);
  yl::Transform* t = transform();
  if (pts.empty()) {
    // With no points, done runs before Walk returns, so callers must set their phase and animation
    // before calling.
    if (done) done();
    return;
  }
  // The floor keeps a single point, whose length is 0, from giving a tween of no duration.
  float dur = std::max(0.01f, PathLength(pts) / speed);
  auto cb = std::make_shared<std::function<void()>>(std::move(done));
  yl::Tweens::Path(t, pts, dur, true)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete([cb] {
    // Calling an empty std::function throws, hence the test.
    if (*cb) (*cb)();
  });
}

void NPC_GuMiao_Nvren::ComeOut() {
  if (phase_ != "indoors") return;
  // Leaving "indoors" at once makes a repeated call do nothing; the phase becomes "waiting" only
  // at the end of the path.
  phase_ = "out";
  if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kOutLine);
  SetSkelAnimation("walk", true);
  yl::Ref<NPC_GuMiao_Nvren> self(this);
  Walk(false, kOutSpeed, [self] {
    if (!self) return;
    self->phase_ = "waiting";
    self->SetSkelAnimation("idle", true);
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kWaitLine);
  });
}

void NPC_GuMiao_Nvren::GoIndoor() {
  // Only a walk already begun or finished is refused, so she can be sent in from any other phase,
  // even "indoors".
  if (phase_ == "goingIn" || phase_ == "inside") return;
  phase_ = "goingIn";
  SetNewBaseState("walk2");
  SetSkelAnimation("walk2", true);
  if (auto* sk = skelAnimation.Get()) sk->SetFlipX(false);
  if (Interactable_Object* flour = inter_mianfen.Get()) {
    // The flour's own scaling, physics and interaction are switched off before it becomes her
    // child, so that it keeps the carry position and scale set below and moves with her.
    if (auto* s = flour->GetComponent<AI_Scale>()) s->isUpdateScale = false;
    flour->SetRigidbody(false);
    flour->SetInteractAble(false);
    flour->transform()->SetParent(transform(), false);
    flour->transform()->SetLocalPosition(carryLocal);
    flour->transform()->SetLocalScale({carryScale, carryScale, carryScale});
  }
  yl::Ref<NPC_GuMiao_Nvren> self(this);
  Walk(true, kInSpeed, [self] {
    if (!self) return;
    self->phase_ = "inside";
    // Through the door: she is not seen again.
    FadePuppet(self->skelAnimation.Get(), 0, kHideFade);
    if (Interactable_Object* flour = self->inter_mianfen.Get()) flour->Hide(kHideFade);
    // Raised as the fade begins, not when it ends, so listeners run while she and the flour are
    // still fading out.
    self->OnNvrenHideEvent.Invoke();
  });
}

void NPC_GuMiao_Nvren::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "InDoor") GoIndoor();
}

void NPC_GuMiao_Nvren::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("inter_mianfen", inter_mianfen);
  r.Read("AnimaState", AnimaState);
  r.ReadRefs("points", points);
}

bool NPC_GuMiao_Nvren::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "ComeOut") ComeOut();
  else if (action == "GoIndoor") GoIndoor();
  else return false;
  return true;
}

bool NPC_GuMiao_Nvren::DriverGet(const std::string& name, std::string& out) const {
  if (name == "phase") out = phase_;
  else if (name == "state") out = currentState;
  else return false;
  return true;
}

// ---- a wheat ear ----

void AI_Gumiao_MaiItem::OnPointerEnter(yl::PointerEventData& e) {
  SingleCharController* g = GlyphDrop::Dragged(e.pointerDrag.Get());
  if (g && Cuts(g->Name(), g->isDraging)) Cut();
}

void AI_Gumiao_MaiItem::Cut() {
  if (isHide) return;
  // Set before the fade, so an ear is cut and announced once even if the glyph crosses it again.
  isHide = true;
  // With values spread evenly from 0 to 1, about seven cuts in ten make a sound.
  if (clip && yl::Random::Value() > 0.3f)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(clip, {}, false, yl::Vec2{0.9f, 1.1f});
  if (auto* c = GetComponent<yl::BoxCollider2D>()) c->SetEnabled(false);
  yl::Ref<AI_Gumiao_MaiItem> self(this);
  // Shared by both endings: after the 0.3 s fade, or immediately inside Cut when there is no
  // sprite. The ear is already inactive when OnMaiziHide reaches its listeners.
  auto finish = [self] {
    if (!self) return;
    self->gameObject()->SetActive(false);
    self->OnMaiziHide.Invoke();
  };
  if (auto* sr = GetComponent<yl::SpriteRenderer>()) {
    yl::Ref<yl::SpriteRenderer> ref(sr);
    yl::Tweens::Float(sr->color.a, 0, 0.3f, [ref](float a) {
      if (ref) ref->color.a = a;
    })->SetTarget(sr)->OnComplete(finish);
  } else {
    finish();
  }
}

void AI_Gumiao_MaiItem::ReadSettings(yl::SettingsReader& r) {
  // An ear whose settings say isHide is true ignores Cut and never raises OnMaiziHide.
  r.Read("isHide", isHide);
  std::string c;
  if (r.Read("clip", c)) clip = yl::Audio::LoadClip(c);
}

bool AI_Gumiao_MaiItem::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Cut") return false;
  Cut();
  return true;
}

bool AI_Gumiao_MaiItem::DriverGet(const std::string& name, std::string& out) const {
  if (name != "isHide") return false;
  out = B(isHide);
  return true;
}
