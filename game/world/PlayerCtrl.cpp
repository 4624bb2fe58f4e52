/*
 * Moves the hero once per fixed step. OnFixedUpdate probes the ground, plays the fall, then turns
 * the stick value into facing and horizontal velocity, and hands the walking state to SetIsMove,
 * which picks the animation and the footstep sound. The collision callbacks feed that step through
 * IsObstacle, and a fall it flags in IsPlayerDown ends in the landing sound. ForceMoveToPos sets
 * IsForceMove, which shuts the step out until the ForceMove routine arrives and resets the physics
 * settings.
 */
#include "game/world/PlayerCtrl.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/audio/AudioManager.h"
#include "game/core/TagLayerPrefs.h"
#include "game/world/SceneUniversalMgr.h"

YL_REGISTER_COMPONENT(PlayerCtrl);

const char* PlayerCtrl::StateName(StateType s) {
  switch (s) {
    case StateType::idle: return "idle";
    case StateType::run: return "run";
    case StateType::down: return "down";
    case StateType::talk: return "talk";
    case StateType::jingya: return "jingya";
    case StateType::angry: return "angry";
    case StateType::candle_idle: return "candle_idle";
    case StateType::candle_move: return "candle_move";
  }
  return "idle";
}

void PlayerCtrl::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.Read("moveSpeed", moveSpeed);
  r.Read("checkGroundDis", checkGroundDis);
  r.Read("checkObstacleDis", checkObstacleDis);
  r.ReadRef("collider2d", collider2d);
  r.ReadRef("rigidbody2d", rigidbody2d);
  r.ReadRef("audioSource", audioSource);
  // One string serves three reads. A clip is loaded only when its key was read, so an absent key
  // keeps the clip already held.
  std::string clip;
  if (r.Read("run", clip)) run = yl::Audio::LoadClip(clip);
  if (r.Read("walk_cancle", clip)) walk_cancle = yl::Audio::LoadClip(clip);
  if (r.Read("downclip", clip)) downclip = yl::Audio::LoadClip(clip);
  r.Read("horizontalAxis", horizontalAxis);
  r.Read("IsForward", IsForward);
  r.Read("IsCanMove", IsCanMove);
}

void PlayerCtrl::OnStart() {
  if (!collider2d) collider2d = GetComponent<yl::Collider2D>();
  if (!rigidbody2d) rigidbody2d = GetComponent<yl::Rigidbody2D>();
  if (!audioSource) audioSource = GetComponent<yl::AudioSource>();
  if (auto* src = audioSource.Get()) {
    yl::Ref<yl::AudioSource> ref(src);
    twAudiosource = yl::Tweens::To([ref] { return ref ? ref->volume() : 0.f; },
                                   [ref](float v) {
                                     if (auto* s = ref.Get()) s->SetVolume(v);
                                   },
                                   0.f, 0.2f);
    // Auto-kill is off because SetIsMove restarts this same fade at later stops. The source is
    // stopped only once the volume has reached 0.
    twAudiosource->SetEase(yl::Ease::Linear)->SetAutoKill(false)->SetTarget(src)->OnComplete([ref] {
      if (auto* s = ref.Get()) s->Stop();
    });
    // Paused at once, so the fade waits for the first stop.
    twAudiosource->Pause();
  }
  RoleTalkBase::OnStart();
  RegisterFixedUpdate();
  // Kept apart because SetIsGetCandel and IgnoreTimeScale overwrite moveSpeed.
  baseMoveSpeed = moveSpeed;
  std::vector<std::string> names;
  // Relies on the enum running without gaps from idle to candle_move; a state added after
  // candle_move would be left out. idle comes first and so becomes baseState, unless custom names
  // registered by the base OnStart got there before it.
  for (int i = 0; i <= int(StateType::candle_move); ++i) names.push_back(StateName(StateType(i)));
  RegisterFSM(names, true);
  if (auto* services = SceneUniversalMgr::Ins()) joyStickMgr = services->joyStickMgr;
  if (auto* mgr = joyStickMgr.Get()) joyStick = mgr->joyStick;
  if (auto* js = joyStick.Get()) {
    yl::Ref<PlayerCtrl> self(this);
    hideStickSub_ = js->OnHideJoyStickEvent.Listen([self] {
      auto* p = self.Get();
      if (!p) return;
      if (auto* sk = p->skelAnimation.Get()) sk->SetTimeScale(1);
      p->SetIsMove(false);
    });
  }
}

void PlayerCtrl::OnDestroyed() {
  RoleTalkBase::OnDestroyed();
  hideStickSub_.Reset();
  UnRegisterFixedUpdate();
  // With auto-kill off the fade does not end itself, so it is killed here.
  if (twAudiosource) twAudiosource->Kill();
}

// Runs on every walking step, so each part must bear repetition: an unchanged animation is
// ignored, and a source that already plays is not started again.
void PlayerCtrl::SetIsMove(bool v) {
  isMove_ = v;
  auto* src = audioSource.Get();
  if (v) {
    SetSkelAnimation(isGetCandel_ ? "candle_move" : "run", true);
    if (src) {
      auto clip = isGetCandel_ ? walk_cancle : run;
      if (clip && src->clip() != clip) src->SetClip(clip);
      // A source that is still fading out counts as playing and is left to finish; a later walking
      // step then starts it again at full volume.
      if (!src->isPlaying()) {
        if (twAudiosource && twAudiosource->IsPlaying()) twAudiosource->Pause();
        src->SetVolume(1);
        src->SetLoop(true);
        src->Play();
      }
    }
    return;
  }
  SetSkelAnimation(isGetCandel_ ? "candle_idle" : "idle", true);
  // Only the horizontal speed is cleared, so a fall goes on.
  if (auto* rb = rigidbody2d.Get()) rb->SetVelocity({0, rb->velocity().y});
  // The check for a running fade matters at an obstacle, where this is called step after step and
  // would otherwise keep restarting the fade.
  if (src && src->isPlaying() && twAudiosource && !twAudiosource->IsPlaying()) twAudiosource->Restart();
}

void PlayerCtrl::SetIsGetCandel(bool v) {
  isGetCandel_ = v;
  // Worked out from baseMoveSpeed, so repeated calls do not add up: 3.4 becomes 2.72 each time. A
  // value set through SetSpeed is lost here.
  moveSpeed = v ? baseMoveSpeed * 0.8f : baseMoveSpeed;
  if (baseState != "candle_idle") SetNewBaseState("candle_idle");
  SetSkelAnimation(isMove_ ? "candle_move" : "candle_idle", true);
}

void PlayerCtrl::SetIsIgnoreObstacle(bool v) {
  isIgnoreObstacle_ = v;
  int obstacle = Layers::LayerIndexValue(LayerEnums::Obstacle);
  // The rule holds for the hero's whole layer, so other objects on that layer ignore obstacles
  // too.
  if (obstacle >= 0) yl::Physics2D::IgnoreLayerCollision(gameObject()->layer(), obstacle, v);
}

void PlayerCtrl::ForceStop() {
  // Must come before the hero is frozen in practice: with IsCanMove off, OnFixedUpdate returns
  // before the code that would stop a walk.
  SetIsMove(false);
  IsCanMove = false;
}

void PlayerCtrl::SetFlipX(bool isForward) {
  if (auto* sk = skelAnimation.Get()) sk->SetFlipX(!isForward);
  // The collider stays in front of the body.
  if (auto* c = collider2d.Get()) {
    yl::Vec2 o = c->offset();
    // Taking the absolute value first makes repeated calls harmless: an offset of -0.3 becomes 0.3
    // facing forward and -0.3 facing back, whatever it was before.
    c->SetOffset({isForward ? std::fabs(o.x) : -std::fabs(o.x), o.y});
  }
}

float PlayerCtrl::ReadH() const {
  if (joyStickH) return joyStickH();
  if (auto* mgr = joyStickMgr.Get()) return mgr->Horizontal();
  return yl::Input::GetAxis(horizontalAxis);
}

void PlayerCtrl::OnFixedUpdate(float) {
  if (IsForceMove) return;
  auto* rb = rigidbody2d.Get();
  yl::Vec2 pos = transform()->position().xy();
  yl::RaycastHit2D hit =
      yl::Physics2D::Raycast(pos, {0, -1}, checkGroundDis, Layers::LayerMaskValue(LayerEnums::Ground));
  IsGround = bool(hit);
  // Fires on each grounded step, also when the object is the same as before; a listener that wants
  // changes has to compare.
  if (IsGround) OnUnderFootChangeUpdateEvent.Invoke(hit.collider->gameObject());
  if (!IsGround) {
    // Off the ground but slower than this, as on a small step down, the hero can still be steered.
    // Past it the method returns before the stick is read.
    if (rb && rb->velocity().y <= kFallSpeed) {
      SetSkelAnimation("down", true);
      IsPlayerDown = true;
      if (auto* src = audioSource.Get()) src->Stop();
      return;
    }
  } else if (currentState == "down" && !isMove_) {
    SetSkelAnimation(baseState, true);
  }
  if (!IsCanMove || isTalking) return;
  // An obstacle stops the walk but not the turn below: turning moves the collider to the other
  // side, which can end the contact and clear IsObstacle.
  if (IsObstacle) SetIsMove(false);
  float h = ReadH();
  // Deflection selects walking, not speed: 0.3 counts as no input, while -0.5 and -1 both walk
  // left at full moveSpeed.
  if (std::fabs(h) >= kMoveDeadZone) {
    IsForward = h > 0;
    SetFlipX(IsForward);
    if (IsObstacle) return;
    if (rb) rb->SetVelocity({IsForward ? moveSpeed : -moveSpeed, rb->velocity().y});
    SetIsMove(true);
  } else if (isMove_) {
    SetIsMove(false);
  }
}

void PlayerCtrl::OnCollisionEnter2D(const yl::Collision2D& c) {
  if (!c.collider) return;
  int layer = c.collider->gameObject()->layer();
  if (layer == Layers::LayerIndexValue(LayerEnums::Obstacle)) {
    IsObstacle = true;
    return;
  }
  // Landing needs a fall flagged by OnFixedUpdate and a hero no lower than the collider's centre.
  // With the centre at y 1, a hero at 1.2 lands, while one at 0.5 has touched it from the side or
  // below. Clearing the flag gives one sound per fall.
  if (layer == Layers::LayerIndexValue(LayerEnums::Ground) && IsPlayerDown &&
      transform()->position().y >= c.collider->bounds().Center().y) {
    if (auto* am = AudioManager::Ins()) am->Play2DAudio(downclip, {}, false, yl::Vec2{0.95f, 1.05f}, 0.6f);
    ++landCount;
    IsPlayerDown = false;
  }
}

void PlayerCtrl::OnCollisionExit2D(const yl::Collision2D& c) {
  if (c.collider && c.collider->gameObject()->layer() == Layers::LayerIndexValue(LayerEnums::Obstacle))
    IsObstacle = false;
}

// Takes the hero out of normal physics for the walk: no gravity, a trigger collider and ignored
// obstacles, so nothing blocks the straight line. A walk already running is stopped first, so two
// routines do not steer the same body.
void PlayerCtrl::ForceMoveToPos(yl::Vec2 target, bool onlyMoveX, std::function<void()> callback) {
  IsForceMove = true;
  SetIsIgnoreObstacle(true);
  auto* rb = rigidbody2d.Get();
  if (rb) rb->SetGravityScale(0);
  if (auto* c = collider2d.Get()) c->SetIsTrigger(true);
  // The hero's own height replaces the target's; otherwise a height difference would count in the
  // distance that ends the walk.
  if (onlyMoveX) target.y = rb ? rb->position().y : transform()->position().y;
  if (forceMoveId_) yl::StopRoutine(forceMoveId_);
  forceMoveId_ = yl::StartRoutine(this, ForceMove(target, std::move(callback)));
}

yl::Routine PlayerCtrl::ForceMove(yl::Vec2 target, std::function<void()> callback) {
  auto bodyPos = [this] {
    auto* rb = rigidbody2d.Get();
    return rb ? rb->position() : transform()->position().xy();
  };
  IsForward = target.x > bodyPos().x;
  SetFlipX(IsForward);
  // The limit is a squared distance, so arrival means within about 0.14 units. A target already
  // that close skips the loop and goes straight to the clean-up and the callback.
  while ((target - bodyPos()).SqrLength() >= 0.02f) {
    SetIsMove(true);
    co_await yl::NextFixedStep();
    // Aimed afresh after each step, so the path corrects itself, and moveSpeed changes apply
    // during the walk.
    if (auto* rb = rigidbody2d.Get()) rb->SetVelocity((target - bodyPos()).Normalized() * moveSpeed);
  }
  IsForceMove = false;
  SetIsMove(false);
  SetIsIgnoreObstacle(false);
  if (auto* rb = rigidbody2d.Get()) rb->SetGravityScale(1);
  if (auto* c = collider2d.Get()) c->SetIsTrigger(false);
  // Cleared before the callback, so a callback that starts another walk does not stop the routine
  // it is running in.
  forceMoveId_ = 0;
  if (callback) callback();
}

// Makes up for a slowed clock by dividing the stored values by the time scale: at 0.5 a speed of
// 3.4 becomes 6.8, and a second call at 1 gives 3.4 back.
void PlayerCtrl::IgnoreTimeScale() {
  auto* sk = skelAnimation.Get();
  // All zeros means nothing is stored yet. The first call fixes the values, so later calls do not
  // build on scaled ones, but they also overwrite speed changes made since.
  if (baseData[0] == 0 && baseData[1] == 0 && baseData[2] == 0) {
    baseData = {sk ? sk->timeScale() : 1.f, moveSpeed, baseMoveSpeed};
  }
  float ts = yl::Time::timeScale;
  // A stopped clock cannot be made up for.
  if (ts <= 0) return;
  if (sk) sk->SetTimeScale(baseData[0] / ts);
  moveSpeed = baseData[1] / ts;
  baseMoveSpeed = baseData[2] / ts;
}

void PlayerCtrl::Fade(bool isShow, float duration, float delay, std::function<void()> callback) {
  auto* sk = skelAnimation.Get();
  if (!sk) {
    if (callback) callback();
    return;
  }
  // The starting alpha is set before the delay, so a hero about to appear stays invisible while it
  // waits.
  sk->SetColor(sk->color().WithAlpha(isShow ? 0.f : 1.f));
  auto tw = yl::AnimTweens::Fade(sk, isShow ? 1.f : 0.f, duration);
  tw->SetEase(yl::Ease::Linear)->SetDelay(delay);
  if (callback) tw->OnComplete(std::move(callback));
}

void PlayerCtrl::SetSkelAnimation(const std::string& name, bool loop, std::function<void()> callback) {
  if (name == currentState) return;
  RoleTalkBase::SetSkelAnimation(name, loop, std::move(callback));
}

void PlayerCtrl::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  // The base clears isTalking first, so listeners of the event below find the hero free to move
  // again.
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  OnPlayerDubbingEndEvent.Invoke(eventMsg);
}

bool PlayerCtrl::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ForceStop") ForceStop();
  else if (action == "ResumeMove") ResumeMove();
  else if (action == "SetSpeed") SetSpeed(yl::ActionNumber(args, 0, moveSpeed));
  else if (action == "SetFlipX") SetFlipX(yl::ActionFlag(args, 0, true));
  else if (action == "SetIsGetCandel") SetIsGetCandel(yl::ActionFlag(args, 0, true));
  else if (action == "ForceMoveToPos") ForceMoveToPos({yl::ActionNumber(args, 0, 0), yl::ActionNumber(args, 1, 0)}, yl::ActionFlag(args, 2, false));
  else if (action == "IgnoreTimeScale") IgnoreTimeScale();
  else return false;
  return true;
}

bool PlayerCtrl::DriverGet(const std::string& name, std::string& out) const {
  auto b = [&](bool v) { out = v ? "true" : "false"; };
  if (name == "IsMove") b(isMove_);
  else if (name == "IsGround") b(IsGround);
  else if (name == "IsObstacle") b(IsObstacle);
  else if (name == "IsCanMove") b(IsCanMove);
  else if (name == "IsForceMove") b(IsForceMove);
  else if (name == "IsPlayerDown") b(IsPlayerDown);
  else if (name == "IsForward") b(IsForward);
  else if (name == "IsGetCandel") b(isGetCandel_);
  else if (name == "state") out = currentState;
  else if (name == "landCount") out = std::to_string(landCount);
  else if (name == "moveSpeed") out = fmt::format("{:g}", moveSpeed);
  else return false;
  return true;
}
