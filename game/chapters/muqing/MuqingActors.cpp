/*
 * Plays the boy's part in the mother's chapter: showing and hiding his snow bubble, idling, and
 * the one run that ends his part. InvokeAction lets his frame animation reach these operations by
 * name. BackToGrowUp sets `ranOff_`, and from then on ShowTipXue does nothing and a second run is
 * refused.
 */
#include "game/chapters/muqing/MuqingActors.h"

#include "engine/anim/PlayableDirector.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/fx/EffectObjects.h"

void AI_Muqin_Xiaoliaomu::BackToGrowUp(std::function<void()> done) {
  // A repeated call returns without calling its `done`, so the chapter can't be moved on twice by
  // one boy.
  if (ranOff_) return;
  ranOff_ = true;
  // His play in the yard ends: nothing may call the bubble back while he runs.
  if (auto* d = frameAnimation.Get()) {
    d->Stop();
    d->SetEnabled(false);
  }
  auto* skel = skel_xiaoliaomu.Get();
  if (!skel) {
    // With no puppet to animate there is nothing to wait for, so the caller is told at once and
    // the story goes on.
    if (done) done();
    return;
  }
  skel->SetFlipX(true);
  skel->SetAnimation(0, "run", true);
  yl::Transform* t = skel->transform();
  yl::Vec3 p = t->localPosition();
  yl::Ref<AI_Muqin_Xiaoliaomu> self(this);
  yl::Tweens::LocalMove(t, {kRunToX, p.y, p.z}, kRunTime)
      ->SetEase(yl::Ease::Linear)
      ->SetTarget(t)
      ->OnComplete([self] {
        if (self) self->gameObject()->SetActive(false);
      });
  yl::Ref<yl::SkeletonAnimation> sk(skel);
  // The fade starts at 2.5 s and takes 0.5 s, so it ends at 3 s, just as the 3 s run does. `done`
  // hangs on the fade, while the run's end switches him off.
  yl::AttachTimer(this, kFadeAt, [sk, done] {
    if (!sk) return;
    yl::Color c = sk->color();
    yl::Tweens::Float(c.a, 0, kFadeTime, [sk](float a) {
      if (!sk) return;
      yl::Color k = sk->color();
      k.a = a;
      sk->SetColor(k);
    })->SetTarget(sk.Get())->OnComplete(done);
  });
}

void AI_Muqin_Xiaoliaomu::LiaoMuToIdle() {
  if (auto* s = skel_xiaoliaomu.Get()) s->SetAnimation(0, "idle", true);
}

void AI_Muqin_Xiaoliaomu::ShowTipXue() {
  if (ranOff_) return;
  if (auto* t = tipXue.Get()) t->ShowTip();
}

void AI_Muqin_Xiaoliaomu::CloseTipXue() {
  if (auto* t = tipXue.Get()) t->HideTip(false);
}

bool AI_Muqin_Xiaoliaomu::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "LiaoMuToIdle") LiaoMuToIdle();
  else if (action == "ShowTipXue") ShowTipXue();
  else if (action == "CloseTipXue") CloseTipXue();
  else if (action == "BackToGrowUp") BackToGrowUp(nullptr);
  else return false;
  return true;
}

void AI_Muqin_Xiaoliaomu::DeclareFields(yl::Fields& f) {
  f.Ref("skel_xiaoliaomu", skel_xiaoliaomu)
      .Ref("tipXue", tipXue)
      .Ref("frameAnimation", frameAnimation)
      .State("ranOff", ranOff_);
}

YL_REGISTER_COMPONENT(AI_Muqin_Xiaoliaomu);
