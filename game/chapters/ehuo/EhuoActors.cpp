#include "game/chapters/ehuo/EhuoActors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/render/RenderTweens.h"
#include "game/core/ExtensionTools.h"
#include "game/core/TagLayerPrefs.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/EffectObjects.h"
#include "game/world/Interactable_Object.h"
#include "game/world/MathGeometryUtility.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"

namespace {

// A missing key is no error and leaves the curve as it was; a key that can't be read as a curve is
// reported.
void ReadCurve(const yl::SettingsReader& r, const char* key, HermiteCurve& c) {
  if (r.Has(key) && !c.Read(r.Raw(key))) r.Error(key, "not a curve");
}

// Degrees from the x axis to `d`, counter-clockwise positive.
float AngleOf(yl::Vec2 d) { return std::atan2(d.y, d.x) * yl::kRad2Deg; }

// Takes null, so callers can pass a Ref's pointer without testing it.
void SetFade(yl::SpriteRenderer* r, float v) {
  if (r) r->material()->SetFloat("_FadeAmount", v);
}

PlayerCtrl* Hero() {
  auto* s = SceneUniversalMgr::Ins();
  return s ? s->playerCtrl.Get() : nullptr;
}

}  // namespace

// ---- AI_Ehuo_DataTime ----

void AI_Ehuo_DataTime::Start() {
  // When the scene names no moonOnceYun, the sprite on moonOnce's first child is used.
  if (!moonOnceYun)
    if (auto* m = moonOnce.Get(); m && m->transform()->childCount() > 0)
      moonOnceYun = m->transform()->GetChild(0)->gameObject()->GetComponent<yl::SpriteRenderer>();
  wps.clear();
  for (auto& t : movePath)
    if (t) wps.push_back(t->position());
  // The opening pass leaves out the first point: a path of A, B, C, D gives B, C, D. DaysOver
  // later brings moonOnce in from A to B. With fewer than two points the list is empty.
  wpsonce.assign(wps.size() > 1 ? wps.begin() + 1 : wps.end(), wps.end());
}

void AI_Ehuo_DataTime::SetClock(float scale) {
  yl::Time::timeScale = scale;
  // The hero keeps his own pace whatever the world's clock does.
  if (PlayerCtrl* hero = Hero()) hero->IgnoreTimeScale();
}

// Runs once in the component's life and needs at least two path points. A call that is turned down
// here does not run its callback.
void AI_Ehuo_DataTime::ToDoXun(std::function<void()> callback) {
  if (running_ || done_ || wps.size() < 2) return;
  running_ = true;
  days_ = 0;
  if (auto* a = auidoXun.Get()) a->Play();
  SetClock(EhuoLapse::kTimeScale);
  // Takes the same 3 seconds as moonOnce's pass below, after which the day loop sets the intensity
  // from lightCurve.
  if (auto* l = light.Get()) yl::RenderTweens::LightIntensity(l, 0.7f, 3)->SetEase(yl::Ease::Flash);
  auto* mo = moonOnce.Get();
  // With no moonOnce there is no lapse to show, so it goes straight to the end and the callback
  // still runs.
  if (!mo) return DaysOver(std::move(callback));
  yl::Ref<AI_Ehuo_DataTime> self(this);
  yl::Tweens::Path(mo->transform(), wpsonce, 3, true)
      ->SetEase(yl::Ease::Linear)
      ->SetTarget(this)
      ->OnComplete([self, callback] {
        auto* me = self.Get();
        if (!me) return;
        auto* s = me->sun.Get();
        auto* m = me->moon.Get();
        if (s) s->transform()->SetPosition(me->wps.front());
        if (m) m->transform()->SetPosition(me->wps.front());
        // One loop is one day: the sun's pass of 1.5 seconds, then the moon's. Ten loops make 30
        // seconds.
        auto seq = yl::Tweens::NewSequence();
        if (s) seq->Append(yl::Tweens::Path(s->transform(), me->wps, EhuoLapse::kHalfDay, true)->SetEase(yl::Ease::Linear));
        if (m) seq->Append(yl::Tweens::Path(m->transform(), me->wps, EhuoLapse::kHalfDay, true)->SetEase(yl::Ease::Linear));
        // With neither sprite the sequence would be empty, so a plain wait keeps the length of the
        // day.
        if (!s && !m) seq->AppendInterval(2 * EhuoLapse::kHalfDay);
        const float day = 2 * EhuoLapse::kHalfDay;
        // The callback below is stored in the sequence itself, so it takes a raw pointer; a
        // counted one would keep the sequence alive through its own callback.
        yl::Tween* raw = seq.get();
        seq->SetLoops(EhuoLapse::kDays)->SetEase(yl::Ease::Linear)->SetTarget(me);
        seq->OnUpdate([self, raw, day] {
          auto* me = self.Get();
          if (!me || !me->light) return;
          // The curve is read over the whole lapse, not per day: half a second into the fourth day
          // it is asked for 3 * 3 + 0.5 = 9.5.
          me->light->intensity = me->lightCurve.Evaluate(raw->CompletedLoops() * day + raw->Elapsed());
        });
        seq->OnStepComplete([self] {
          auto* me = self.Get();
          if (!me) return;
          ++me->days_;
          // Adds up day by day: from the default -0.1, ten steps of 0.035 end at 0.25.
          me->moonyunFadeAmount += EhuoLapse::kFadeStep;
          SetFade(me->moon.Get(), me->moonyunFadeAmount);
        });
        seq->OnComplete([self, callback] {
          if (auto* me = self.Get()) me->DaysOver(callback);
        });
        me->seq_ = seq;
      });
}

// Puts the clock back first, so that what the callback starts runs at normal speed. done_ then
// blocks another lapse.
void AI_Ehuo_DataTime::DaysOver(std::function<void()> callback) {
  SetClock(1);
  running_ = false;
  done_ = true;
  // moonOnce and moonOnceYun took no part in the daily fading, so they get the whole sum at once
  // and match the moon that the loop leaves behind.
  SetFade(moonOnceYun.Get(), moonyunFadeAmount);
  SetFade(moonOnce.Get(), moonyunFadeAmount);
  if (auto* l = light.Get()) yl::RenderTweens::LightIntensity(l, 0.55f, 0.5f)->SetEase(yl::Ease::Flash);
  auto* mo = moonOnce.Get();
  if (!mo || wps.size() < 2) {
    if (callback) callback();
    return;
  }
  // moonOnce jumps to the first point and slides to the second, and the callback waits for that
  // half second.
  mo->transform()->SetPosition(wps[0]);
  yl::Tweens::Move(mo->transform(), wps[1], 0.5f)->SetTarget(this)->OnComplete([callback] {
    if (callback) callback();
  });
}

void AI_Ehuo_DataTime::OnDestroy() {
  // Leaving mid-lapse must not leave the next scene at double speed.
  if (running_) yl::Time::timeScale = 1;
  running_ = false;
  // Stops the tweens that have this component as their target: the opening pass, the day loop and
  // moonOnce's return.
  yl::Tweens::Kill(this);
}

// moonyunFadeAmount is both the setting and the running sum, so a value from the scene moves the
// start and the end of the fading alike.
void AI_Ehuo_DataTime::DeclareFields(yl::Fields& f) {
  f.Ref("sun", sun)
      .Ref("moon", moon)
      .Ref("moonOnce", moonOnce)
      .Ref("light", light)
      .Custom("lightCurve", [this](const yl::SettingsReader& r, const char* key) { ReadCurve(r, key, lightCurve); })
      .Refs("movePath", movePath)
      .Ref("moonOnceYun", moonOnceYun)
      .Value("moonyunFadeAmount", moonyunFadeAmount)
      .Ref("auidoXun", auidoXun)
      .State("running", running_)
      .State("done", done_)
      .State("days", days_)
      .State("timeScale", [] { return yl::Time::timeScale; });
}

// True means that the action's name is known, not that a lapse began. The callback is empty, which
// DaysOver allows for.
bool AI_Ehuo_DataTime::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "ToDoXun") return false;
  ToDoXun({});
  return true;
}

YL_REGISTER_COMPONENT(AI_Ehuo_DataTime);

// ---- AI_Ehuo_Moth ----

void AI_Ehuo_Moth::Loop(const char* anim) {
  if (auto* sk = skelAnima.Get(); sk && sk->valid()) sk->SetAnimation(0, anim, true);
}

// Works once. After 0.3 seconds the moth flies to flyTargetPos, turns to its resting angle, and
// only then sets isToDestination. Without a target it stays where it hatched and never counts as
// perched.
void AI_Ehuo_Moth::Born(yl::Vec3 pos) {
  if (born_) return;
  born_ = true;
  transform()->SetPosition(pos);
  gameObject()->SetActive(true);
  yl::Ref<AI_Ehuo_Moth> self(this);
  yl::AttachTimer(this, 0.3f, [self] {
    auto* me = self.Get();
    if (!me || !me->flyTargetPos) return;
    me->Loop("fly");
    if (auto* a = me->myAudio.Get()) a->Play();
    yl::Transform* t = me->transform();
    yl::Vec3 to = me->flyTargetPos->position();
    yl::Vec2 d = (to - t->position()).xy();
    t->SetEulerAngles({0, 0, AngleOf(d)});
    me->flying_ = true;
    // Speed is fixed, so the time follows the distance: 5 units take 2 seconds. The shrinking runs
    // beside it on its own 1.5 seconds.
    float dur = d.Length() / kSpeed;
    yl::Tweens::Scale(t, kPerchScale, 1.5f)->SetEase(yl::Ease::Linear);
    yl::Tweens::Move(t, to, dur)->SetEase(yl::Ease::Linear)->OnComplete([self] {
      auto* me = self.Get();
      if (!me) return;
      me->flying_ = false;
      me->Loop("idle");
      if (auto* help = SceneHelpTipHelper::Ins()) help->AddHelpTip(kPerchedHelpTip, true);
      if (auto* a = me->myAudio.Get()) a->Stop();
      // The turn starts 0.2 seconds after landing and takes 0.8, so the shadow check can begin one
      // second after the moth touches down.
      yl::Tweens::LocalRotate(me->transform(), {0, 0, kPerchAngle}, 0.8f)->SetDelay(0.2f)->OnComplete([self] {
        if (auto* me = self.Get()) me->isToDestination = true;
      });
    });
  });
}

// Refused while the moth is in the air or once it has burnt. flying_ stays true until the burning
// is over, so a second call can't start another flight.
void AI_Ehuo_Moth::FlyToFire(Interactable_Object* fire) {
  if (!fire || flying_ || burnt_) return;
  flying_ = true;
  isToDestination = false;
  if (auto* a = myAudio.Get()) a->Play();
  Loop("fly");
  yl::Transform* t = transform();
  yl::Vec3 to = fire->transform()->position();
  // The moth keeps its own depth, so its drawing order doesn't change on the way.
  to.z = t->position().z;
  yl::Tweens::LocalRotate(t, {0, 0, AngleOf((to - t->position()).xy())}, 1);
  ExtensionTools::DoBezier2MovePostion(t, to, kFireFlight, 0.4f, {0, 5, 0});
  yl::Ref<AI_Ehuo_Moth> self(this);
  yl::Ref<Interactable_Object> fireRef(fire);
  // Burning starts 0.3 seconds before the 2-second flight is over, so the moth is still moving
  // when the smoke appears at its place.
  yl::AttachTimer(this, kBurnAt, [self, fireRef] {
    if (auto* me = self.Get()) me->Burn(fireRef);
  });
}

void AI_Ehuo_Moth::Burn(yl::Ref<Interactable_Object> fire) {
  if (auto* f = fire.Get())
    if (auto* mf = f->GetComponent<MiscFire>()) mf->Hide(0.2f, 0);
  if (auto* a = dieAudio.Get()) a->Play();
  if (!effectSmokeGo.empty())
    if (auto* fx = yl::SceneLoader::InstantiateTemplate(effectSmokeGo)) {
      fx->transform()->SetPosition(transform()->position());
      fx->SetActive(true);
    }
  yl::Ref<AI_Ehuo_Moth> self(this);
  // Runs when the moth has faded out. The event comes last, so listeners find the moth already
  // burnt and both objects hidden.
  auto done = [self, fire] {
    auto* me = self.Get();
    if (!me) return;
    me->burnt_ = true;
    me->flying_ = false;
    if (auto* a = me->myAudio.Get()) a->Stop();
    me->gameObject()->SetActive(false);
    if (auto* f = fire.Get()) f->gameObject()->SetActive(false);
    if (auto* d = SceneDubbingHelper::Ins()) d->TriggerCustomDialogue(kBurntDialogue);
    me->OnMothDieEvent.Invoke();
  };
  auto* sk = skelAnima.Get();
  // Without a skeleton there is no material to fade, so the end follows at once.
  if (!sk) return done();
  yl::RenderTweens::MaterialFloat(sk->material(), "_FadeAmount", 0.9f, 0.8f)->OnComplete(done);
}

void AI_Ehuo_Moth::DeclareFields(yl::Fields& f) {
  f.Ref("skelAnima", skelAnima)
      .Ref("flyTargetPos", flyTargetPos)
      .Ref("myAudio", myAudio)
      .Value("effectSmokeGo", effectSmokeGo)
      .Value("isToDestination", isToDestination)
      .Ref("dieAudio", dieAudio)
      .State("born", born_)
      .State("flying", flying_)
      .State("burnt", burnt_);
}

YL_REGISTER_COMPONENT(AI_Ehuo_Moth);

// ---- AI_Ehuo_ShadowFeie ----

void AI_Ehuo_ShadowFeie::Start() {
  // The blocks start as copies of what the renderers already have, so writing them back later
  // changes just the one value set in each.
  if (auto* o = hudieOutline.Get()) o->GetPropertyBlock(hudieOutlineBlock);
  if (auto* b = hudiebloom.Get()) b->GetPropertyBlock(hudiebloomBlock);
  if (auto* lian = inter_lian.Get()) {
    yl::Ref<AI_Ehuo_ShadowFeie> self(this);
    lianSub_ = lian->OnDragByUIHasAreaEvent.Listen([self](Interactable_Object* o, yl::GameObject* area) {
      auto* me = self.Get();
      if (!me || !area) return;
      // Raised, the screen stays: taking it away again would lose the shadow for good.
      o->SetInteractAble(false);
      me->raised_ = true;
    });
  }
  SetMothInRectTimer(0);
  RegisterUpdate();
  // The first point is the corner and the second gives the size: (1, 2) and (4, 4) make a
  // rectangle at (1, 2), 3 wide and 2 high. Swapped points would give negative sizes.
  if (checkTrans.size() >= 2 && checkTrans[0] && checkTrans[1]) {
    yl::Vec2 a = checkTrans[0]->position().xy(), b = checkTrans[1]->position().xy();
    checkRect = {a.x, a.y, b.x - a.x, b.y - a.y};
  }
}

// The one place where timer_ changes, so the outline and the bloom always show the same progress,
// held between 0 and 1.
void AI_Ehuo_ShadowFeie::SetMothInRectTimer(float v) {
  timer_ = std::clamp(v, 0.f, 1.f);
  hudieOutlineBlock.SetFloat("_Fill", timer_);
  hudiebloomBlock.SetFloat("_Alpha", timer_);
  if (auto* o = hudieOutline.Get()) o->SetPropertyBlock(hudieOutlineBlock);
  if (auto* b = hudiebloom.Get()) b->SetPropertyBlock(hudiebloomBlock);
}

void AI_Ehuo_ShadowFeie::ShowShadow(bool on) {
  shadowShown_ = on;
  if (auto* s = shadowMoth.Get()) s->gameObject()->SetActive(on);
}

// A shadow needs a perched moth, an active fire and a raised screen. If one of these is lost the
// shadow is hidden and the progress starts over.
void AI_Ehuo_ShadowFeie::OnUpdate(float dt) {
  if (!IsPlayUpdate || matched_) return;
  auto* moth = ai_moth.Get();
  auto* fire = inter_Fire.Get();
  auto* lian = inter_lian.Get();
  bool cast = moth && moth->isToDestination && fire && fire->gameObject()->activeInHierarchy() && fire->IsActive &&
              lian && lian->IsActive && raised_;
  if (!cast) {
    if (shadowShown_) {
      ShowShadow(false);
      SetMothInRectTimer(0);
    }
    return;
  }
  yl::Vec2 p = transform()->position().xy(), f = fire->transform()->position().xy();
  if (!shadowShown_) ShowShadow(true);
  if (auto* s = shadowMoth.Get()) {
    // The shadow falls on the far side from the fire, at 1.2 times its distance: with this object
    // at (0, 0) and the fire at (1, 0) it lands at (-1.2, 0). The start is this object's own
    // position, not ai_moth's.
    yl::Vec2 at = ShadowAt(p, f);
    yl::Transform* st = s->transform();
    st->SetPosition({at.x, at.y, st->position().z});
    st->SetLocalScale(yl::Vec3{1, 1, 1} * scaleCurve.Evaluate(yl::Vec2::Distance(p, at)));
  }
  auto* audio = audioshadow.Get();
  // It is the fire that must be inside the rectangle, not the shadow. At 0.5 a second the timer
  // fills in two seconds, and stepping out sets it back to zero, so the hold has to be unbroken.
  if (MathGeometryUtility::RectContainsPoint(checkRect, f)) {
    SetMothInRectTimer(timer_ + dt * kFillRate);
    if (audio && !audio->isPlaying()) audio->Play();
  } else {
    SetMothInRectTimer(0);
    if (audio) audio->SetTime(0);
  }
  if (timer_ >= 1) Match();
}

// Stops the check for good, fades the pictures and takes the fire out of the player's hands before
// the moth sets off, so that the flight's target isn't carried away.
void AI_Ehuo_ShadowFeie::Match() {
  matched_ = true;
  IsPlayUpdate = false;
  if (auto* a = audioshadow.Get()) a->Stop();
  if (auto* o = hudieOutline.Get()) {
    yl::Ref<yl::SpriteRenderer> ref(o);
    yl::RenderTweens::Fade(o, 0, 0.3f)->OnComplete([ref] {
      if (auto* r = ref.Get()) r->gameObject()->SetActive(false);
    });
  }
  if (auto* s = shadowMoth.Get()) yl::RenderTweens::Fade(s, 0, 0.3f);
  auto* fire = inter_Fire.Get();
  if (!fire) return;
  fire->gameObject()->SetLayer(Layers::LayerIndexValue(LayerEnums::IgnoreAll));
  fire->SetUnLinkChar();
  fire->MustOnGround = false;
  fire->SetInteractAble(false);
  if (auto* moth = ai_moth.Get()) moth->FlyToFire(fire);
}

// Leaves the update list and drops the screen's event, so neither calls into a destroyed
// component.
void AI_Ehuo_ShadowFeie::OnDestroy() {
  UnRegisterUpdate();
  lianSub_.Reset();
}

void AI_Ehuo_ShadowFeie::DeclareFields(yl::Fields& f) {
  f.Ref("inter_lian", inter_lian)
      .Ref("ai_moth", ai_moth)
      .Ref("inter_Fire", inter_Fire)
      .Ref("shadowMoth", shadowMoth)
      .Custom("scaleCurve", [this](const yl::SettingsReader& r, const char* key) { ReadCurve(r, key, scaleCurve); })
      .Ref("hudieOutline", hudieOutline)
      .Ref("hudiebloom", hudiebloom)
      .Ref("audioshadow", audioshadow)
      .Refs("checkTrans", checkTrans)
      .Value("IsPlayUpdate", IsPlayUpdate)
      .State("mothInRectTimer", timer_)
      .State("shadowShown", shadowShown_)
      .State("raised", raised_)
      .State("matched", matched_);
}

YL_REGISTER_COMPONENT(AI_Ehuo_ShadowFeie);
