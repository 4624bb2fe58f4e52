/*
 * Links the moth chapter's objects to one another, mostly by listening to what the player drops
 * and where. OnInitLoadScene makes the subscriptions, and each handler then does one step:
 * settling furniture, showing or hiding the screen, growing the path, or ripening the cocoon. The
 * cocoon's step starts the time lapse and hands it a callback that brings the moth to life; the
 * moth's death comes back as an event and opens the last obstacle. The flags pathGrown_ and
 * lapseStarted_ keep the steps that can't be undone from running twice.
 */
#include "game/chapters/ehuo/SceneManager_Ehuo.h"

#include <optional>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/ehuo/EhuoActors.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"

void SceneManager_Ehuo::OnInitLoadScene() {
  yl::Ref<SceneManager_Ehuo> self(this);
  // Used for three objects with two resting heights. The inner listener copies self and y because
  // it outlives this function, whose locals it could not refer to later.
  auto settleOnArea = [&](Interactable_Object* o, float y) {
    if (!o) return;
    subs_.push_back(o->OnDragByUIHasAreaEvent.Listen([self, y](Interactable_Object* obj, yl::GameObject* area) {
      // A drop with no area under it is ignored, so the object is not moved from here.
      if (self && area) self->Settle(obj, y);
    }));
  };
  settleOnArea(inter_bu.Get(), kBuY);
  settleOnArea(inter_ju1.Get(), kJuY);
  settleOnArea(inter_ju2.Get(), kJuY);
  if (auto* lian = inter_lian.Get()) {
    // Putting the screen in its area shows its pictures, and picking it up again hides them
    // through the next listener.
    subs_.push_back(lian->OnDragByUIHasAreaEvent.Listen([self](Interactable_Object*, yl::GameObject* area) {
      if (self && area) self->RaiseScreen();
    }));
    subs_.push_back(lian->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->LowerScreen();
    }));
  }
  if (auto* branch = interDrop_shuzhi.Get())
    subs_.push_back(branch->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->GrowPath();
    }));
  if (auto* cocoon = interDrop_jian.Get())
    subs_.push_back(cocoon->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->RipenCocoon();
    }));
  if (auto* moth = ai_moth.Get())
    subs_.push_back(moth->OnMothDieEvent.Listen([self] {
      if (self) self->MothDied();
    }));
}

// Changes the height alone, so the object stays at the x where the player let it go.
void SceneManager_Ehuo::Settle(Interactable_Object* o, float y) {
  if (o) yl::Tweens::MoveY(o->transform(), y, kSettleTime)->SetTarget(o->transform());
}

// The pictures and the sound wait for kScreenDelay, while LowerScreen starts its fade at once.
void SceneManager_Ehuo::RaiseScreen() {
  yl::Ref<SceneManager_Ehuo> self(this);
  yl::AttachTimer(this, kScreenDelay, [self] {
    auto* me = self.Get();
    if (!me) return;
    if (auto* s = me->shadowDeskSr.Get()) yl::RenderTweens::Fade(s, kScreenAlpha, 0.6f)->SetEase(yl::Ease::Linear);
    if (auto* r = me->skeRenderer.Get()) yl::RenderTweens::MaterialFade(r, kScreenAlpha, 0.2f)->SetEase(yl::Ease::Linear);
    if (me->audiolian)
      if (auto* a = AudioManager::Ins()) a->Play2DAudio(me->audiolian);
  });
}

void SceneManager_Ehuo::LowerScreen() {
  if (auto* s = shadowDeskSr.Get()) yl::RenderTweens::Fade(s, 0, 0.2f);
  if (auto* r = skeRenderer.Get()) yl::RenderTweens::MaterialFade(r, 0, 0.2f);
}

// The branch takes 2.5 seconds to fade in, but the ground changes at once, so the hero can cross
// before the picture is complete. The flag makes a second drop do nothing.
void SceneManager_Ehuo::GrowPath() {
  if (pathGrown_) return;
  pathGrown_ = true;
  if (auto* b = interDrop_shuzhi.Get())
    if (auto* sr = b->GetComponent<yl::SpriteRenderer>())
      yl::RenderTweens::MaterialFloat(sr->material(), "_FadeAmount", -0.1f, 2.5f)->SetEase(yl::Ease::Linear);
  if (auto* o = obstacleGround1.Get()) o->SetActive(false);
  if (auto* g = goGround1.Get()) g->SetActive(false);
  if (auto* g = goGround2.Get()) g->SetActive(true);
  // The area is enlarged to kGrownArea along with the new ground.
  if (auto* box = boxCollider2DCharCan.Get()) box->SetSize(kGrownArea);
}

// Starts the lapse once. The hatching is passed on as a callback and runs when the days are over.
void SceneManager_Ehuo::RipenCocoon() {
  if (lapseStarted_) return;
  lapseStarted_ = true;
  yl::Ref<SceneManager_Ehuo> self(this);
  auto hatch = [self] {
    auto* me = self.Get();
    if (!me) return;
    auto* cocoon = me->interDrop_jian.Get();
    // Without a cocoon there is no place to hatch from, so no moth is born.
    if (!cocoon) return;
    if (auto* o = cocoon->GetComponent<Interactable_Object>()) o->Hide(0.5f);
    else cocoon->gameObject()->SetActive(false);
    // The position is copied now, so the birth half a second later does not need the cocoon to
    // exist still.
    yl::Vec3 at = cocoon->transform()->position();
    // The wait matches the 0.5 given to Hide, so the moth appears as the cocoon is gone.
    yl::AttachTimer(me, 0.5f, [self, at] {
      auto* me = self.Get();
      if (!me) return;
      me->hatched_ = true;
      if (auto* m = me->ai_moth.Get()) m->Born(at);
      if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kHatchDialogue);
    });
  };
  // With no time lapse in the scene the moth hatches straight away, and the chapter can still go
  // on.
  if (auto* dt = dataTimeMgr.Get()) dt->ToDoXun(hatch);
  else hatch();
}

// Reached through OnMothDieEvent, which the moth raises after it has burnt and been hidden.
void SceneManager_Ehuo::MothDied() {
  wayOpen_ = true;
  if (auto* o = obstacleGround2.Get()) o->SetActive(false);
}

void SceneManager_Ehuo::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_bu", inter_bu)
      .Ref("inter_ju1", inter_ju1)
      .Ref("inter_ju2", inter_ju2)
      .Ref("inter_lian", inter_lian)
      .Ref("interDrop_shuzhi", interDrop_shuzhi)
      .Ref("interDrop_jian", interDrop_jian)
      .Ref("goGround1", goGround1)
      .Ref("goGround2", goGround2)
      .Ref("dataTimeMgr", dataTimeMgr)
      .Ref("ai_moth", ai_moth)
      .Ref("shadowDeskSr", shadowDeskSr)
      .Ref("skeRenderer", skeRenderer)
      .Ref("obstacleGround1", obstacleGround1)
      .Ref("obstacleGround2", obstacleGround2)
      .Asset("audiolian", audiolian, clip)
      .Ref("boxCollider2DCharCan", boxCollider2DCharCan)
      .State("pathGrown", pathGrown_)
      .State("lapseStarted", lapseStarted_)
      .State("hatched", hatched_)
      .State("wayOpen", wayOpen_)
      .State("heroX", [this]() -> std::optional<float> {
        // With no hero the state has no value, which keeps it apart from a hero standing at x 0.
        PlayerCtrl* hero = Hero();
        if (!hero) return std::nullopt;
        return hero->transform()->position().x;
      });
}

YL_REGISTER_COMPONENT(SceneManager_Ehuo);
