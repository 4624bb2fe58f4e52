/*
 * Connects the objects of the shop scene through listeners set up once at load. Taking or dropping
 * one object changes another: taking the post drops the rope and sets the horse running, a drop on
 * the vat turns it yellow and makes that colour available, and taking the colour turns the vat
 * white again. A trigger sends the prescription flying while the hero is held still. Packages are
 * shown, sent to the hero and counted, and the one that completes the number walks him to
 * playerMovePos and starts a dialogue.
 */
#include "game/chapters/yaopu/SceneManager_Yaopu.h"

#include <optional>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/chapters/yaopu/YaopuActors.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/fx/RendererGroups.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

// Null when the current scene manager is of another type, so callers have to test the result.
SceneManager_Yaopu* SceneManager_Yaopu::Current() { return dynamic_cast<SceneManager_Yaopu*>(SceneManagerBase::Ins()); }

void SceneManager_Yaopu::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion(kStayGlyphs);
  yl::Ref<SceneManager_Yaopu> self(this);
  if (auto* hat = inter_maozi.Get()) {
    subs_.push_back(hat->OnSuccessGetEvent.Listen([](Interactable_Object* o) {
      if (auto* rb = o->Rigidbody2d.Get()) rb->SetGravityScale(1);
    }));
    subs_.push_back(hat->OnDropByUIEvent.Listen([self](Interactable_Object*) {
      if (self) yl::AttachTimer(self.Get(), kHatDelay, [self] {
        if (self) self->HangHat();
      });
    }));
  }
  if (auto* y = inter_yellowColor.Get()) {
    // Off until the vat has finished turning yellow; the ready step in Yellow switches it on.
    if (auto* g = y->colliderGroup.Get()) g->SetEnable(false);
    subs_.push_back(y->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self || !self->inter_Drop_shuigang) return;
      // The state drops at once, while the vat still takes kUnyellowTime to look white.
      self->yellow_ = false;
      if (auto* g = self->inter_Drop_shuigang->GetComponent<SpriteRendererGroup>())
        g->DoColor(yl::Color::White(), kUnyellowTime)->SetEase(yl::Ease::Linear);
    }));
  }
  // Shared by the post and the rope: whichever is taken first sets the horse running, and taking
  // the other calls RunAway again.
  auto bolt = [self](Interactable_Object*) {
    if (self && self->ai_ma) self->ai_ma->RunAway();
  };
  if (auto* post = inter_muzhuang.Get())
    subs_.push_back(post->OnSuccessGetEvent.Listen([self, bolt](Interactable_Object* o) {
      // Without its post the rope drops to the ground and the horse is loose.
      if (self && self->inter_shengzi)
        if (auto* rb = self->inter_shengzi->Rigidbody2d.Get()) rb->SetGravityScale(1);
      bolt(o);
    }));
  if (auto* rope = inter_shengzi.Get()) subs_.push_back(rope->OnSuccessGetEvent.Listen(bolt));
  if (auto* cha = inter_cha.Get())
    subs_.push_back(cha->OnDragByUIHasAreaEvent.Listen([](Interactable_Object* o, yl::GameObject* area) {
      if (!o || !area) return;
      yl::Transform* t = o->transform();
      yl::Vec3 to = area->transform()->position();
      to.z = t->position().z;
      // It stays where it was set down, not falling through the table.
      if (auto* rb = o->Rigidbody2d.Get()) {
        // Turning gravity off alone would leave the speed the object already has, and that would
        // work against the glide.
        rb->SetGravityScale(0);
        rb->SetVelocity({0, 0});
      }
      yl::Tweens::Move(t, to, kChaGlide)->SetTarget(t);
    }));
  if (auto* z = trigger_Success.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->LoadNextScene();
    }));
  if (auto* z = trigger_diaoxiaoer.Get())
    subs_.push_back(z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (!self || !self->trans_dianxiaoer) return;
      if (PlayerCtrl* hero = self->Hero())
        self->FlyPrescription(hero->transform()->position() + yl::Vec3{0, kAboveHero, 0},
                              self->trans_dianxiaoer->position());
    }));
  if (auto* vat = inter_Drop_shuigang.Get())
    subs_.push_back(vat->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->Yellow();
    }));
  if (auto* d = npc_diaoxiao2.Get()) {
    subs_.push_back(d->OnAskNoYao.Listen([self] {
      if (self)
        for (auto& c : self->ai_chengs)
          if (c) c->Show();
    }));
    subs_.push_back(d->OnGetAllYao.Listen([self] {
      if (self)
        for (auto& c : self->ai_chengs)
          if (c) c->ToHero();
    }));
  }
  for (auto& c : ai_chengs)
    if (c)
      subs_.push_back(c->OnYaopackageOKEvent.Listen([self] {
        if (self) self->OnPackageDone();
      }));
  if (auto* sr = srYaofang.Get()) sr->color.a = 0;
}

// Gravity, turned on when the hat was taken, goes back to 0, or the hat would fall from its new
// place. The glide runs in the new parent's local space, so the parent is set first; the roll is
// applied in one step.
void SceneManager_Yaopu::HangHat() {
  Interactable_Object* hat = inter_maozi.Get();
  yl::Transform* parent = trans_maoziParent.Get();
  if (!hat || !parent) return;
  hat->Show(true);
  if (auto* g = hat->colliderGroup.Get()) g->SetEnable(true);
  if (auto* rb = hat->Rigidbody2d.Get()) rb->SetGravityScale(0);
  yl::Transform* t = hat->transform();
  t->SetParent(parent, true);
  yl::Tweens::LocalMove(t, kHatLocal, kHatGlide)->SetTarget(t);
  t->SetLocalEulerAngles({0, 0, kHatRoll});
}

void SceneManager_Yaopu::Yellow() {
  Interactable_DropObject* vat = inter_Drop_shuigang.Get();
  auto* g = vat ? vat->GetComponent<SpriteRendererGroup>() : nullptr;
  yl::Ref<SceneManager_Yaopu> self(this);
  // Runs on both ways out, after the colour tween or at once when the vat has no sprite group, so
  // the colour can be taken in either case. yellow_ therefore means the change is complete, not
  // that it has begun.
  auto ready = [self] {
    if (!self) return;
    self->yellow_ = true;
    if (auto* y = self->inter_yellowColor.Get())
      if (auto* cg = y->colliderGroup.Get()) cg->SetEnable(true);
  };
  if (!g) {
    ready();
    return;
  }
  g->DoColor(kYellow, kYellowTime)->SetEase(yl::Ease::Linear)->OnComplete(ready);
}

void SceneManager_Yaopu::FlyPrescription(yl::Vec3 from, yl::Vec3 to) {
  yl::SpriteRenderer* sr = srYaofang.Get();
  PlayerCtrl* hero = Hero();
  // The hero is stopped before the sprite is checked, so the early return has to let him go again.
  if (hero) hero->ForceStop();
  if (!sr) {
    if (hero) hero->ResumeMove();
    return;
  }
  flying_ = true;
  yl::Transform* t = sr->transform();
  // If an earlier flight is still running, its tweens have to go before the sprite is reset, or
  // they would keep working on it alongside the new ones.
  yl::Tweens::Kill(t);
  yl::Tweens::Kill(sr);
  sr->color = yl::Color::White();
  t->SetLocalScale({1, 1, 1});
  // Both ends take the sprite's own z, so the flight stays at its depth.
  from.z = to.z = t->position().z;
  t->SetPosition(from);
  yl::Tweens::Move(t, to, kFlyTime)->SetTarget(t);
  yl::RenderTweens::Fade(sr, 0, kFlyFade)->SetEase(yl::Ease::Linear);
  yl::Ref<SceneManager_Yaopu> self(this);
  // The end of the shrink, not of the move or the fade, marks the end of the flight and lets the
  // hero walk again.
  yl::Tweens::Scale(t, kFlyShrink, kFlyShrinkTime)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete([self] {
    if (!self) return;
    self->flying_ = false;
    if (PlayerCtrl* h = self->Hero()) h->ResumeMove();
  });
}

void SceneManager_Yaopu::OnPackageDone() {
  ++count;
  // An exact comparison, so the walk starts on the package that reaches the number and not again
  // on later ones.
  if (count != yaopu::kPackagesNeeded) return;
  PlayerCtrl* hero = Hero();
  if (!hero || !playerMovePos) return;
  // Set as the walk starts, although the state is listed as walkedToCounter; the dialogue and
  // goDialog3 wait for the callback given to the move.
  walked_ = true;
  yl::Ref<SceneManager_Yaopu> self(this);
  hero->ForceMoveToPos(playerMovePos->position().xy(), true, [self] {
    if (!self) return;
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kPackedDialogue);
    if (auto* g = self->goDialog3.Get()) g->SetActive(true);
  });
}

// The base's own fields are still read by hand (SceneManagerBase::ReadSettings, not overridden).
void SceneManager_Yaopu::DeclareFields(yl::Fields& f) {
  f.Ref("inter_maozi", inter_maozi)
      .Ref("inter_yellowColor", inter_yellowColor)
      .Ref("inter_muzhuang", inter_muzhuang)
      .Ref("inter_shengzi", inter_shengzi)
      .Ref("inter_cha", inter_cha)
      .Ref("inter_Drop_shuigang", inter_Drop_shuigang)
      .Ref("trigger_diaoxiaoer", trigger_diaoxiaoer)
      .Ref("trigger_Success", trigger_Success)
      .Ref("trans_maoziParent", trans_maoziParent)
      .Ref("skelHuqiu", skelHuqiu)
      .Ref("npc_diaoxiao2", npc_diaoxiao2)
      .Ref("goDialog3", goDialog3)
      .Refs("ai_chengs", ai_chengs)
      .Ref("ai_ma", ai_ma)
      .Ref("srYaofang", srYaofang)
      .Ref("trans_dianxiaoer", trans_dianxiaoer)
      .Ref("playerMovePos", playerMovePos)
      .State("count", count)
      .State("yellow", yellow_)
      .State("flying", flying_)
      .State("walkedToCounter", walked_)
      .State("heroX", [this]() -> std::optional<float> {
        PlayerCtrl* hero = Hero();
        // Without a hero there is no value, rather than a 0 that could be taken for a real
        // position.
        if (!hero) return std::nullopt;
        return hero->transform()->position().x;
      });
}

YL_REGISTER_COMPONENT(SceneManager_Yaopu);
