/*
 * Drives four actors of one chapter: water that sinks while it is dried, a fish the hero steers, a
 * bird that carries him off, and a cat that is fed. Fish and bird hold the hero through a
 * RideCarrier on one of their bones, and the bird has the fish let go before it takes him. The
 * bird's flight ends in an animator state whose completion loads the next scene. Callbacks hold
 * weak references and test them, since an actor may be gone when a timer or tween fires.
 */
#include "game/chapters/kunpeng/KunpengActors.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chars/CharsManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/flow/SceneManagerBase.h"
#include "game/fx/RendererGroups.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/world/CameraFollow.h"
#include "game/world/Interactable_Object.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
// Searches the scene on each call and may return null, so callers test the result.
SceneUniversalMgr* Services() { return yl::FindObjectOfType<SceneUniversalMgr>(true); }

// The alpha jumps to `from` at once and then runs evenly to `to`. `done` follows the fade, or
// comes at once when there is no puppet, so steps chained to it are not lost.
void FadePuppet(yl::SkeletonAnimation* s, float from, float to, float dur, std::function<void()> done = nullptr) {
  if (!s) {
    if (done) done();  // nothing to fade: what follows the fade still happens
    return;
  }
  yl::Color c = s->color();
  c.a = from;
  s->SetColor(c);
  auto tw = yl::AnimTweens::Fade(s, to, dur)->SetEase(yl::Ease::Linear);
  if (done) tw->OnComplete(std::move(done));
}

// A missing or unreadable key keeps the curve the actor already has.
void ReadCurve(const yl::SettingsReader& r, const char* key, kunpeng::Curve& c) {
  std::vector<yl::Vec2> keys;
  if (r.Read(key, keys)) c.keys = std::move(keys);
}

// The hero wired in the scene comes first, the one known to the scene services second. Null when
// neither exists.
PlayerCtrl* SceneHero(const yl::Ref<PlayerCtrl>& set) {
  if (set) return set.Get();
  if (auto* s = Services()) return s->playerCtrl.Get();
  return nullptr;
}
}  // namespace

// ---- sea water ----

void AI_Kunpeng_Haishui::StartDrying() {
  // Nothing starts once the water is dry, or while the object it uncovers is already showing.
  if (dried_ || (inter_yan && inter_yan->gameObject()->activeSelf())) return;
  if (tween && tween->IsActive()) {
    // A paused tween goes on from the level it had reached, so drying in several goes takes
    // `totalDuration` of drying time in total.
    tween->Play();
    return;
  }
  yl::Ref<AI_Kunpeng_Haishui> self(this);
  tween = yl::Tweens::To([self] { return self ? self->transform()->localPosition().y : 0.f; },
                         [self](float y) {
                           if (!self) return;
                           yl::Vec3 p = self->transform()->localPosition();
                           self->transform()->SetLocalPosition({p.x, y, p.z});
                         },
                         kDriedY, totalDuration)
              ->SetEase(yl::Ease::Linear)
              ->SetTarget(this)
              ->OnComplete([self] {
                if (!self) return;
                // Set before the fade, so drying cannot start again during the last 0.2 seconds.
                self->dried_ = true;
                if (auto* yan = self->inter_yan.Get()) yan->Show(true);
                auto done = [self] {
                  if (!self) return;
                  if (auto* a = self->audioEff.Get()) a->Play();
                  // Switching the object off comes last, after the fade if there is a sprite group
                  // to fade, otherwise at once.
                  self->gameObject()->SetActive(false);
                };
                if (auto* g = self->GetComponent<SpriteRendererGroup>()) g->DoFade(0, 0.2f)->OnComplete(done);
                else done();
              });
}

// Pauses the tween instead of killing it, because StartDrying resumes the same one.
void AI_Kunpeng_Haishui::StopDrying() {
  if (tween && tween->IsActive()) tween->Pause();
}

void AI_Kunpeng_Haishui::DeclareFields(yl::Fields& f) {
  f.Ref("inter_yan", inter_yan)
      .Value("totalDuration", totalDuration)
      .Ref("audioEff", audioEff)
      .State("drying", [this] { return Drying(); })
      .State("dried", dried_)
      .State("level", [this] { return transform()->localPosition().y; });
}

// ---- the great fish ----

RideCarrier* AI_Kunpeng_kun::Carrier() const {
  // Looked up on each call. Null when the bone or its carrier is missing, and then Mount does
  // nothing.
  return kunBone ? kunBone->gameObject()->GetComponent<RideCarrier>() : nullptr;
}

// Fills in references the scene left empty, listens to the triggers, then makes the fish
// transparent and switches it off. It stays off until Show.
void AI_Kunpeng_kun::Awake() {
  if (!playerCtrl)
    if (auto* s = Services()) playerCtrl = s->playerCtrl;
  if (!joyStick)
    if (auto* s = Services()) joyStick = s->joyStickMgr;
  yl::Ref<AI_Kunpeng_kun> self(this);
  if (auto* t = triggerMove.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      // The trigger counts only between Show and Hide, so the hero cannot get on a fish that is
      // fading away.
      if (self && self->shown_) self->Mount();
    }));
  if (auto* t = exitKun.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->isPlayerOnKun = false;
    }));
  if (auto* t = enterKun.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->isPlayerOnKun = true;
    }));
  RegisterUpdate();
  if (auto* s = skelKun.Get()) {
    yl::Color c = s->color();
    c.a = 0;
    s->SetColor(c);
  }
  IsPlayUpdate = false;
  gameObject()->SetActive(false);
}

// Pairs with RegisterUpdate in Awake, so no update reaches a destroyed fish.
void AI_Kunpeng_kun::OnDestroy() { UnRegisterUpdate(); }

// The flag is set after hero and carrier are found, so a failed try can be repeated. From then on
// OnUpdate steers the fish by the stick.
void AI_Kunpeng_kun::Mount() {
  if (isPlayerOnKunCenter) return;
  PlayerCtrl* hero = SceneHero(playerCtrl);
  RideCarrier* carrier = Carrier();
  if (!hero || !carrier) return;
  isPlayerOnKunCenter = true;
  hero->ForceStop();
  // He steps onto its back.
  carrier->Attach(hero->gameObject(), yl::Vec2{0, 0});
  // The stick's side at this moment decides the first facing; a centred or missing stick means
  // forward. A negative x scale faces forward: with x = 1.5, a stick at -0.4 gives 1.5 and
  // isForward = false, and a stick at 0 gives -1.5 and true.
  bool left = joyStick && joyStick->Horizontal() < 0;
  yl::Vec3 s = transform()->localScale();
  transform()->SetLocalScale({left ? std::fabs(s.x) : -std::fabs(s.x), s.y, s.z});
  isForward = !left;
  hero->SetFlipX(isForward);
}

// Lets the hero walk again where he is. His scale and angle are reset after the detach, so what he
// ends with is upright and normal size, not the fish's size or tilt. A second call does nothing.
void AI_Kunpeng_kun::Dismount() {
  if (!isPlayerOnKunCenter) return;
  isPlayerOnKunCenter = false;
  PlayerCtrl* hero = SceneHero(playerCtrl);
  if (RideCarrier* c = Carrier(); c && hero) c->Detach(hero->gameObject());
  if (hero) {
    hero->ResumeMove();
    hero->transform()->SetLocalScale({1, 1, 1});
    hero->transform()->SetEulerAngles({0, 0, 0});
  }
}

// Lets go of the hero for the bird. Unlike Dismount it does not give him back his movement, since
// he is carried on at once. The flag is cleared even when he is not riding, which stops the
// steering in any case.
void AI_Kunpeng_kun::HandOver() {
  PlayerCtrl* hero = SceneHero(playerCtrl);
  RideCarrier* c = Carrier();
  isPlayerOnKunCenter = false;
  if (!hero || !c || !c->IsRiding(hero->gameObject())) return;
  bool release = c->releaseHeroOnDetach;
  // Switched off for this one detach, which would otherwise give the hero the stick back. The
  // scene's own setting is restored right after.
  c->releaseHeroOnDetach = false;
  c->Detach(hero->gameObject());
  c->releaseHeroOnDetach = release;
}

void AI_Kunpeng_kun::Show() {
  if (auto* g = skelFadeKun.Get()) g->SetActive(false);
  if (auto* a = audioSourceEnvirLoop.Get()) a->Play();
  if (auto* a = audioSourceBgm.Get()) a->Play();
  shown_ = true;
  IsPlayUpdate = true;
  // The object is switched on before the fade, which ends at 0.9 and so leaves the fish slightly
  // see-through.
  gameObject()->SetActive(true);
  FadePuppet(skelKun.Get(), 0, 0.9f, 0.8f);
}

// Updates and mounting stop at once, but the object is switched off only after the 0.6 second
// fade, so the fade can be seen.
void AI_Kunpeng_kun::Hide() {
  if (auto* a = audioSourceVox.Get()) a->Stop();
  IsPlayUpdate = false;
  shown_ = false;
  yl::Ref<AI_Kunpeng_kun> self(this);
  FadePuppet(skelKun.Get(), 1, 0, 0.6f, [self] {
    if (self) self->gameObject()->SetActive(false);
  });
}

// Runs every frame while nobody steers, so the clip is set only when another one is playing;
// setting it each time would hold it at its first frame. The name must match the puppet's data,
// spelling included.
void AI_Kunpeng_kun::Idle() {
  if (auto* s = skelKun.Get(); s && s->valid() && s->AnimationName() != "idel") s->SetAnimation(0, "idel", true);
  SwimSoundOut();
}

// Takes one step for stick value `h`: kunpeng::Swim works out place, size and facing, and this
// method applies them to the fish, the hero and the sound. The depth of the fish is kept.
void AI_Kunpeng_kun::Steer(float h, float dt) {
  yl::Vec3 p = transform()->position();
  kunpeng::SwimStep st = kunpeng::Swim(p.x, h, dt, moveSpeed, clampV2X, isForward, curveY, curveScale);
  if (st.moved) {
    isForward = st.forward;
    transform()->SetPosition({st.x, st.y, p.z});
    yl::Vec3 s = transform()->localScale();
    // The sign of the x scale carries the facing and its size the distance: a scaleX of -0.8 gives
    // (-0.8, 0.8), so the fish is mirrored but not upside down.
    float c = std::fabs(st.scaleX);
    transform()->SetLocalScale({st.scaleX, c, s.z});
    if (PlayerCtrl* hero = SceneHero(playerCtrl)) hero->SetFlipX(isForward);
    // Comes after the move, so the hero gets off at the fish's new place.
    if (st.dismount) Dismount();
  }
  // Copied even when the fish did not move. The bird's Show reads isTargetPos to decide whether it
  // takes the hero.
  isTargetPos = st.isTargetPos;
  isBasePos = st.isBasePos;
  if (isTargetPos && !isAddTip) {
    // The far end may be reached many times; the tip is given once.
    isAddTip = true;
    if (auto* tips = yl::FindObjectOfType<SceneHelpTipHelper>(true)) tips->AddHelpTip(kFarEndTip, true);
  }
  yl::SkeletonAnimation* sk = skelKun.Get();
  if (kunpeng::Idles(h, isTargetPos)) {
    Idle();
  } else if (sk && sk->valid()) {
    // Clip and sound start together, on the change from idling to swimming. The speed below is
    // adjusted on every step.
    if (sk->AnimationName() != "swim") {
      sk->SetAnimation(0, "swim", true);
      SwimSoundIn();
    }
    sk->SetTimeScale(kunpeng::SwimSpeed(h, sk->timeScale()));
  }
  // Undoes whatever tilt the bone gave the rider. Skipped if he got off during this step.
  if (PlayerCtrl* hero = SceneHero(playerCtrl); hero && isPlayerOnKunCenter) hero->transform()->SetEulerAngles({0, 0, 0});
}

void AI_Kunpeng_kun::OnUpdate(float dt) {
  if (isPlayerOnKunCenter) Steer(joyStick ? joyStick->Horizontal() : 0, dt);
  else Idle();
  // Kept up to date whether or not someone rides.
  Fullpostion = kunpeng::Progress(transform()->position().x, clampV2X);
}

void AI_Kunpeng_kun::SwimSoundIn() {
  yl::AudioSource* a = audioSourceSwim.Get();
  if (!a) return;
  // A fade-out still running would pull the volume down against this fade and stop the source at
  // its end.
  if (twStop) twStop->Kill();
  // Set before Play, so the sound does not start with a burst at its old volume.
  a->SetVolume(0);
  a->Play();
  yl::Ref<yl::AudioSource> ref(a);
  twPlay = yl::Tweens::Float(0, 1, 0.5f, [ref](float v) {
             if (ref) ref->SetVolume(v);
           })->SetEase(yl::Ease::Linear)->SetTarget(this);
}

void AI_Kunpeng_kun::SwimSoundOut() {
  yl::AudioSource* a = audioSourceSwim.Get();
  // Idle calls this every frame. The test for a running fade-out keeps it from starting over each
  // time and never reaching silence.
  if (!a || !a->isPlaying() || (twStop && twStop->IsPlaying())) return;
  if (twPlay) twPlay->Kill();
  yl::Ref<yl::AudioSource> ref(a);
  // Starts from the present volume: a fade-in cut off at 0.4 goes down from 0.4, with no jump.
  twStop = yl::Tweens::Float(a->volume(), 0, 0.5f, [ref](float v) {
             if (ref) ref->SetVolume(v);
           })->SetEase(yl::Ease::Linear)->SetTarget(this)->OnComplete([ref] {
             if (ref) ref->Stop();
           });
}

bool AI_Kunpeng_kun::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else if (action == "Mount") Mount();
  else if (action == "Dismount") Dismount();
  else return yl::Component::InvokeAction(action, args);
  return true;
}

void AI_Kunpeng_kun::DeclareFields(yl::Fields& f) {
  f.Ref("kunBone", kunBone)
      .Ref("skelKun", skelKun)
      .Value("moveSpeed", moveSpeed)
      .Ref("triggerMove", triggerMove)
      .Ref("inter_kun", inter_kun)
      .Custom("curveY", [this](const yl::SettingsReader& r, const char* k) { ReadCurve(r, k, curveY); })
      .Custom("curveScale", [this](const yl::SettingsReader& r, const char* k) { ReadCurve(r, k, curveScale); })
      .Value("isForward", isForward)
      .Ref("audioSourceVox", audioSourceVox)
      .Ref("audioSourceSwim", audioSourceSwim)
      .Ref("audioSourceEnvirLoop", audioSourceEnvirLoop)
      .Ref("audioSourceBgm", audioSourceBgm)
      .Ref("skelFadeKun", skelFadeKun)
      .Ref("exitKun", exitKun)
      .Ref("enterKun", enterKun)
      .Value("clampV2X", clampV2X)
      .Ref("playerCtrl", playerCtrl)
      .Ref("joyStick", joyStick)
      .State("isPlayerOnKunCenter", isPlayerOnKunCenter)
      .State("isPlayerOnKun", isPlayerOnKun)
      .State("isTargetPos", isTargetPos)
      .State("isBasePos", isBasePos)
      .State("isAddTip", isAddTip)
      .State("Fullpostion", Fullpostion)
      .State("x", [this] { return transform()->position().x; });
}

// ---- the great bird ----

RideCarrier* AI_Kunpeng_Peng::Carrier() const {
  return bone ? bone->gameObject()->GetComponent<RideCarrier>() : nullptr;
}

void AI_Kunpeng_Peng::Start() {
  if (!playerCtrl)
    if (auto* s = Services()) playerCtrl = s->playerCtrl;
  RegisterUpdate();
  IsPlayUpdate = false;
  Prepare();
}

void AI_Kunpeng_Peng::OnDestroy() { UnRegisterUpdate(); }

// Reached from both Start and Show, whichever comes first. `isInit` keeps the listeners and tweens
// from being made twice.
void AI_Kunpeng_Peng::Prepare() {
  if (isInit) return;
  isInit = true;
  yl::Ref<AI_Kunpeng_Peng> self(this);
  if (auto* t = trigger_Move.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      // `carrying_` is tested because the hero may touch the trigger again while he is already on
      // the bird.
      if (self && !self->carrying_) self->SetPlayerToPeng(0);
    }));
  if (auto* s = skeletonAnimation.Get(); s && s->valid())
    subs_.push_back(s->state()->event.Listen([self](yl::TrackEntry&, const yl::EventData& e) {
      if (!self || e.name != "fly") return;
      if (auto* a = self->audioSourceFly.Get()) {
        // A slightly different pitch, up to 3 percent either way, keeps repeated wing beats from
        // sounding the same.
        a->SetPitch(yl::Random::Range(0.97f, 1.03f));
        a->Play();
      }
    }));
  // The soaring flight's end is the chapter's.
  if (auto* a = animator.Get())
    subs_.push_back(a->stateComplete.Listen([self](const std::string& state) {
      if (self && state == "peng_anima2") self->FlyEnd();
    }));
  std::vector<yl::Vec3> pts;
  for (auto& p : paths)
    if (p) pts.push_back(p->position());
  // Empty entries were skipped above. With fewer than two points left there is no path, and the
  // code that uses `twPath` tests for that.
  if (pts.size() >= 2) {
    twPath = yl::Tweens::Path(transform(), pts, kunpeng::kFlightSeconds, true)
                 ->SetEase(yl::Ease::Linear)
                 ->SetTarget(this)
                 ->SetAutoKill(false)
                 ->OnComplete([self] {
                   if (self) self->FinalStage();
                 });
    // Built in advance and held until SetPlayerToPeng plays it. With auto-kill off, the finished
    // tween stays usable for Goto and Elapsed.
    twPath->Pause();
  }
  // The size shrinks into the distance; which way the bird faces stays its own.
  float from = std::fabs(transform()->localScale().y);
  // Runs as long as the path and just as evenly, so size and place stay in step. The callback
  // keeps the sign of x: at v = 0.5 a bird with a negative x gets -0.5.
  twScale = yl::Tweens::Float(from, kScaleTo, kunpeng::kFlightSeconds, [self](float v) {
              if (!self) return;
              yl::Vec3 s = self->transform()->localScale();
              self->transform()->SetLocalScale({s.x < 0 ? -v : v, v, s.z});
            })
                ->SetEase(yl::Ease::Linear)
                ->SetTarget(this)
                ->SetAutoKill(false);
  twScale->Pause();
}

// Shows the bird in any case, and takes the hero straight into the closing animation if the fish
// has reached its far end. Otherwise it returns after the fade, and the hero gets on through the
// trigger.
void AI_Kunpeng_Peng::Show(bool isFade) {
  AI_Kunpeng_kun* kun = ai_Kunpeng_Kun.Get();
  if (auto* a = audioSourceKunLoopEnvir.Get()) a->Stop();
  if (auto* a = audioSourceLoopEnvir.Get()) a->Play();
  gameObject()->SetActive(true);
  // Needed before the animation below can end, because the listener that ends the chapter is added
  // there.
  Prepare();
  if (isFade) FadePuppet(skeletonAnimation.Get(), 0, 1, 1);
  if (!kun || !kun->isTargetPos) return;
  PlayerCtrl* hero = SceneHero(playerCtrl);
  if (hero) {
    if (RideCarrier* c = Carrier()) c->Attach(hero->gameObject(), kSeat);
    // Set after the attach, so the hero has normal size on the bird.
    hero->transform()->SetLocalScale({1, 1, 1});
    hero->ForceStop();
    hero->SetFlipX(true);  // the coast runs to the right: he looks the way the bird flies
    carrying_ = true;
  }
  IsPlayUpdate = true;
  SetFlipForward(true);
  if (auto* s = skeletonAnimation.Get(); s && s->valid()) {
    yl::Ref<yl::SkeletonAnimation> ref(s);
    s->SetTimeScale(0.6f);
    // The wings start slowly at 0.6 and reach 1.1 after five seconds.
    yl::Tweens::Float(0.6f, 1.1f, 5, [ref](float v) {
      if (ref) ref->SetTimeScale(v);
    })->SetEase(yl::Ease::Linear)->SetTarget(s);
  }
  yl::Ref<PlayerCtrl> heroRef(hero);
  // The hero fades in 0.2 seconds later. The reference is tested again then, and a scene without a
  // hero just skips it.
  yl::AttachTimer(this, 0.2f, [heroRef] {
    if (heroRef) FadePuppet(heroRef->skelAnimation.Get(), 0, 1, 0.3f);
  });
  PlayFrameAnimation();
}

void AI_Kunpeng_Peng::PlayFrameAnimation() {
  if (auto* a = animator.Get()) {
    a->SetEnabled(true);
    // The state name must stay the same as the one tested in Prepare, or the end of the flight
    // goes unnoticed and the next scene is not loaded.
    a->Play("peng_anima2");
  }
  if (auto* s = Services(); s && s->cameraFollow) s->cameraFollow->isFollowY = true;
}

// Puts the hero on the bird and starts the flight at progress `p`. The order matters: the flag
// closes the trigger, the fish lets go, both tweens are set to the same moment, and only then is
// he attached at the seat.
void AI_Kunpeng_Peng::SetPlayerToPeng(float p) {
  carrying_ = true;
  // Must come before the attach below, or two carriers would hold the hero at once.
  if (auto* kun = ai_Kunpeng_Kun.Get()) kun->HandOver();
  float at = kunpeng::FlightStartAt(p);
  postion = p;
  if (twPath) twPath->Goto(at);
  if (twScale) twScale->Goto(at);
  PlayerCtrl* hero = SceneHero(playerCtrl);
  if (hero) {
    hero->ForceStop();
    // His own physics step is stopped as well as the stick, so nothing but the bird moves him.
    hero->IsPlayFixedUpdate = false;
    hero->SetFlipX(true);
    if (auto* s = Services(); s && s->joyStickMgr) s->joyStickMgr->DisableInput();
    if (RideCarrier* c = Carrier()) c->Attach(hero->gameObject(), kSeat);
    // Measured after the attach, so it is the distance from the bone to the seated hero.
    if (bone) offset = hero->transform()->position() - bone->position();
  }
  IsPlayUpdate = true;
  FadePuppet(skeletonAnimation.Get(), 0, 1, 0.4f);
  yl::Ref<AI_Kunpeng_Peng> self(this);
  // Runs when the hero has faded in, so the bird does not leave before he can be seen. Without a
  // hero or a puppet it runs at once.
  auto go = [self] {
    if (!self) return;
    self->SetFlipForward(true);
    // Taken up at the far end, the flight along the coast is already behind.
    if (self->twPath && self->twPath->Elapsed() >= self->twPath->Duration()) {
      self->FinalStage();
      return;
    }
    if (self->twPath) self->twPath->Play();
    if (self->twScale) self->twScale->Play();
  };
  if (hero && hero->skelAnimation) FadePuppet(hero->skelAnimation.Get(), 0, 1, 0.4f, go);
  else go();
}

// Reached when the path ends, or directly when the flight starts at its end. It changes how the
// camera follows and starts the closing animation.
void AI_Kunpeng_Peng::FinalStage() {
  LLog::Log("切换相机跟随方式");
  if (auto* s = Services(); s && s->cameraFollow) s->cameraFollow->SetFollowType(false);
  PlayFrameAnimation();
}

void AI_Kunpeng_Peng::OnUpdate(float) {
  // The hero keeps upright on the bird's back whatever the bone does.
  if (PlayerCtrl* hero = SceneHero(playerCtrl); hero && carrying_) hero->transform()->SetEulerAngles({0, 0, 0});
}

// Sets an absolute facing, so repeating a call changes nothing. Forward is a negative x scale: 2
// becomes -2, and -2 stays.
void AI_Kunpeng_Peng::SetFlipForward(bool forward) {
  yl::Vec3 s = transform()->localScale();
  transform()->SetLocalScale({forward ? -std::fabs(s.x) : std::fabs(s.x), s.y, s.z});
}

void AI_Kunpeng_Peng::SetPengDirection() {
  PlayerCtrl* hero = SceneHero(playerCtrl);
  yl::Ref<AI_Kunpeng_Peng> self(this);
  if (hero) {
    if (auto* sk = hero->skelAnimation.Get()) FadePuppet(sk, sk->color().a, 0, 0.6f);
  }
  // A positive x means the bird faces back, so passing this test as `forward` turns it round: 1
  // becomes -1, and -1 becomes 1.
  SetFlipForward(transform()->localScale().x > 0);
  yl::Ref<PlayerCtrl> heroRef(hero);
  yl::AttachTimer(this, 0.3f, [heroRef] {
    if (heroRef && heroRef->skelAnimation) FadePuppet(heroRef->skelAnimation.Get(), 0, 1, 0.6f);
  });
  if (auto* s = skeletonAnimation.Get(); s && s->valid()) s->SetTimeScale(1.1f);
}

void AI_Kunpeng_Peng::FlyEnd() {
  // Both the animation's end and the "FlyEnd" action lead here; the flag lets the next scene be
  // loaded once.
  if (ended_) return;
  ended_ = true;
  if (auto* m = yl::FindObjectOfType<SceneManagerBase>(true)) m->LoadNextScene();
}

bool AI_Kunpeng_Peng::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // Any argument other than "false", or none, counts as true.
  if (action == "Show") Show(args.empty() || args[0] != "false");
  else if (action == "SetFlipForward") SetFlipForward(args.empty() || args[0] != "false");
  else if (action == "SetPengDirection") SetPengDirection();
  else if (action == "FlyEnd") FlyEnd();
  else return yl::Component::InvokeAction(action, args);
  return true;
}

void AI_Kunpeng_Peng::DeclareFields(yl::Fields& f) {
  f.Ref("trigger_Move", trigger_Move)
      .Ref("bone", bone)
      .Ref("skeletonAnimation", skeletonAnimation)
      .Ref("animator", animator)
      .Ref("ai_Kunpeng_Kun", ai_Kunpeng_Kun)
      .Ref("audioSourceLoopEnvir", audioSourceLoopEnvir)
      .Ref("audioSourceFly", audioSourceFly)
      .Ref("audioSourceKunLoopEnvir", audioSourceKunLoopEnvir)
      .Refs("paths", paths)
      .Ref("playerCtrl", playerCtrl)
      .Value("offset", offset)
      .State("carrying", carrying_)
      .State("flying", [this] { return Flying(); })
      .State("flightTime", [this] { return twPath ? twPath->Elapsed() : 0.f; })
      .State("ended", ended_);
}

// ---- the cat ----

void NPC_Kunpeng_Cat::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(AnimaState, true);
  RegisterFSM({"eat", "yaotou"}, false);
  yl::Ref<NPC_Kunpeng_Cat> self(this);
  if (auto* t = triggerMove.Get())
    subs_.push_back(t->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->Called();
    }));
}

void NPC_Kunpeng_Cat::OnDestroy() { subs_.clear(); }

void NPC_Kunpeng_Cat::Called() {
  if (called_) return;
  called_ = true;
  SetSkelAnimation("walk", true);
  yl::Ref<NPC_Kunpeng_Cat> self(this);
  yl::AttachTimer(this, 0.3f, [self] {
    if (!self || !self->targetTrans) return;
    yl::Tweens::Move(self->transform(), self->targetTrans->position(), 2.5f)
        ->SetEase(yl::Ease::Linear)
        ->SetTarget(self.Get())
        ->OnComplete([self] {
          if (self) self->SetSkelAnimation("sit_idle", true);
        });
  });
}

void NPC_Kunpeng_Cat::OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) {
  RoleTalkBase::OnNewItemTalk(role, item);
  // One line of the dialogue turns the hero round; the base class has already handled the line
  // itself.
  if (item.ID == kFaceLeftLine)
    if (auto* s = Services(); s && s->playerCtrl) s->playerCtrl->SetFlipX(false);
}

// Each fish raises the count, refused ones included, and MealOf decides from the count whether the
// cat eats. A refused fish is given back; an accepted one closes the drop place until the eating
// clip is over.
void NPC_Kunpeng_Cat::Fed(Interactable_Object* fish) {
  ++eatCount;
  yl::Ref<NPC_Kunpeng_Cat> self(this);
  Interactable_DropObject* drop = inter_dropYu.Get();
  kunpeng::Meal meal = kunpeng::MealOf(eatCount);
  if (meal == kunpeng::Meal::Refuses) {
    yl::Ref<Interactable_Object> fishRef(fish);
    yl::AttachTimer(this, 0.1f, [fishRef] {
      if (fishRef) {
        // An object that still exists is simply shown again. The short delay means this happens
        // after the current drop has been dealt with.
        fishRef->Show(true);
      } else if (auto* s = Services(); s && s->charManager) {
        // A fish made in the panel has no object to give back: it goes back to the strip.
        s->charManager->CloneNewChar("鱼", nullptr);
      }
    });
    SetSkelAnimation("yaotou", false, [self] {
      if (self) self->SetSkelAnimation("sit_idle", true);
    });
  } else {
    // Closed while the cat eats, so a second fish cannot cut the clip short. The timer below opens
    // it again.
    if (drop) drop->SetCanDrop(false);
    SetSkelAnimation("eat", false);
    if (eatClip)
      if (auto* a = AudioManager::Ins()) a->Play2DAudio(eatClip);
    // Used when the puppet cannot tell its length. Otherwise the length is read after the clip is
    // set, so it belongs to what now plays on track 0.
    float len = 1.2f;
    if (auto* s = skelAnimation.Get(); s && s->valid())
      if (auto e = s->state()->GetCurrent(0)) len = e->GetAnimation().duration;
    bool first = meal == kunpeng::Meal::FirstMeal;
    yl::AttachTimer(this, len, [self, first] {
      if (!self) return;
      if (auto* d = self->inter_dropYu.Get()) d->SetCanDrop(true);
      // The first meal's dialogue and the object that appears a second after it happen once; later
      // meals just end in sitting.
      if (first && !self->isEatFish) {
        self->isEatFish = true;
        if (auto* h = yl::FindObjectOfType<SceneDubbingHelper>(true)) h->TriggerCustomDialogue(kFirstMealLine);
        yl::AttachTimer(self.Get(), 1, [self] {
          if (self && self->intet_bizao) self->intet_bizao->Show(true);
        });
      }
      self->SetSkelAnimation("sit_idle", true);
    });
  }
  // Counts every feeding, a refused one too, by adding one to the stored progress.
  Achievements::Report(kAchievement, Achievements::Progress(kAchievement) + 1);
}

void NPC_Kunpeng_Cat::DeclareFields(yl::Fields& f) {
  f.Ref("triggerMove", triggerMove)
      .Ref("targetTrans", targetTrans)
      .Ref("inter_dropYu", inter_dropYu)
      .Ref("intet_bizao", intet_bizao)
      .Asset("eatClip", eatClip, yl::Audio::Clip)
      .State("isEatFish", isEatFish)
      .State("eatCount", eatCount)
      .State("called", called_);
}

YL_REGISTER_COMPONENT(AI_Kunpeng_Haishui);
YL_REGISTER_COMPONENT(AI_Kunpeng_kun);
YL_REGISTER_COMPONENT(AI_Kunpeng_Peng);
YL_REGISTER_COMPONENT(NPC_Kunpeng_Cat);
