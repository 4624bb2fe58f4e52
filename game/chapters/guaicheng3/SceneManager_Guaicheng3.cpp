/*
 * Wires the scene's pickups and drops to their stage effects: a successful pickup or drop raises
 * an event, a subscription kept in subs_ calls the matching handler, and the handler starts
 * sounds, animations, tweens and timers. Sauce, forging and the well each run once, held by flags
 * that are set before the delayed part begins. Delayed steps carry a yl::Ref to the manager and
 * test it first, because the scene may be gone when they fire. Unset scene references are skipped,
 * so a missing prop costs only its own part of an effect.
 */
#include "game/chapters/guaicheng3/SceneManager_Guaicheng3.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderTweens.h"
#include "game/chapters/guaicheng3/Guaicheng3Actors.h"
#include "game/fx/EffectObjects.h"
#include "game/world/Interactable_Object.h"

namespace {
// A missing renderer gives a null tween, so a caller that chains onto the result must test it, as
// FliesAway does; Forge ignores the result and needs no test.
yl::TweenPtr Fade(yl::SpriteRenderer* sr, float to, float dur) {
  if (!sr) return nullptr;
  return yl::RenderTweens::Fade(sr, to, dur);
}
}  // namespace

void SceneManager_Guaicheng3::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"水"});
  yl::Ref<SceneManager_Guaicheng3> self(this);
  // The helper itself lives only during this call and may capture by reference, but the listener
  // it registers outlives the call and therefore copies self and the member pointer.
  auto taken = [&](yl::Ref<Interactable_Object>& o, void (SceneManager_Guaicheng3::*f)()) {
    if (auto* io = o.Get())
      subs_.push_back(io->OnSuccessGetEvent.Listen([self, f](Interactable_Object*) {
        if (self) (self.Get()->*f)();
      }));
  };
  auto dropped = [&](yl::Ref<Interactable_DropObject>& d, std::function<void(SceneManager_Guaicheng3*, const std::string&)> f) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& ch) {
        if (self) f(self.Get(), ch);
      }));
  };
  taken(inter_furou, &SceneManager_Guaicheng3::FliesAway);
  // Ends the looping "drink" animation that DogDrinks starts.
  if (auto* io = inter_ying.Get())
    subs_.push_back(io->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self && self->skelDog) self->skelDog->SetAnimation(0, "idle", true);
    }));
  dropped(inter_Drop_jianggang, [](SceneManager_Guaicheng3* s, const std::string&) { s->SauceOut(); });
  dropped(inter_Drop_Huolu, [](SceneManager_Guaicheng3* s, const std::string&) {
    if (auto* fe = s->inter_fe.Get()) fe->SetFeToFire();
  });
  dropped(inter_Drop_tiejiang, [](SceneManager_Guaicheng3* s, const std::string&) { s->Forge(); });
  dropped(inter_Drop_Shuijing, [](SceneManager_Guaicheng3* s, const std::string&) { s->DrawWater(); });
  dropped(inter_Drop_ying, [](SceneManager_Guaicheng3* s, const std::string& ch) { s->DogDrinks(ch); });
}

void SceneManager_Guaicheng3::FliesAway() {
  yl::SpriteRenderer* flies = cangyingSR.Get();
  if (!flies) return;
  yl::Ref<yl::SpriteRenderer> ref(flies);
  // The flies stay active through the 0.5 s fade and are switched off only when it completes;
  // doing it at once would cut the fade short.
  if (auto t = Fade(flies, 0, kFliesFade))
    t->SetEase(yl::Ease::Linear)->OnComplete([ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
}

void SceneManager_Guaicheng3::SauceOut() {
  if (sauceOut_) return;
  // Set before the 0.3 s delay, so a second drop within that time cannot start a second timer.
  sauceOut_ = true;
  if (auto* vat = inter_Drop_jianggang.Get()) {
    if (auto* c = vat->Collider2d()) c->SetEnabled(false);
    for (auto* tip : vat->gameObject()->GetComponentsInChildren<MiscTip>(true)) tip->HideTip();
  }
  yl::Ref<SceneManager_Guaicheng3> self(this);
  yl::AttachTimer(this, kSauceDelay, [self] {
    if (!self || !self->inter_jiang) return;
    Interactable_Object* jiang = self->inter_jiang.Get();
    yl::Transform* tr = jiang->transform();
    jiang->Show(true);
    // Zeroed just before the tween, so the sauce grows from nothing to 0.33 of full scale over 1 s
    // while the impulse already carries it out of the vat.
    tr->SetLocalScale({0, 0, 0});
    yl::Tweens::Scale(tr, kSauceScale, kSauceGrow)->SetTarget(tr);
    if (auto* rb = jiang->Rigidbody2d.Get()) rb->AddForce(kSauceImpulse, yl::ForceMode2D::Impulse);
  });
}

void SceneManager_Guaicheng3::Forge() {
  // Two flags cover two spans: forging_ refuses drops during the 7 s of work, forged_ refuses them
  // for good afterwards. The timer swaps them together, leaving no gap between.
  if (forging_ || forged_) return;
  forging_ = true;
  if (auto* a = audioTiejiang.Get()) a->Play();
  if (auto* sk = skel_Tiejiang.Get(); sk && sk->valid()) sk->SetAnimation(0, "datie", true);
  Fade(tiejiangSR.Get(), 1, kSparksFade);
  if (auto* tip = tiejiangTip.Get()) tip->HideTip();
  yl::Ref<SceneManager_Guaicheng3> self(this);
  yl::AttachTimer(this, kForgeTime, [self] {
    if (!self) return;
    self->forging_ = false;
    self->forged_ = true;
    if (auto* a = self->audioTiejiang.Get()) a->Stop();
    Fade(self->tiejiangSR.Get(), 0, kSparksFade);
    if (auto* sk = self->skel_Tiejiang.Get(); sk && sk->valid()) sk->SetAnimation(0, "idle", true);
    // The result appears only now, after the full forge time.
    if (auto* cha = self->inter_cha.Get()) cha->Show(true);
  });
}

void SceneManager_Guaicheng3::DrawWater() {
  if (wellDrawn_) return;
  wellDrawn_ = true;
  yl::Animator* bucket = animator_Shuijing.Get();
  // Without an animator the timers below still run, so the water is drawn all the same.
  if (bucket) {
    bucket->speed = 1;
    bucket->SetEnabled(true);
    bucket->Play("shuijing");
  }
  // Timeline from the drop: the bucket goes down for 3 s, then the clip runs backwards and the
  // water appears, and at 4.6 s the animator is switched off, which leaves 1.6 s for the way up.
  yl::Ref<SceneManager_Guaicheng3> self(this);
  yl::AttachTimer(this, kBucketDown, [self] {
    if (!self) return;
    if (auto* b = self->animator_Shuijing.Get()) {
      // Back up the well: the same state run from its end to its start.
      b->Play("shuijing", 1);
      b->speed = -1;
    }
    if (auto* water = self->inter_water.Get()) {
      water->Show(true);
      for (auto* sr : water->gameObject()->GetComponentsInChildren<yl::SpriteRenderer>(true)) {
        // Alpha starts from zero after Show, so each sprite of the water fades in over 0.2 s
        // instead of popping up.
        sr->color.a = 0;
        yl::RenderTweens::Fade(sr, 1, kWaterFade);
      }
    }
  });
  // Counted from the drop like the timer above, not from the moment the bucket turns, so kWellDone
  // has to stay larger than kBucketDown.
  yl::AttachTimer(this, kWellDone, [self] {
    if (self && self->animator_Shuijing) self->animator_Shuijing->SetEnabled(false);
  });
}

void SceneManager_Guaicheng3::DogDrinks(const std::string& ch) {
  Interactable_DropObject* drop = inter_Drop_ying.Get();
  // There is no once-only flag here: every successful drop moves inter_ying to the dog's present
  // position and restarts the drinking loop.
  if (auto* ying = inter_ying.Get(); ying && skelDog)
    ying->transform()->SetPosition(skelDog->transform()->position());
  if (auto* sk = skelDog.Get(); sk && sk->valid()) sk->SetAnimation(0, "drink", true);
  dogDrinking_ = true;
  // The dog laps it up, but the water stays in the world where it was: the glyph's own object,
  // or the well's water when the glyph is gone by now or came from a split.
  CharHolder* held = drop ? drop->CurrentDragInterGo() : nullptr;
  // For example, "水" with no dragged object shows inter_water, while another character with no
  // dragged object shows nothing.
  if (!held && ch == "水") held = inter_water.Get();
  if (held) held->Show(true);
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_Guaicheng3::DeclareFields(yl::Fields& f) {
  f.Ref("inter_furou", inter_furou)
      .Ref("inter_jiang", inter_jiang)
      .Ref("inter_fe", inter_fe)
      .Ref("inter_cha", inter_cha)
      .Ref("inter_water", inter_water)
      .Ref("inter_ying", inter_ying)
      .Ref("inter_Drop_jianggang", inter_Drop_jianggang)
      .Ref("inter_Drop_Huolu", inter_Drop_Huolu)
      .Ref("inter_Drop_tiejiang", inter_Drop_tiejiang)
      .Ref("inter_Drop_Shuijing", inter_Drop_Shuijing)
      .Ref("inter_Drop_ying", inter_Drop_ying)
      .Ref("inter_Drop_Shibing", inter_Drop_Shibing)
      .Ref("cangyingSR", cangyingSR)
      .Ref("skel_Tiejiang", skel_Tiejiang)
      .Ref("tiejiangTip", tiejiangTip)
      .Ref("tiejiangSR", tiejiangSR)
      .Ref("animator_Shuijing", animator_Shuijing)
      .Ref("skelShibingAnima", skelShibingAnima)
      .Ref("skelDog", skelDog)
      .Ref("audioTiejiang", audioTiejiang)
      .State("forging", forging_)
      .State("forged", forged_)
      .State("wellDrawn", wellDrawn_)
      .State("sauceOut", sauceOut_)
      .State("dogDrinking", dogDrinking_);
}

YL_REGISTER_COMPONENT(SceneManager_Guaicheng3);
