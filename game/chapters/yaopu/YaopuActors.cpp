/*
 * Turns clicks, drops, pick-ups, trigger zones and dialogue lines in the shop into fades, tweens,
 * animations and events for the chapter. The components subscribe to their scene objects at
 * start-up, and from then on the handlers drive everything; there is no per-frame update. State
 * lives in small flags that are tested on entry, so a repeated event does not restart what is
 * already running or done. Tween, timer and event callbacks can fire late, so they hold a
 * reference to their component and test it before use. Scene references are tested too, and an
 * empty one skips its own effect.
 */
#include "game/chapters/yaopu/YaopuActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderTweens.h"
#include "game/chapters/yaopu/SceneManager_Yaopu.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/fx/RendererGroups.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

namespace {
void FadeSprite(yl::SpriteRenderer* sr, float to, float dur, float delay = 0) {
  if (sr) yl::RenderTweens::Fade(sr, to, dur)->SetDelay(delay);
}
void SetAlpha(yl::SpriteRenderer* sr, float a) {
  if (sr) sr->color.a = a;
}
}  // namespace

// ---- AI_Yaopu_Cheng ----

void AI_Yaopu_Cheng::Awake() {
  // The object names of the sprites serve as the expected characters, so a glyph counts when it
  // equals a sprite's object name exactly. They are gathered in Awake so that the tally is filled
  // before Start subscribes to drops.
  for (auto& sr : charSRs)
    if (sr) tally_.names.push_back(sr->gameObject()->name());
}

// A station that the scene marks as shown keeps its scale and drop target as they are. The
// character sprites and the package start transparent either way, because drops and packing bring
// them in.
void AI_Yaopu_Cheng::Start() {
  // Until the assistant asks for the packages the scale stays out of sight and out of reach.
  if (!isShow) {
    SetAlpha(srcheng.Get(), 0);
    for (auto& t : tipSR) SetAlpha(t.Get(), 0);
    if (auto* d = inter_drop.Get())
      if (auto* c = d->Collider2d()) c->SetEnabled(false);
  }
  for (auto& c : charSRs) SetAlpha(c.Get(), 0);
  if (auto* p = packageYao.Get()) p->SetColor({1, 1, 1, 0});
  if (auto* d = inter_drop.Get()) {
    yl::Ref<AI_Yaopu_Cheng> self(this);
    dropSub_ = d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnDropChar(ch);
    });
  }
}

// The Packed test matters for a station completed while still hidden: showing it then would bring
// back a scale whose work is over.
void AI_Yaopu_Cheng::Show() {
  if (isShow || Packed()) return;
  isShow = true;
  for (auto& t : tipSR) FadeSprite(t.Get(), 1, kShowTime);
  FadeSprite(srcheng.Get(), 1, kShowTime);
  if (auto* d = inter_drop.Get())
    if (auto* c = d->Collider2d()) c->SetEnabled(true);
}

// Offer answers -1 for a character without a sprite, one already counted, or one that comes after
// completion. With sprites A and B, dropping A gives index 0 and a count of 1, a second A gives
// -1, and B gives index 1 and a count of 2, which packs. As later offers are refused, packing
// happens once.
void AI_Yaopu_Cheng::OnDropChar(const std::string& ch) {
  int i = tally_.Offer(ch);
  if (i < 0) return;
  charCount = tally_.Count();
  // A drop that reaches a hidden station still counts towards the package; just its sprite stays
  // unlit.
  if (isShow) FadeSprite(charSRs[size_t(i)].Get(), 1, kCharFade);
  if (tally_.Complete()) Pack();
}

void AI_Yaopu_Cheng::Pack() {
  for (auto& c : charSRs) FadeSprite(c.Get(), 0, kCharFade);
  FadeSprite(srcheng.Get(), 0, kShowTime);
  for (auto& t : tipSR) FadeSprite(t.Get(), 0, kShowTime);
  // Dropping is shut off right away, before the fades end, so that no glyph can land on a scale
  // that is disappearing.
  if (auto* d = inter_drop.Get()) {
    d->SetCanDrop(false);
    if (auto* c = d->Collider2d()) c->SetEnabled(false);
  }
  yl::Ref<AI_Yaopu_Cheng> self(this);
  // Listeners hear of the package when it is fully visible: 0.3 s of delay plus 0.5 s of fade,
  // about 0.8 s after the last glyph. Without a package sprite there is nothing to wait for, so
  // the event goes out at once and the chapter can still go on.
  if (auto* p = packageYao.Get()) {
    p->DoFade(1, kShowTime)->SetDelay(kPackDelay)->OnComplete([self] {
      if (self) self->OnYaopackageOKEvent.Invoke();
    });
  } else {
    OnYaopackageOKEvent.Invoke();
  }
  // A removeTipID of 0 means that this station has no help tip to take down.
  if (removeTipID)
    if (auto* help = SceneHelpTipHelper::Ins()) help->RemoveHelpTip(removeTipID, true);
  if (auto* a = audioPack.Get()) a->Play();
}

// The target is read once, at the start, so the package does not follow a hero who walks on during
// the 0.8 s flight. Without a hero it shrinks where it stands.
void AI_Yaopu_Cheng::ToHero() {
  if (flown_) return;
  flown_ = true;
  PlayerCtrl* hero = player.Get();
  yl::Transform* t = transform();
  yl::Vec3 to = hero ? hero->transform()->position() + yl::Vec3{0, kAboveHero, 0} : t->position();
  yl::Ref<AI_Yaopu_Cheng> self(this);
  yl::Tweens::Move(t, to, kFlyTime)->SetTarget(t);
  // Move and shrink last equally long, so the object is switched off when it has both arrived and
  // vanished.
  yl::Tweens::Scale(t, 0.f, kFlyTime)->SetTarget(t)->OnComplete([self] {
    if (self) self->gameObject()->SetActive(false);
  });
}

// The arguments are ignored. False tells the caller that the action is unknown; a known action
// answers true even when its own guard makes it do nothing.
bool AI_Yaopu_Cheng::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Show") Show();
  else if (action == "ToHero") ToHero();
  else return false;
  return true;
}

void AI_Yaopu_Cheng::DeclareFields(yl::Fields& f) {
  f.Ref("srcheng", srcheng)
      .Ref("inter_drop", inter_drop)
      .Refs("tipSR", tipSR)
      .Refs("charSRs", charSRs)
      .Ref("packageYao", packageYao)
      .Ref("player", player)
      .Ref("audioPack", audioPack)
      .State("charCount", charCount)
      .Value("isShow", isShow)
      .Value("removeTipID", removeTipID)
      .State("packed", [this] { return Packed(); })
      .State("flown", flown_);
}

// ---- AI_Yaopu_Daoze ----

void AI_Yaopu_Daoze::OnStartPickUp() {
  // This test comes before the base set-up, so a thief who is gone gets no subscription and no
  // timer.
  if (Achievements::IsUnlock(yaopu::kThiefAchievement)) {
    // Caught in an earlier run: he is gone for good.
    isUnlock = true;
    gameObject()->SetActive(false);
    return;
  }
  Interactable_PickUp::OnStartPickUp();
  // References left empty in the scene fall back to the components on his own object.
  if (!boxcollider2D) boxcollider2D = GetComponent<yl::BoxCollider2D>();
  if (!role_daoze) role_daoze = GetComponent<yl::SpriteRenderer>();
  yl::Ref<AI_Yaopu_Daoze> self(this);
  caughtSub_ = OnSuccessGetEvent.Listen([self](Interactable_PickUp*) {
    if (self) self->Caught();
  });
  // Starting with Hide sets the cycle going: he is out of sight first and appears after 5 to 8 s.
  // From then on Hide and Appear each set the timer for the other until he is caught.
  Hide();
}

// The breathing tween loops without end, so it has to be killed explicitly. It may stop anywhere
// between full height and 0.97, hence the reset of the scale.
void AI_Yaopu_Daoze::KillBreath() {
  yl::Tweens::Kill(transform());
  transform()->SetLocalScale({1, 1, 1});
}

void AI_Yaopu_Daoze::Hide() {
  if (isGet) return;
  visible_ = false;
  FadeSprite(role_daoze.Get(), 0, kHideFade);
  // The collider goes off as the fade starts, so he cannot be pressed while he fades away. The
  // breathing runs on unseen until Appear or Caught stops it.
  if (auto* c = boxcollider2D.Get()) c->SetEnabled(false);
  yl::Ref<AI_Yaopu_Daoze> self(this);
  timer1 = yl::AttachTimer(this, yl::Random::Range(kHideMin, kHideMax), [self] {
    if (self) self->Appear();
  });
}

void AI_Yaopu_Daoze::Appear() {
  // With no spots he stays hidden for good, as no new timer is set. The test also keeps PickSpot's
  // -1 for an empty list from being used as an index.
  if (isGet || posData.empty()) return;
  // Leaving out the last spot makes him move whenever there are two or more. With 4 spots, last 1
  // and roll 0.5 there are 3 choices, int(1.5) gives 1, and since that is not below last it
  // becomes 2.
  int i = yaopu::PickSpot(int(posData.size()), lastRandomIndex, yl::Random::Value());
  const PosData& p = posData[size_t(i)];
  lastRandomIndex = i;
  ++appearances_;
  visible_ = true;
  yl::Transform* t = transform();
  // The old breathing must end before the new one starts further down, or two endless tweens would
  // work on the same scale.
  KillBreath();
  if (p.pos) t->SetParent(p.pos.Get(), false);
  // Set after the change of parent, because the offset of one unit down is measured from the new
  // spot.
  t->SetLocalPosition({0, -1, 0});
  // Layer and order come from the spot, so he can be drawn at a different depth in each place.
  if (auto* sr = role_daoze.Get()) {
    sr->sortingLayerName = p.sortingLayer;
    sr->sortingOrder = p.orderinLayer;
  }
  FadeSprite(role_daoze.Get(), 1, kShowFade);
  // He breathes while he peeks out.
  yl::Tweens::Scale(t, yl::Vec3{1, kBreath, 1}, kBreathTime)
      ->SetEase(yl::Ease::OutSine)
      ->SetLoops(-1, yl::LoopType::Yoyo)
      ->SetTarget(t);
  if (auto* c = boxcollider2D.Get()) c->SetEnabled(true);
  yl::Ref<AI_Yaopu_Daoze> self(this);
  // The time he stays out comes from the scene's randomTimer, 1 to 2 s by default.
  timer2 = yl::AttachTimer(this, yl::Random::Range(randomTimer.x, randomTimer.y), [self] {
    if (self) self->Hide();
  });
}

void AI_Yaopu_Daoze::PointerDown(yl::PointerEventData& e) {
  // A press while he is hidden or already caught does not reach the base pick-up at all.
  if (!visible_ || isGet) return;
  // Pressed, he freezes where he is.
  if (timer1) timer1->Pause();
  // This is the timer that would hide him; pausing it keeps him from vanishing under the pointer.
  // PointerUp lets the remaining time run on.
  if (timer2) timer2->Pause();
  Interactable_PickUp::PointerDown(e);
}

void AI_Yaopu_Daoze::PointerUp(yl::PointerEventData& e) {
  Interactable_PickUp::PointerUp(e);
  // Tested after the base call, so that if the release ends in a catch, the cancelled timers are
  // not resumed.
  if (isGet) return;
  if (timer1) timer1->Resume();
  if (timer2) timer2->Resume();
}

void AI_Yaopu_Daoze::Caught() {
  if (isGet) return;
  // Set before anything else is stopped, since Hide and Appear both give up on it and so cannot
  // restart the cycle.
  isGet = true;
  visible_ = false;
  if (timer1) timer1->Cancel();
  if (timer2) timer2->Cancel();
  KillBreath();
  if (auto* c = boxcollider2D.Get()) c->SetEnabled(false);
  FadeSprite(role_daoze.Get(), 0, kCaughtFade);
  // This is the achievement that OnStartPickUp asks about, so reporting it here is what can keep
  // him away when the scene is next loaded.
  Achievements::Report(yaopu::kThiefAchievement, 1);
}

void AI_Yaopu_Daoze::OnDestroy() {
  if (timer1) timer1->Cancel();
  if (timer2) timer2->Cancel();
}

void AI_Yaopu_Daoze::DeclareFields(yl::Fields& f) {
  Interactable_PickUp::DeclareFields(f);
  f.Ref("role_daoze", role_daoze)
      .State("isUnlock", isUnlock)
      .Value("randomTimer", randomTimer)
      .Custom("posData",
              [this](const yl::SettingsReader& r, const char* key) {
                // Entries are appended in scene order, and their place in the list is the number
                // reported as "spot".
                for (auto& item : r.Items(key)) {
                  PosData p;
                  item.ReadRef("pos", p.pos);
                  item.Read("sortingLayer", p.sortingLayer);
                  item.Read("orderinLayer", p.orderinLayer);
                  posData.push_back(std::move(p));
                }
              })
      .Ref("boxcollider2D", boxcollider2D)
      .State("isGet", isGet)
      .State("visible", visible_)
      .State("spot", lastRandomIndex)
      .State("appearances", appearances_)
      .State("paused", [this] { return bool(timer1 && timer1->IsPaused()) || bool(timer2 && timer2->IsPaused()); });
}

// ---- AI_Yaopu_Ma ----

void AI_Yaopu_Ma::RunAway() {
  if (isrunaway) return;
  isrunaway = true;
  // A missing or invalid skeleton costs just the animation; the run itself and its end do not
  // depend on it.
  if (auto* sk = skelMa.Get(); sk && sk->valid()) {
    sk->SetAnimation(0, "run", true);
    sk->SetTimeScale(kRunSpeed);
  }
  if (auto* a = audioShout.Get()) a->Play();
  RunTo(0);
}

// Runs one leg and calls itself with the next index when the leg is done. The end of the list, or
// an empty waypoint on the way, ends the run and switches the horse off; with no waypoints that
// happens at once.
void AI_Yaopu_Ma::RunTo(size_t i) {
  yl::Transform* t = transform();
  if (i >= transpos.size() || !transpos[i]) {
    gone_ = true;
    gameObject()->SetActive(false);
    return;
  }
  yl::Vec3 to = transpos[i]->position();
  // Keeping the horse's own z leaves its depth unchanged and keeps the waypoint's z out of the
  // distance below.
  to.z = t->position().z;
  float speed = i == 0 ? kFirstSpeed : kSecondSpeed;
  // The duration follows from the distance, so the pace is steady however far the waypoints lie:
  // 10 units take 2 s on the first leg at speed 5, and 14 units take 2 s on a later one at 7.
  float dur = (to - t->position()).Length() / speed;
  yl::Ref<AI_Yaopu_Ma> self(this);
  yl::Tweens::Move(t, to, dur)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete([self, i] {
    if (self) self->RunTo(i + 1);
  });
}

bool AI_Yaopu_Ma::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "RunAway") return false;
  RunAway();
  return true;
}

void AI_Yaopu_Ma::DeclareFields(yl::Fields& f) {
  f.Ref("skelMa", skelMa)
      .Ref("audioShout", audioShout)
      .Refs("transpos", transpos)
      .State("isrunaway", isrunaway)
      .State("gone", gone_);
}

// ---- AI_Yaopu_Meiyan ----

void AI_Yaopu_Meiyan::Start() {
  // The glyph can be taken during the smile alone: it is locked here, opened by Smile and locked
  // again by EndSmile.
  if (auto* m = inter_meiyan.Get()) {
    m->CanInteractable = false;
    yl::Ref<AI_Yaopu_Meiyan> self(this);
    subs_.push_back(m->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->Taken();
    }));
  }
  if (auto* s = skelMeiyan.Get()) GameUtility::FadeSkelMeshRendererUpdate(s, 0);
  if (auto* z = miscTriggerOrCollision.Get()) {
    yl::Ref<AI_Yaopu_Meiyan> self(this);
    // The stay event can come again and again while the hero stands in the zone; isSmile lets the
    // first one through, so sound and animation are not restarted.
    subs_.push_back(z->OnZoneStayEvent.Listen([self](yl::Collider2D*) {
      if (self) self->Smile();
    }));
    subs_.push_back(z->OnZoneExitEvent.Listen([self](yl::Collider2D*) {
      if (self) self->EndSmile();
    }));
  }
}

void AI_Yaopu_Meiyan::Smile() {
  if (isSmile || taken_) return;
  isSmile = true;
  if (auto* a = audioSmile.Get()) a->Play();
  if (auto* s = skelMeiyan.Get(); s && s->valid()) s->SetAnimation(0, "smile", false);
  // Two skeletons stand in for one figure. One fades out while the other fades in over the same
  // 0.3 s, and EndSmile runs the same swap backwards.
  if (auto* o = skelOther.Get()) GameUtility::FadeSkelMeshRenderer(o, 1, 0, kSwap, false);
  if (auto* s = skelMeiyan.Get()) GameUtility::FadeSkelMeshRenderer(s, 0, 1, kSwap, false);
  if (auto* m = inter_meiyan.Get()) m->CanInteractable = true;
}

void AI_Yaopu_Meiyan::EndSmile() {
  if (!isSmile) return;
  isSmile = false;
  if (auto* o = skelOther.Get(); o && o->valid()) o->SetAnimation(0, "idle", true);
  if (auto* s = skelMeiyan.Get()) GameUtility::FadeSkelMeshRenderer(s, 1, 0, kSwap, false);
  if (auto* o = skelOther.Get()) GameUtility::FadeSkelMeshRenderer(o, 0, 1, kSwap, false);
  if (auto* m = inter_meiyan.Get()) m->CanInteractable = false;
}

void AI_Yaopu_Meiyan::Taken() {
  if (taken_) return;
  // The zone is shut off and taken_ is set so that a hero still standing there cannot set off
  // another smile. EndSmile in between brings the ordinary figure back.
  if (auto* z = miscTriggerOrCollision.Get()) z->EnableCollider(false);
  EndSmile();
  taken_ = true;
  if (auto* s = skelMeiyan.Get()) {
    // Clearing the tracks stops the smile animation while the skeleton fades. Its object is
    // switched off after kSwap, the length of that fade, so it does not disappear early.
    if (auto* st = s->state()) st->ClearTracks();
    yl::Ref<yl::SkeletonAnimation> ref(s);
    yl::AttachTimer(this, kSwap, [ref] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  }
}

void AI_Yaopu_Meiyan::DeclareFields(yl::Fields& f) {
  f.Ref("skelOther", skelOther)
      .Ref("skelMeiyan", skelMeiyan)
      .Ref("inter_meiyan", inter_meiyan)
      .Ref("miscTriggerOrCollision", miscTriggerOrCollision)
      .Ref("audioSmile", audioSmile)
      .State("isSmile", isSmile)
      .State("taken", taken_);
}

// ---- NPC_Yaopu_Baby ----

void NPC_Yaopu_Baby::Start() {
  if (auto* t = inter_tiao.Get()) {
    if (auto* g = t->colliderGroup.Get()) g->SetEnable(false);
    // The glyph's home is noted before it can be moved, since OnDropped puts it back there.
    tiaoBasePos = t->transform()->position();
    yl::Ref<NPC_Yaopu_Baby> self(this);
    subs_.push_back(t->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (self) self->OnTiaoTaken();
    }));
  }
  if (auto* d = inter_drop_sheng.Get()) {
    yl::Ref<NPC_Yaopu_Baby> self(this);
    subs_.push_back(d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string& ch) {
      if (self) self->OnDropped(ch);
    }));
  }
  if (auto* t = tipSR.Get()) t->color = {0, 0, 0, 0};
}

void NPC_Yaopu_Baby::OnPointerClick(yl::PointerEventData&) {
  // The hint is shown once, and not at all when the child already has the rope.
  if (isTip || isHaveSheng) return;
  isTip = true;
  if (auto* t = tipSR.Get()) {
    // The child points at the post: a bubble with a rope in it.
    yl::Tweens::Scale(t->transform(), kTipScale, kTipTime)->SetTarget(t->transform());
    yl::RenderTweens::ColorTo(t, yl::Color::White(), kTipTime);
  }
}

// The first drop is taken as the rope, whatever its character, and unlocks the jump glyph. Later
// drops are the glyph coming back: it returns to its starting place and is shown again. Both ways
// end with the child jumping.
void NPC_Yaopu_Baby::OnDropped(const std::string&) {
  if (!isHaveSheng) {
    isHaveSheng = true;
    if (auto* t = inter_tiao.Get()) {
      if (auto* g = t->colliderGroup.Get()) g->SetEnable(true);
    }
    if (auto* t = tipSR.Get()) t->gameObject()->SetActive(false);
    // From here on the target asks for the jump glyph instead of the rope, which is what the
    // second branch relies on.
    if (auto* d = inter_drop_sheng.Get()) d->dropStrs = {"跳"};
  } else if (auto* t = inter_tiao.Get()) {
    t->transform()->SetPosition(tiaoBasePos);
    t->Show(false);
  }
  Jump();
}

void NPC_Yaopu_Baby::Jump() {
  jumping_ = true;
  if (auto* s = skelAnima.Get(); s && s->valid()) s->SetAnimation(0, "jump", true);
  if (auto* a = audioTiao.Get()) a->Play();
}

// Taking the glyph takes the jump away from the child. The looping animation and the sound that
// Jump started would otherwise go on.
void NPC_Yaopu_Baby::OnTiaoTaken() {
  jumping_ = false;
  if (auto* s = skelAnima.Get(); s && s->valid()) s->SetAnimation(0, "idle2", true);
  if (auto* a = audioTiao.Get()) a->Stop();
}

void NPC_Yaopu_Baby::DeclareFields(yl::Fields& f) {
  f.Ref("inter_drop_sheng", inter_drop_sheng)
      .Ref("inter_tiao", inter_tiao)
      .Ref("skelAnima", skelAnima)
      .Ref("tipSR", tipSR)
      .Ref("audioTiao", audioTiao)
      .State("isTip", isTip)
      .State("isHaveSheng", isHaveSheng)
      .State("jumping", jumping_);
}

// ---- NPC_Yaopu_Diaoxiao2 ----

void NPC_Yaopu_Diaoxiao2::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM({"idle", "talk"}, true);
}

void NPC_Yaopu_Diaoxiao2::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  // The two tests are independent, one on the event text and one on the dialogue number, so a
  // single line could raise both events.
  if (eventMsg == "Dian2_NoYao") OnAskNoYao.Invoke();
  if (dialogId == kAllYaoDialogue) OnGetAllYao.Invoke();
}

// ---- NPC_Yaopu_Huqiu ----

void NPC_Yaopu_Huqiu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM({"idle", "talk"}, true);
  if (auto* z = triggerFlip.Get()) {
    yl::Ref<NPC_Yaopu_Huqiu> self(this);
    // The flip reverses the current facing instead of setting a fixed side, so the result depends
    // on how he stood before.
    flipSub_ = z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      // He turns round to the hero coming up behind him.
      if (self)
        if (auto* s = self->skelAnimation.Get()) s->SetFlipX(!s->FlipX());
    });
  }
}

void NPC_Yaopu_Huqiu::OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) {
  RoleTalkBase::OnNewItemTalk(role, item);
  if (item.ID != kPrescriptionDialogue) return;
  auto* mgr = SceneManager_Yaopu::Current();
  PlayerCtrl* hero = mgr ? mgr->Hero() : nullptr;
  // Without a current chapter manager or a hero the dialogue simply goes on and no prescription
  // flies.
  if (!mgr || !hero) return;
  mgr->FlyPrescription(transform()->position() + yl::Vec3{0, kFromAbove, 0},
                       hero->transform()->position() + yl::Vec3{0, kToAbove, 0});
}

void NPC_Yaopu_Huqiu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg != "Huqiu_Hide" || hidden_) return;
  hidden_ = true;
  // He fades over 0.5 s, but the obstacle goes at once, so the way is open before he is fully
  // gone. His object stays active.
  if (auto* s = skelAnimation.Get()) GameUtility::FadeSkelMeshRenderer(s, 1, 0, kHideTime, false);
  if (auto* o = goObstacle.Get()) o->SetActive(false);
}

void NPC_Yaopu_Huqiu::DeclareFields(yl::Fields& f) {
  f.Ref("triggerFlip", triggerFlip)
      .Ref("goObstacle", goObstacle)
      .Ref("srYaofang", srYaofang)
      .State("hidden", hidden_);
}

YL_REGISTER_COMPONENT(AI_Yaopu_Cheng);
YL_REGISTER_COMPONENT(AI_Yaopu_Daoze);
YL_REGISTER_COMPONENT(AI_Yaopu_Ma);
YL_REGISTER_COMPONENT(AI_Yaopu_Meiyan);
YL_REGISTER_COMPONENT(NPC_Yaopu_Baby);
YL_REGISTER_COMPONENT(NPC_Yaopu_Diaoxiao2);
YL_REGISTER_COMPONENT(NPC_Yaopu_Huqiu);
