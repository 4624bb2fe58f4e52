/*
 * Wires up the snow slope when the scene loads, then reacts to what the player takes and drops.
 * Listeners registered in OnInitLoadScene lead to small handlers, which set the lit, wall and
 * cloth flags through setters that run CheckShelter; once all three are true, the rescuer's
 * dialogue starts after a delay. The stove also leads to KettleCheck, which needs fire and kettle,
 * in either order, before the heat appears. Clearing the snow is a separate path: clearing_ locks
 * out a second start and SnowCleared ends it.
 */
#include "game/chapters/xueshan/SceneManager_Xueshan.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/xueshan/XueshanActors.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/RendererGroups.h"
#include "game/world/Interactable_Object.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
void PlayClip(const std::shared_ptr<yl::AudioClip>& c, bool loop = false) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c, {}, loop);
}

yl::Transform* Child(yl::Component* c, const std::string& name) {
  return c ? c->transform()->Find(name) : nullptr;
}
}  // namespace

void SceneManager_Xueshan::OnInitLoadScene() {
  SetOnCloneNewWordCantTranstion({"热"});
  // The stone under the snow cannot be reached until the snow is gone.
  if (auto* bi = inter_Bi.Get()) {
    // Collider group and interactability are switched off together here and back on together in
    // SnowCleared; a change in one place needs the same change in the other.
    if (auto* g = bi->colliderGroup.Get()) g->SetEnable(false);
    bi->SetInteractAble(false);
  }
  yl::Ref<SceneManager_Xueshan> self(this);
  if (auto* t = triggerDubbing_liezi.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self && self->triggerDubbing_Huqiu) self->triggerDubbing_Huqiu->gameObject()->SetActive(true);
    }));
  std::vector<yl::Ref<Interactable_Object>> gliders = interFengs;
  gliders.insert(gliders.end(), {inter_fangzi, inter_You, inter_Qiang});
  for (auto& g : gliders)
    if (auto* o = g.Get())
      subs_.push_back(o->OnDragByUIHasAreaEvent.Listen([](Interactable_Object* io, yl::GameObject* area) {
        if (!io || !area) return;
        yl::Vec3 p = area->transform()->position();
        // Only x and y come from the area. The object keeps its own z, so gliding does not change
        // its depth: an area at (2, 1, 5) and an object at z 3 end at (2, 1, 3).
        yl::Tweens::Move(io->transform(), {p.x, p.y, io->transform()->position().z}, kGlide)->SetTarget(io->transform());
      }));
  if (auto* o = inter_You.Get())
    subs_.push_back(o->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->AnimalsRun();
    }));
  if (auto* o = inter_Lu.Get())
    subs_.push_back(o->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->OnStovePutBack();
    }));
  if (auto* o = inter_Bu.Get())
    subs_.push_back(o->OnDropByUIEvent.Listen([self](Interactable_Object*) {
      if (self) self->OnClothDropped();
    }));
  // Binds a drop object to a handler that needs the dropped glyph. The outer lambda may capture by
  // reference because it is only called within this method; the inner one is stored, so it copies
  // self and f.
  auto drop = [&](yl::Ref<Interactable_DropObject>& d, void (SceneManager_Xueshan::*f)(const std::string&)) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& ch) {
        if (self) (self.Get()->*f)(ch);
      }));
  };
  if (auto* o = inter_Drop_wall.Get())
    subs_.push_back(o->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->OnWallDrop();
    }));
  drop(inter_Drop_lu, &SceneManager_Xueshan::OnStoveDrop);
  drop(inter_Drop_Snow, &SceneManager_Xueshan::OnSnowDrop);
  if (auto* n = npc_huqiu.Get())
    subs_.push_back(n->OnHuqiuHide.Listen([self] {
      if (self && self->obstacleWall) self->obstacleWall->SetActive(false);
    }));
}

void SceneManager_Xueshan::AnimalsRun() {
  if (isAnimaRun) return;
  isAnimaRun = true;
  for (auto& a : animas)
    if (auto* an = a.Get()) an->RunAway();
}

void SceneManager_Xueshan::OnStovePutBack() {
  if (auto* lu = inter_Lu.Get()) lu->SetInteractAble(false);
  // Setting the flag again has an effect even though the fire already set it: the setter runs
  // CheckShelter, so putting the stove back with wall and cloth in place counts another check and
  // starts another dialogue timer.
  if (islu_Fire && islu_HaveHu) IsHaveLuFire(true);
}

void SceneManager_Xueshan::OnClothDropped() {
  IsHaveBu(true);
  if (auto* n = npc_huqiu.Get())
    if (auto* fig = n->skel_leizi.Get(); fig && fig->transform()->childCount() > 0)
      if (auto* cover = fig->transform()->GetChild(0)->GetComponent<yl::SpriteRenderer>())
        yl::RenderTweens::Fade(cover, 1, kCoverFade);
  PlayClip(audioBu);
}

void SceneManager_Xueshan::OnWallDrop() {
  IsHaveWall(true);
  for (auto& w : walls)
    if (auto* sr = w.Get())
      yl::RenderTweens::MaterialFloat(sr->material(), "_ClipUvDown", 0, yl::Random::Range(1.48f, 1.58f));
}

// Acts on 火 and 壶; other glyphs change nothing. Each branch sets its flag before KettleCheck,
// which reads both, so the later of the two drops brings out the heat.
void SceneManager_Xueshan::OnStoveDrop(const std::string& ch) {
  if (ch == "火") {
    if (auto* f = Child(inter_Drop_lu.Get(), "fire")) f->gameObject()->SetActive(true);
    islu_Fire = true;
    if (auto* h = yl::FindObjectOfType<SceneHelpTipHelper>(true)) h->RemoveHelpTip(kStoveTip, true);
    // Fire alone already warms the shelter; the kettle only adds the heat to take.
    IsHaveLuFire(true);
    KettleCheck();
  } else if (ch == "壶") {
    if (auto* k = Child(inter_Drop_lu.Get(), "壶")) k->gameObject()->SetActive(true);
    if (auto* hu = inter_Hu.Get()) hu->Hide(kKettleHide);
    islu_HaveHu = true;
    KettleCheck();
  }
}

void SceneManager_Xueshan::KettleCheck() {
  if (!islu_Fire || !islu_HaveHu || heatShown_) return;
  // Latched before the delay starts, so a further fire or kettle drop cannot start the looping
  // sound or the timer twice.
  heatShown_ = true;
  PlayClip(fireHuolu, true);
  yl::Ref<SceneManager_Xueshan> self(this);
  yl::AttachTimer(this, kHeatDelay, [self] {
    if (!self) return;
    Interactable_Object* re = self->inter_re.Get();
    yl::Transform* kettle = Child(self->inter_Drop_lu.Get(), "壶");
    if (!re) return;
    // The kettle's position is read when the timer fires, not at the drop. Without a kettle child
    // the heat shows wherever it already is.
    if (kettle) re->transform()->SetPosition(kettle->position() + kHeatOffset);
    re->Show(false);
  });
}

yl::SpriteRenderer* SceneManager_Xueshan::SnowSprite() const {
  return inter_Drop_Snow ? inter_Drop_Snow->GetComponent<yl::SpriteRenderer>() : nullptr;
}

void SceneManager_Xueshan::OnSnowDrop(const std::string& ch) {
  // From the first accepted glyph until SnowCleared, clearing_ turns away another 扫 or 火; after
  // that snowGone_ does. Other glyphs set neither.
  if (clearing_ || snowGone_) return;
  yl::SpriteRenderer* snow = SnowSprite();
  yl::Ref<SceneManager_Xueshan> self(this);
  if (ch == "扫") {
    clearing_ = true;
    PlayClip(saoxue);
    yl::Transform* broom = inter_Drop_Snow->transform()->childCount() > 0 ? inter_Drop_Snow->transform()->GetChild(0) : nullptr;
    if (!broom) {
      SnowCleared();
      return;
    }
    broom->gameObject()->SetActive(true);
    yl::Vec3 rest = broom->localEulerAngles();
    auto seq = yl::Tweens::NewSequence();
    yl::Ref<yl::SpriteRenderer> snowRef(snow);
    for (int i = 1; i <= XueshanSweep::kSwings; ++i) {
      // Odd swings turn to 25 degrees, even ones back to the starting angle. The sixth and last is
      // even, so the broom ends at rest; an odd kSwings would leave it tilted.
      yl::Vec3 to = i % 2 ? yl::Vec3{0, 0, 25} : rest;
      seq->Append(yl::Tweens::LocalRotate(broom, to, kSwing));
      seq->AppendCallback([self, snowRef] {
        if (!self) return;
        // Counted as each swing ends, and the snow fades to the matching alpha: swing 1 gives 1 -
        // 1/6, about 0.83, swing 3 gives 0.5 and swing 6 gives 0. A fade lasts 0.2 seconds and a
        // swing 0.4, so one fade is over before the next begins.
        ++self->swings_;
        if (snowRef)
          yl::RenderTweens::Fade(snowRef.Get(), XueshanSweep::AlphaAfter(self->swings_), kSwingFade)
              ->SetEase(yl::Ease::Linear);
      });
    }
    yl::Ref<yl::Transform> broomRef(broom);
    seq->OnComplete([self, broomRef] {
      if (!self) return;
      if (broomRef)
        if (auto* sr = broomRef->GetComponent<yl::SpriteRenderer>())
          yl::RenderTweens::Fade(sr, 0, kBroomFade)->OnComplete([broomRef] {
            if (broomRef) broomRef->gameObject()->SetActive(false);
          });
      self->SnowCleared();
    });
    seq->SetTarget(this);
  } else if (ch == "火") {
    clearing_ = true;
    PlayClip(rongxue);
    if (!snow) {
      SnowCleared();
      return;
    }
    // The melt takes 2.4 seconds, as long as six swings of 0.4, so both ways of clearing the snow
    // last equally long.
    yl::RenderTweens::Fade(snow, 0, kMelt)->SetEase(yl::Ease::Linear)->OnComplete([self] {
      if (self) self->SnowCleared();
    });
  }
}

void SceneManager_Xueshan::SnowCleared() {
  if (snowGone_) return;
  snowGone_ = true;
  clearing_ = false;
  if (auto* bi = inter_Bi.Get()) {
    if (auto* g = bi->colliderGroup.Get()) g->SetEnable(true);
    bi->SetInteractAble(true);
  }
  if (auto* s = inter_Drop_Snow.Get()) s->gameObject()->SetActive(false);
  if (auto* c = colliderQingpu.Get()) c->SetEnabled(true);
}

void SceneManager_Xueshan::CheckShelter() {
  // There is no latch here: a setter call made while all three are true adds to shelterChecks_ and
  // starts its own one-second timer. With only two of them true it returns without counting.
  if (!ishaveLuFire || !isHaveWall || !isHaveBu) return;
  ++shelterChecks_;
  yl::Ref<SceneManager_Xueshan> self(this);
  yl::AttachTimer(this, kShelterDelay, [self] {
    if (!self) return;
    if (auto* d = yl::FindObjectOfType<SceneDubbingHelper>(true)) d->TriggerCustomDialogue(kShelterDialogue);
  });
}

// The State entries list the slope's progress. clearing_ is not among them, so a melt still
// running does not show here until snowGone turns true.
void SceneManager_Xueshan::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Refs("interFengs", interFengs)
      .Ref("inter_fangzi", inter_fangzi)
      .Ref("inter_You", inter_You)
      .Ref("inter_Qiang", inter_Qiang)
      .Ref("inter_re", inter_re)
      .Ref("inter_Bi", inter_Bi)
      .Ref("inter_Lu", inter_Lu)
      .Ref("inter_Bu", inter_Bu)
      .Ref("inter_Hu", inter_Hu)
      .Ref("inter_Drop_wall", inter_Drop_wall)
      .Ref("inter_Drop_lu", inter_Drop_lu)
      .Ref("inter_Drop_Snow", inter_Drop_Snow)
      .Ref("triggerDubbing_liezi", triggerDubbing_liezi)
      .Ref("triggerDubbing_Huqiu", triggerDubbing_Huqiu)
      .Ref("triggerSuccess", triggerSuccess)
      .Ref("npc_huqiu", npc_huqiu)
      .Ref("sceneUniversalMgr", sceneUniversalMgr)
      .Refs("animas", animas)
      .Refs("walls", walls)
      .Ref("obstacleWall", obstacleWall)
      .Asset("saoxue", saoxue, clip)
      .Asset("rongxue", rongxue, clip)
      .Asset("audioBu", audioBu, clip)
      .Asset("fireHuolu", fireHuolu, clip)
      .Ref("colliderQingpu", colliderQingpu)
      .State("islu_Fire", islu_Fire)
      .State("islu_HaveHu", islu_HaveHu)
      .State("isHaveWall", isHaveWall)
      .State("isHaveBu", isHaveBu)
      .State("ishaveLuFire", ishaveLuFire)
      .State("isAnimaRun", isAnimaRun)
      .State("swings", swings_)
      .State("snowGone", snowGone_)
      .State("heatShown", heatShown_)
      .State("shelterChecks", shelterChecks_);
}

YL_REGISTER_COMPONENT(SceneManager_Xueshan);
