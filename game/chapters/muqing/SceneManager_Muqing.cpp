/*
 * Runs the chapter as a chain of tableaux held together by `step`, which the story's drops check
 * before they move it on. Drops on the mother take it to 1 and then 2, and snow dropped on the sky
 * takes it to 3. Timers then carry it through the boy's run, Grown and FallIll to 4, where Cure
 * and FinalDrop take over for 5 and 6 and Ending leaves the scene. Rain stands outside the chain:
 * 水 and 雨 work at any step. Delayed callbacks hold a Ref and test it, since the manager may be
 * gone when they run.
 */
#include "game/chapters/muqing/SceneManager_Muqing.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/Particles.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RainEffect.h"
#include "game/chapters/muqing/MuqingActors.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/EffectObjects.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/SceneUniversalMgr.h"

namespace {
using Skel = yl::Ref<yl::SkeletonAnimation>;

// Fades a puppet's alpha from `from` to `to`; switched on first when it fades in, off after when
// `offAfter`.
void FadeSkel(const Skel& s, float from, float to, float duration, float delay = 0, bool offAfter = false) {
  auto* sk = s.Get();
  if (!sk) return;
  if (to > from) sk->gameObject()->SetActive(true);
  yl::Color c = sk->color();
  c.a = from;
  // Only an undelayed fade sets its starting alpha at once; otherwise a puppet just switched on
  // could show for a moment at its old alpha. A delayed one is left as it is for now.
  if (delay <= 0) sk->SetColor(c);
  Skel ref = s;
  auto tw = yl::Tweens::Float(from, to, duration, [ref](float a) {
    if (!ref) return;
    // The colour is read again at each step, so the fade changes alpha alone and keeps whatever
    // tint the puppet has by then.
    yl::Color k = ref->color();
    k.a = a;
    ref->SetColor(k);
  });
  tw->SetDelay(delay)->SetTarget(sk);
  if (offAfter)
    tw->OnComplete([ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
}

void WithdrawTip(int id) {
  if (auto* h = SceneHelpTipHelper::Ins()) h->RemoveHelpTip(id, false);
}
}  // namespace

void SceneManager_Muqing::OnInitLoadScene() {
  // Every step's tip is there from the start, silently; each goes as its step is done.
  if (auto* h = SceneHelpTipHelper::Ins())
    for (int id : kTipsAdded) h->AddHelpTip(id, false);
  if (auto* s = goSnow.Get()) s->Stop(true);
  SetOnCloneNewWordCantTranstion(kKeptAsGlyphs);

  yl::Ref<SceneManager_Muqing> self(this);
  // The helper captures by reference but is used only inside this method. The handlers it stores
  // outlive the call, so they take `self` and the method pointer by value.
  auto drop = [&](yl::Ref<Interactable_DropObject>& d, void (SceneManager_Muqing::*f)(const std::string&)) {
    if (auto* o = d.Get())
      subs_.push_back(o->OnSuccessDropEvent.Listen([self, f](Interactable_DropObject*, const std::string& c) {
        if (self) (self.Get()->*f)(c);
      }));
  };
  drop(inter_dropMuqin, &SceneManager_Muqing::DropOnMother);
  drop(inter_dropShui, &SceneManager_Muqing::DropOnSky);
  if (auto* o = inter_dropYi.Get())
    subs_.push_back(o->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->Cure();
    }));
  if (auto* o = inter_dropTa.Get())
    subs_.push_back(o->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->FinalDrop();
    }));
  // Picking up the rain glyph ends the shower. DropOnSky can start it again when 雨 is given back.
  if (auto* o = inter_rain.Get())
    subs_.push_back(o->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self && self->goRain) self->goRain->StopRain();
    }));
  // Taking 她 fades the old woman out after a second and only then opens the last drop target, so
  // the final step can't come before the glyph is in hand.
  if (auto* o = inter_Ta_nv.Get())
    subs_.push_back(o->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      FadeSkel(self->laofu, 1, 0, 0.3f, 1);
      if (auto* t = self->inter_dropTa.Get()) t->SetCanDrop(true);
    }));
}

void SceneManager_Muqing::OnStartSkipFrame() {
  // The hero does not walk in this chapter, so the joystick is turned off, and the rain is stopped
  // so that the chapter opens dry.
  if (auto* s = Services())
    if (auto* j = s->joyStickMgr.Get()) j->DisableInput();
  if (auto* r = goRain.Get()) r->StopRain();
}

void SceneManager_Muqing::DropOnMother(const std::string& c) {
  yl::Ref<SceneManager_Muqing> self(this);
  // Glyph and step must both match: 奶 dropped before 子 changes nothing. `step` moves on at once,
  // before the timers, so a second drop of the same glyph can't replay the change.
  if (c == "子" && step == 0) {
    step = 1;
    if (auto* o = inter_mama.Get()) o->Show(true);
    FadeSkel(mama, 0, 1, 0.6f);
    FadeSkel(yunfu, 1, 0, 0.6f, 0, true);
    yl::AttachTimer(this, 1.5f, [self] {
      if (!self) return;
      if (self->audioBaby)
        if (auto* a = AudioManager::Ins()) a->Play2DAudio(self->audioBaby, {}, false, {}, 0.4f);
      if (auto* t = self->tipNai.Get()) t->ShowTip();
    });
    WithdrawTip(kTipChild);
  } else if (c == "奶" && step == 1) {
    step = 2;
    if (auto* t = tipNai.Get()) t->HideTip(false);
    if (auto* o = inter_fu.Get()) o->Show(true);
    FadeSkel(funv, 0, 1, 0.6f);
    FadeSkel(mama, 1, 0, 0.6f, 0, true);
    // The boy is switched on a second later, when the 0.6 s crossfade to the woman is over.
    yl::AttachTimer(this, 1, [self] {
      if (self && self->AI_xiaoliaomu) self->AI_xiaoliaomu->gameObject()->SetActive(true);
    });
    WithdrawTip(kTipMilk);
  }
}

void SceneManager_Muqing::DropOnSky(const std::string& c) {
  RainEffect* rain = goRain.Get();
  yl::Ref<SceneManager_Muqing> self(this);
  // Water makes rain, and the glyph 雨 comes up a second after the shower starts. Giving 雨 itself
  // back puts the glyph at its fixed place and shows it straight away.
  if (c == "水") {
    if (rain) {
      rain->SetIntensity(kRainIntensity);
      rain->StartRain();
    }
    yl::AttachTimer(this, 1, [self] {
      if (self && self->inter_rain) self->inter_rain->Show(true);
    });
  } else if (c == "雨") {
    if (auto* o = inter_rain.Get()) {
      o->transform()->SetPosition(kRainDropPos);
      o->Show(true);
    }
    if (rain) {
      rain->SetIntensity(kRainIntensity);
      rain->StartRain();
    }
  } else if (c == "雪" && step == 2) {
    step = 3;
    WithdrawTip(kTipSnow);
    if (auto* boy = AI_xiaoliaomu.Get()) boy->CloseTipXue();
    if (rain) rain->StopRain();
    if (auto* s = goSnow.Get()) s->Play();
    // The snow falls for 5 s before the boy runs. His run takes 3 s and Grown waits 3 s more, so
    // the man falls ill about 11 s after the drop. If there is no boy, Grown is called directly so
    // the story doesn't stop here.
    yl::AttachTimer(this, 5, [self] {
      if (!self) return;
      if (auto* boy = self->AI_xiaoliaomu.Get()) {
        boy->BackToGrowUp([self] {
          if (self) self->Grown();
        });
      } else {
        self->Grown();
      }
    });
  }
}

void SceneManager_Muqing::Grown() {
  FadeSkel(liaomu_zhong, 0, 1, 0.5f);
  if (auto* o = inter_yu.Get()) o->Show(true);
  FadeSkel(laofu, 0, 1, 0.6f);
  // The younger woman starts to fade after 1 s, when the older one has been fully visible since
  // 0.6 s, and is switched off at 1.6 s. The overlap keeps the place from looking empty.
  FadeSkel(funv, 1, 0, 0.6f, 1, true);
  yl::Ref<SceneManager_Muqing> self(this);
  yl::AttachTimer(this, 3, [self] {
    if (self) self->FallIll();
  });
}

void SceneManager_Muqing::FallIll() {
  // Cure accepts nothing until this is set, so the cure can't work while the man is still well.
  // The mother's drop target goes off as the cure's comes on.
  step = 4;
  if (auto* d = inter_dropMuqin.Get()) d->gameObject()->SetActive(false);
  FadeSkel(liaomu_zhong, 1, 0, 0.3f);
  FadeSkel(liaomu_Shengbing, 0, 1, 0.3f);
  if (auto* d = inter_dropYi.Get()) d->gameObject()->SetActive(true);
}

void SceneManager_Muqing::Cure() {
  if (step != 4) return;
  step = 5;
  WithdrawTip(kTipCure);
  yl::Ref<SceneManager_Muqing> self(this);
  yl::AttachTimer(this, 0.3f, [self] {
    if (!self) return;
    // The healthy figure is fully visible 0.6 s into this crossfade, and the ill one begins to
    // fade only at 1 s, so the man never vanishes between the two.
    FadeSkel(self->liaomu_zhong, 0, 1, 0.6f);
    FadeSkel(self->liaomu_Shengbing, 1, 0, 0.6f, 1, true);
  });
  if (auto* o = inter_Ta_nv.Get()) o->Show(true);
  if (auto* s = goSnow.Get()) s->Stop();
}

void SceneManager_Muqing::FinalDrop() {
  if (step != 5) return;
  step = 6;
  WithdrawTip(kTipHer);
  Achievements::Report(kFurthestChapterAchievement, stageIndex);
  if (auto* man = liaomu_zhong.Get()) {
    man->SetAnimation(0, "move", true);
    yl::Transform* t = man->transform();
    // Dividing distance by speed keeps his pace the same wherever he starts: from x = 5.98 he has
    // 10 units to go, which takes 5 s at speed 2. Ending comes after 2.5 s, so he would still be
    // walking when the scene is left.
    float distance = std::abs(kWalkAwayX - t->position().x);
    yl::Tweens::MoveX(t, kWalkAwayX, distance / kWalkSpeed)->SetEase(yl::Ease::Linear)->SetTarget(t);
  }
  yl::Ref<SceneManager_Muqing> self(this);
  yl::AttachTimer(this, kEndingDelay, [self] {
    if (self) self->Ending();
  });
}

void SceneManager_Muqing::Ending() {
  // Ending is public as well as timed from FinalDrop; the flag lets only the first call leave the
  // scene.
  if (ending_) return;
  ending_ = true;
  // The same way out as every exit, so no talker, tip, review line or sound of this chapter is
  // left registered when the game comes back to the login after the films.
  QuitToScene(endPVScene);
}

// The last three states are worked out from live objects by functions. With the object missing,
// "snowing" and "raining" give false and "manX" gives 0.
void SceneManager_Muqing::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Ref("inter_yun", inter_yun)
      .Ref("inter_mama", inter_mama)
      .Ref("inter_fu", inter_fu)
      .Ref("inter_yu", inter_yu)
      .Ref("inter_rain", inter_rain)
      .Ref("inter_Ta_nv", inter_Ta_nv)
      .Ref("inter_dropMuqin", inter_dropMuqin)
      .Ref("inter_dropShui", inter_dropShui)
      .Ref("inter_dropYi", inter_dropYi)
      .Ref("inter_dropTa", inter_dropTa)
      .Ref("tipNai", tipNai)
      .Ref("yunfu", yunfu)
      .Ref("mama", mama)
      .Ref("funv", funv)
      .Ref("laofu", laofu)
      .Ref("liaomu_zhong", liaomu_zhong)
      .Ref("liaomu_Shengbing", liaomu_Shengbing)
      .Ref("goRain", goRain)
      .Ref("goSnow", goSnow)
      .Ref("AI_xiaoliaomu", AI_xiaoliaomu)
      .Asset("audioBaby", audioBaby, clip)
      .Value("endPVScene", endPVScene)
      .Value("isplay", isplay)
      .State("step", step)
      .State("ending", ending_)
      .State("snowing", [this] { return bool(goSnow && goSnow->isEmitting()); })
      .State("raining", [this] { return bool(goRain && goRain->IsRaining()); })
      .State("manX", [this] { return liaomu_zhong ? liaomu_zhong->transform()->position().x : 0.f; });
}

YL_REGISTER_COMPONENT(SceneManager_Muqing);
