/*
 * Drives the figures of the night scene: two performers, an owl, a group of bats and a raft. The
 * singer follows the musician's playing position, and their performance is broken off for a talk
 * and taken up again after it. The owl and the bat manager react to the chapter's theme event, and
 * the manager also passes zone events on to its bats. The performers share the fade helpers, which
 * keep an object switched on until its sound has died away. The raft stands apart, moving itself
 * frame by frame.
 */
#include "game/chapters/wenqing/WenqingActors.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/wenqing/SceneManager_Wenqing.h"
#include "game/chapters/wenqing/WenqingRules.h"
#include "game/world/AI_Base.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"

namespace {
std::string B(bool v) { return v ? "true" : "false"; }

// A linear volume fade of a source, through the sound desk when there is one.
yl::TweenPtr FadeVolume(yl::AudioSource* src, float to, float seconds, std::function<void()> done = nullptr) {
  // Without a source the result is null and `done` is not run, so nothing that must happen in
  // every case may depend on it.
  if (!src) return nullptr;
  if (auto* a = yl::FindObjectOfType<AudioManager>(true)) return a->DoFadeAudioSource(src, to, -1, seconds, done);
  // With no AudioManager the tween is built here. It tests the Ref on each step, as the source may
  // be destroyed during the fade.
  yl::Ref<yl::AudioSource> ref(src);
  auto tw = yl::Tweens::To([ref] { return ref ? ref->volume() : 0.f; },
                           [ref](float v) {
                             if (auto* s = ref.Get()) s->SetVolume(v);
                           },
                           to, seconds);
  tw->SetEase(yl::Ease::Linear)->SetTarget(src);
  if (done) tw->OnComplete(std::move(done));
  return tw;
}

// The source is stopped only when the fade completes, so the sound does not break off audibly.
void FadeOutAndStop(yl::AudioSource* src, float seconds) {
  yl::Ref<yl::AudioSource> ref(src);
  FadeVolume(src, 0, seconds, [ref] {
    if (auto* s = ref.Get()) s->Stop();
  });
}

// The puppet fades from 1 to 0 over `fade`; the object is switched off after `off` seconds, once
// its own sound has faded too (switching off earlier would cut the sound short).
void FadeAway(yl::Component* owner, yl::SkeletonAnimation* sk, float fade, float off) {
  yl::Ref<yl::GameObject> go(owner->gameObject());
  if (sk) {
    // Alpha is forced to 1 first, so the fade runs the full range even if an earlier one left the
    // puppet half clear.
    yl::Color c = sk->color();
    c.a = 1;
    sk->SetColor(c);
    yl::AnimTweens::Fade(sk, 0, fade)->SetEase(yl::Ease::Linear);
  }
  // A timer is used, not the end of the fade, because `off` may be longer: with 0.3 and 2.8 the
  // puppet is invisible for the last 2.5 s while its object still sounds.
  yl::AttachTimer(owner, off, [go] {
    if (auto* o = go.Get()) o->SetActive(false);
  });
}

// Null when there is no manager or the current one belongs to another chapter; the callers then do
// not subscribe.
SceneManager_Wenqing* Chapter() { return dynamic_cast<SceneManager_Wenqing*>(SceneManagerBase::Ins()); }
}  // namespace

// ---------------------------------------------------------------- the musician

void NPC_Huqiu::OnStart() {
  RoleTalkBase::OnStart();
  // A source named in the settings wins; the one on the same object is the fallback.
  if (!audioSource) audioSource = yl::Ref<yl::AudioSource>(GetComponent<yl::AudioSource>());
  RegisterFSM({"idle", "tanqin", "talk"}, true);
  StartPlaying();
}

// Fades the music up and changes to the playing pose after kTanqinDelay. A source still sounding,
// say at volume 0.4, is not restarted and rises from there, while a stopped one begins at 0. It
// runs at the start and again when the singer's talk is over.
void NPC_Huqiu::StartPlaying() {
  if (auto* a = audioSource.Get()) {
    if (fade_) fade_->Kill();
    if (!a->isPlaying()) {
      a->SetVolume(0);
      a->Play();
    }
    fade_ = FadeVolume(a, 1, kStartFade);
  }
  // Only one pose change may be pending, so a second call starts the delay anew.
  if (tanqinTimer_) tanqinTimer_->Cancel();
  yl::Ref<NPC_Huqiu> self(this);
  tanqinTimer_ = yl::AttachTimer(this, kTanqinDelay, [self] {
    if (!self) return;
    self->state = StateType::tanqin;
    self->SetSkelAnimation("tanqin", true);
  });
}

// The timer is cancelled first; left pending, it would bring back the playing pose after the music
// had stopped.
void NPC_Huqiu::StopPlaying() {
  if (tanqinTimer_) tanqinTimer_->Cancel();
  state = StateType::idle;
  SetSkelAnimation("idle", true);
  if (auto* a = audioSource.Get()) {
    if (fade_) fade_->Kill();
    FadeOutAndStop(a, kStopFade);
  }
}

// The puppet is gone in 0.3 s, but with a source the object stays on for 2.8 s, the length of the
// sound's fade. Cancelling the timer keeps the pose from changing meanwhile.
void NPC_Huqiu::Hide() {
  if (tanqinTimer_) tanqinTimer_->Cancel();
  auto* a = audioSource.Get();
  if (a) FadeOutAndStop(a, 2.8f);
  FadeAway(this, skelAnimation.Get(), 0.3f, a ? 2.8f : 0.3f);
}

// The singer seeks the song to this position in OnSongReturned. Without a source it is 0, the
// beginning.
double NPC_Huqiu::GetAudioTimer() const {
  auto* a = audioSource.Get();
  return a ? a->time() : 0;
}

void NPC_Huqiu::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("audioSource", audioSource);
}

bool NPC_Huqiu::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "StartPlaying") StartPlaying();
  else if (action == "StopPlaying") StopPlaying();
  else if (action == "Hide") Hide();
  else return RoleTalkBase::InvokeAction(action, args);
  return true;
}

bool NPC_Huqiu::DriverGet(const std::string& name, std::string& out) const {
  if (name == "playing") out = B(audioSource && audioSource->isPlaying());
  else if (name == "state") out = state == StateType::tanqin ? "tanqin" : state == StateType::talk ? "talk" : "idle";
  else if (name == "musicTime") out = std::to_string(GetAudioTimer());
  else return false;
  return true;
}

// ---------------------------------------------------------------- the singer

void NPC_Liezi::OnStart() {
  RoleTalkBase::OnStart();
  if (!audioSource) audioSource = yl::Ref<yl::AudioSource>(GetComponent<yl::AudioSource>());
  RegisterFSM({"idle", "singing", "talk"}, true);
  yl::Ref<NPC_Liezi> self(this);
  // Taking inter_ge silences the singer. isGeGet records this, and EndTalk reads it later to
  // decide whether the singing resumes.
  if (auto* ge = inter_ge.Get())
    geTakenSub_ = ge->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
      if (!self) return;
      self->isGeGet = true;
      self->StopSingSong();
    });
  if (auto* d = interDrop_ge.Get())
    geDropSub_ = d->OnSuccessDropEvent.Listen([self](Interactable_DropObject*, const std::string&) {
      if (self) self->OnSongReturned();
    });
  StartSingSong();
}

// The source is started only if it is not playing, so a caller that has already set it going, as
// OnSongReturned does, keeps its position and gets just the fade-in.
void NPC_Liezi::StartSingSong() {
  state = StateType::singing;
  SetSkelAnimation("singing", true);
  if (auto* a = audioSource.Get()) {
    if (fade_) fade_->Kill();
    if (!a->isPlaying()) {
      a->SetVolume(0);
      a->Play();
    }
    fade_ = FadeVolume(a, 1, 0.5f);
  }
}

// A source that is not playing is left alone, so a second call does no more than set the idle pose
// again.
void NPC_Liezi::StopSingSong() {
  state = StateType::idle;
  SetSkelAnimation("idle", true);
  auto* a = audioSource.Get();
  if (a && a->isPlaying()) {
    if (fade_) fade_->Kill();
    FadeOutAndStop(a, 0.5f);
  }
}

// The order matters: the source is restarted at volume 0 and then moved to the musician's time, so
// with the music at 12.4 s the song goes on from 12.4 s. StartSingSong comes last, finds the
// source playing and only raises its volume.
void NPC_Liezi::OnSongReturned() {
  if (auto* ge = inter_ge.Get()) ge->Show(true);
  isGeGet = false;
  if (auto* a = audioSource.Get()) {
    // The song picks up where the music is, so both stay in time.
    if (fade_) fade_->Kill();
    // A fade-out begun by StopSingSong is not held in fade_, so tweens on the source are killed by
    // target as well. Left running, it would stop the song again.
    yl::Tweens::Kill(a);
    a->Stop();
    a->SetVolume(0);
    a->Play();
    if (auto* h = npc_Huqiu.Get()) a->SetTime(h->GetAudioTimer());
  }
  StartSingSong();
}

// Drops are refused during the talk, as a returned song would start the singing in the middle of
// it. inter_ge is hidden only while it is still with the singer.
void NPC_Liezi::StartTalk() {
  if (auto* d = interDrop_ge.Get()) d->SetCanDrop(false);
  StopSingSong();
  if (!isGeGet)
    if (auto* ge = inter_ge.Get()) ge->Hide(0.5f);
}

// Reverses StartTalk. If inter_ge has been taken, the singer stays idle until it is dropped back,
// which is allowed again from here on.
void NPC_Liezi::EndTalk() {
  if (auto* d = interDrop_ge.Get()) d->SetCanDrop(true);
  if (!isGeGet) {
    if (auto* ge = inter_ge.Get()) ge->Show(true);
    StartSingSong();
  } else {
    state = StateType::idle;
    SetSkelAnimation("idle", true);
  }
}

// Reacts to a single line: kEndTalkDelay after it the singer resumes, then the musician. If the
// line comes again in the meantime, the delay starts over.
void NPC_Liezi::OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) {
  RoleTalkBase::OnNewItemTalk(role, item);
  if (item.ID != kTalkEndLine) return;
  yl::Ref<NPC_Liezi> self(this);
  if (endTalkTimer_) endTalkTimer_->Cancel();
  endTalkTimer_ = yl::AttachTimer(this, kEndTalkDelay, [self] {
    if (!self) return;
    self->EndTalk();
    if (auto* h = self->npc_Huqiu.Get()) h->StartPlaying();
  });
}

// A song under way keeps the object on for 2.5 s, until its fade is done; a silent singer is gone
// after 0.3 s.
void NPC_Liezi::Hide() {
  auto* a = audioSource.Get();
  bool song = a && a->isPlaying();
  if (song) FadeOutAndStop(a, 2.5f);
  FadeAway(this, skelAnimation.Get(), 0.3f, song ? 2.5f : 0.3f);
}

void NPC_Liezi::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("npc_Huqiu", npc_Huqiu);
  r.ReadRef("inter_ge", inter_ge);
  r.ReadRef("interDrop_ge", interDrop_ge);
  r.ReadRef("audioSource", audioSource);
  r.Read("isGeGet", isGeGet);
}

bool NPC_Liezi::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "StartSingSong") StartSingSong();
  else if (action == "StopSingSong") StopSingSong();
  else if (action == "StartTalk") StartTalk();
  else if (action == "EndTalk") EndTalk();
  else if (action == "Hide") Hide();
  else return RoleTalkBase::InvokeAction(action, args);
  return true;
}

bool NPC_Liezi::DriverGet(const std::string& name, std::string& out) const {
  if (name == "singing") out = B(Singing());
  else if (name == "songPlaying") out = B(audioSource && audioSource->isPlaying());
  else if (name == "isGeGet") out = B(isGeGet);
  else if (name == "songTime") out = std::to_string(audioSource ? audioSource->time() : 0.0);
  else return false;
  return true;
}

// ---------------------------------------------------------------- the owl

void Npc_Owl::Start() {
  if (!skeletonAnimation) skeletonAnimation = yl::Ref<yl::SkeletonAnimation>(GetComponent<yl::SkeletonAnimation>());
  if (!audioSource) audioSource = yl::Ref<yl::AudioSource>(GetComponent<yl::AudioSource>());
  yl::Ref<Npc_Owl> self(this);
  // The chapter is looked up just this once, so it must exist by now; without it the owl does not
  // react to day and night.
  if (auto* c = Chapter())
    themeSub_ = c->OnChangeSceneThemeEvent.Listen([self](bool night) {
      if (self) self->OnTheme(night);
    });
}

// Can be called with night several times running, because the chapter raises the event on each
// such step. Animation and sound are then simply started again.
void Npc_Owl::OnTheme(bool night) {
  asleep_ = !night;
  if (auto* sk = skeletonAnimation.Get(); sk && sk->valid()) sk->SetAnimation(0, night ? idle : sleep, true);
  if (auto* a = audioSource.Get()) {
    if (night) a->Play();
    else a->Stop();
  }
}

void Npc_Owl::ReadSettings(yl::SettingsReader& r) {
  r.Read("idle", idle);
  r.Read("sleep", sleep);
  r.ReadRef("skeletonAnimation", skeletonAnimation);
  r.ReadRef("audioSource", audioSource);
}

bool Npc_Owl::DriverGet(const std::string& name, std::string& out) const {
  if (name == "asleep") out = B(asleep_);
  else if (name == "animation") out = skeletonAnimation ? skeletonAnimation->AnimationName() : "";
  else return false;
  return true;
}

// ---------------------------------------------------------------- the bats

void NPC_Wenqing_Bat::Start() {
  if (!skeletonAnimation) skeletonAnimation = yl::Ref<yl::SkeletonAnimation>(GetComponent<yl::SkeletonAnimation>());
  if (!AI) AI = yl::Ref<AIRandomPosition>(GetComponent<AIRandomPosition>());
  // The random speeds keep several bats from moving in step with each other.
  switch (stateType) {
    case StateType::Konghe: Play(konghe, 1); break;
    case StateType::Fly:
      Play(fly, yl::Random::Range(0.9f, 1.1f));
      SetWanderSpeed(yl::Random::Range(0.4f, 0.6f));
      break;
    case StateType::Idle: Play(idle, yl::Random::Range(0.9f, 1.4f)); break;
  }
  // Only bats that start out flying wander; the others are held where they were placed.
  if (stateType != StateType::Fly)
    if (auto* ai = AI.Get()) ai->Stop();
}

void NPC_Wenqing_Bat::Play(const std::string& anim, float timeScale) {
  auto* sk = skeletonAnimation.Get();
  if (!sk || !sk->valid()) return;
  sk->SetAnimation(0, anim, true);
  sk->SetTimeScale(timeScale);
}

// More than a setter: it also calls Play, so using it on a bat at rest would send it wandering.
// Both speeds get the same value, so the pace does not depend on which of them is in use.
void NPC_Wenqing_Bat::SetWanderSpeed(float speed) {
  auto* ai = AI.Get();
  if (!ai) return;
  ai->bezierSpeed = speed;
  ai->linerSpeed = speed;
  ai->Play();
}

// The reaction depends on the state: a flying bat speeds up, an idle one changes to konghe, and
// one already in konghe is left as it is.
void NPC_Wenqing_Bat::Near() {
  if (flownAway_) return;
  if (stateType == StateType::Fly) {
    SetWanderSpeed(yl::Random::Range(0.8f, 1.0f));
    if (auto* sk = skeletonAnimation.Get()) sk->SetTimeScale(yl::Random::Range(1.2f, 1.4f));
  } else if (stateType == StateType::Idle) {
    yl::Ref<NPC_Wenqing_Bat> self(this);
    if (nearTimer_) nearTimer_->Cancel();
    // The wait of up to 0.4 s spreads out the bats' reactions. stateType changes only when the
    // timer fires, so if Far comes earlier it just cancels the timer and the bat has stayed idle
    // throughout.
    nearTimer_ = yl::AttachTimer(this, yl::Random::Range(0.f, 0.4f), [self] {
      if (!self || self->flownAway_) return;
      self->Play(self->konghe, yl::Random::Range(0.8f, 1.1f));
      self->stateType = StateType::Konghe;
    });
  }
}

// Returns the bats to the calm ranges used in Start. One that began in konghe also turns idle
// here, and answers Near like the other idle ones afterwards.
void NPC_Wenqing_Bat::Far() {
  if (flownAway_) return;
  if (nearTimer_) nearTimer_->Cancel();
  if (stateType == StateType::Fly) {
    SetWanderSpeed(yl::Random::Range(0.4f, 0.6f));
    if (auto* sk = skeletonAnimation.Get()) sk->SetTimeScale(yl::Random::Range(0.9f, 1.1f));
  } else if (stateType == StateType::Konghe) {
    Play(idle, yl::Random::Range(0.9f, 1.4f));
    stateType = StateType::Idle;
  }
}

// This is final, as flownAway_ makes later Near and Far calls return at once. The timer and the
// wandering are stopped first, so that neither changes the animation nor pulls at the transform
// during the flight.
void NPC_Wenqing_Bat::FlyAway() {
  if (flownAway_) return;
  flownAway_ = true;
  if (nearTimer_) nearTimer_->Cancel();
  if (auto* ai = AI.Get()) ai->Stop();
  Play(fly, yl::Random::Range(0.9f, 1.1f));
  stateType = StateType::Fly;
  yl::Vec3 from = transform()->position();
  yl::Vec3 to{yl::Random::Range(42.f, 47.f), yl::Random::Range(3.f, 5.f), 0};
  // Depth is left out of the distance: from (42, 1) to (45, 5) it is 5, and the flight takes 5 /
  // kFlySpeed seconds.
  float dist = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y));
  yl::Tweens::Move(transform(), to, dist / kFlySpeed)->SetEase(yl::Ease::Linear);
  yl::Ref<yl::GameObject> go(gameObject());
  if (auto* sk = skeletonAnimation.Get()) {
    yl::Color c = sk->color();
    c.a = 1;
    sk->SetColor(c);
    // The object is switched off at the end of the fade, not of the flight, so any part of the way
    // left after kFadeTime is not flown in view.
    yl::AnimTweens::Fade(sk, 0, kFadeTime)->SetEase(yl::Ease::Linear)->OnComplete([go] {
      if (auto* o = go.Get()) o->SetActive(false);
    });
  } else {
    // With no skeleton there is no fade to wait for, so a timer of the same length takes its
    // place.
    yl::AttachTimer(this, kFadeTime, [go] {
      if (auto* o = go.Get()) o->SetActive(false);
    });
  }
}

void NPC_Wenqing_Bat::ReadSettings(yl::SettingsReader& r) {
  r.Read("idle", idle);
  r.Read("fly", fly);
  r.Read("konghe", konghe);
  r.Read("stateType", stateType);
  r.ReadRef("skeletonAnimation", skeletonAnimation);
  r.ReadRef("AI", AI);
}

bool NPC_Wenqing_Bat::DriverGet(const std::string& name, std::string& out) const {
  if (name == "stateType") out = std::to_string(int(stateType));
  else if (name == "gone") out = B(flownAway_);
  else if (name == "animation") out = skeletonAnimation ? skeletonAnimation->AnimationName() : "";
  else return false;
  return true;
}

void NPC_Wenqing_BatMgr::Start() {
  if (!audioSource) audioSource = yl::Ref<yl::AudioSource>(GetComponent<yl::AudioSource>());
  // The zones take turns: the near one is on from the start, and the far one is switched on by
  // OnNear and off by OnFar. Going away therefore counts only after an approach.
  SetZone(triggerNear.Get(), true);
  SetZone(triggerFaraway.Get(), false);
  yl::Ref<NPC_Wenqing_BatMgr> self(this);
  if (auto* z = triggerNear.Get())
    nearSub_ = z->OnPlayerTouchEvent.Listen([self](const yl::Collision2D&) {
      if (self) self->OnNear();
    });
  if (auto* z = triggerFaraway.Get())
    farSub_ = z->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
      if (self) self->OnFar();
    });
  if (auto* c = Chapter())
    themeSub_ = c->OnChangeSceneThemeEvent.Listen([self](bool night) {
      if (self) self->OnTheme(night);
    });
}

void NPC_Wenqing_BatMgr::SetZone(TriggerEvent* zone, bool on) {
  if (zone) zone->gameObject()->SetActive(on);
}

// The near zone stays on, so a further touch comes through here again, raises scolds and restarts
// the sound.
void NPC_Wenqing_BatMgr::OnNear() {
  if (isBatHide) return;
  ++scolds;
  SetZone(triggerFaraway.Get(), true);
  for (auto& b : npc_Bats)
    if (auto* bat = b.Get()) bat->Near();
  if (auto* a = audioSource.Get(); a && clip_konghe) {
    a->SetClip(clip_konghe);
    a->Play();
  }
}

void NPC_Wenqing_BatMgr::OnFar() {
  if (isBatHide) return;
  SetZone(triggerFaraway.Get(), false);
  for (auto& b : npc_Bats)
    if (auto* bat = b.Get()) bat->Far();
  if (auto* a = audioSource.Get()) a->Stop();
}

void NPC_Wenqing_BatMgr::OnTheme(bool night) {
  // Only the first morning sends them off; they never come back.
  if (night || isBatHide) return;
  // The flag is set and both zones are switched off before the bats leave, so a touch can no
  // longer start the near or far reaction.
  isBatHide = true;
  SetZone(triggerNear.Get(), false);
  SetZone(triggerFaraway.Get(), false);
  for (auto& b : npc_Bats)
    if (auto* bat = b.Get()) bat->FlyAway();
  if (auto* a = audioSource.Get(); a && clip_fly) {
    a->Stop();
    a->SetClip(clip_fly);
    a->Play();
  }
  yl::Ref<yl::GameObject> go(gameObject());
  // The manager's own object goes off after a delay, which gives the departure clip time to sound.
  yl::AttachTimer(this, kLeaveTime, [go] {
    if (auto* o = go.Get()) o->SetActive(false);
  });
}

void NPC_Wenqing_BatMgr::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("triggerNear", triggerNear);
  r.ReadRef("triggerFaraway", triggerFaraway);
  std::string clip;
  if (r.Read("clip_konghe", clip)) clip_konghe = yl::Audio::LoadClip(clip);
  if (r.Read("clip_fly", clip)) clip_fly = yl::Audio::LoadClip(clip);
  r.ReadRef("audioSource", audioSource);
  r.ReadRefs("npc_Bats", npc_Bats);
  // Preset to true, this makes OnNear, OnFar and OnTheme return at once, so the bats stay as they
  // started.
  r.Read("isBatHide", isBatHide);
}

bool NPC_Wenqing_BatMgr::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isBatHide") out = B(isBatHide);
  else if (name == "scolds") out = std::to_string(scolds);
  else if (name == "nearOn") out = B(triggerNear && triggerNear->gameObject()->activeSelf());
  else if (name == "farOn") out = B(triggerFaraway && triggerFaraway->gameObject()->activeSelf());
  else return false;
  return true;
}

// ---------------------------------------------------------------- the raft

void AI_Wenqing_Fa::OnStart() {
  AI_Base::OnStart();
  // The resting height is kept because Drift works out y from it each time; adding the swing to
  // the current y would let it pile up.
  baseY = transform()->localPosition().y;
  if (!box) box = yl::Ref<yl::BoxCollider2D>(GetComponent<yl::BoxCollider2D>());
  yl::Ref<AI_Wenqing_Fa> self(this);
  backSub_ = OnCharToObjectEvent.Listen([self] {
    if (self) self->Settle();
  });
}

// The step is scaled by frame time, so the pace does not depend on the frame rate: at speed 2, a
// frame of 0.05 s moves the raft by 0.1. The height swings by offY to either side of baseY, and at
// a sine of 1 it is baseY + offY.
void AI_Wenqing_Fa::Drift(float dt, float time) {
  yl::Vec3 p = transform()->localPosition();
  p.x = wenqing::WrapRiverX(p.x + moveSpeed * dt);
  p.y = baseY + std::sin(time) * offY;
  transform()->SetLocalPosition(p);
  // Worked out anew from the wrapped x on each call, so the collider comes back by itself once the
  // raft is inside the river again.
  if (auto* b = box.Get()) b->SetEnabled(wenqing::InsideRiver(p.x));
}

void AI_Wenqing_Fa::OnUpdate(float deltaTime) {
  if (!isPlay) return;
  Drift(deltaTime, yl::Time::time);
}

// Stop comes first, because Drift sets the whole position and would overwrite the tween. x is kept
// while y eases to kSettleY, and the drifting resumes only when the tween completes.
void AI_Wenqing_Fa::Settle() {
  Stop();
  yl::Ref<AI_Wenqing_Fa> self(this);
  yl::Vec3 p = transform()->localPosition();
  settle_ = yl::Tweens::LocalMove(transform(), {p.x, kSettleY, p.z}, kSettleTime);
  settle_->OnComplete([self] {
    if (self) self->Play();
  });
}

void AI_Wenqing_Fa::Stop() {
  AI_Base::Stop();
}

void AI_Wenqing_Fa::ReadSettings(yl::SettingsReader& r) {
  AI_Base::ReadSettings(r);
  r.Read("moveSpeed", moveSpeed);
  r.Read("offY", offY);
  r.ReadRef("box", box);
}

bool AI_Wenqing_Fa::DriverGet(const std::string& name, std::string& out) const {
  if (name == "x") out = std::to_string(transform()->localPosition().x);
  else if (name == "playing") out = B(isPlay);
  else if (name == "colliderOn") out = B(box && box->enabled());
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(NPC_Huqiu);
YL_REGISTER_COMPONENT(NPC_Liezi);
YL_REGISTER_COMPONENT(Npc_Owl);
YL_REGISTER_COMPONENT(NPC_Wenqing_Bat);
YL_REGISTER_COMPONENT(NPC_Wenqing_BatMgr);
YL_REGISTER_COMPONENT(AI_Wenqing_Fa);
