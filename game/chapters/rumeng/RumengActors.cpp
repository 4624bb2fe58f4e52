/*
 * Small actors for the dream chapter that work independently of one another. The stone has the
 * longest course: it hangs without physics, is let fall, gets a push, and after a delay swaps its
 * circle for a box and turns upright in a routine before it freezes. The sun rises at a steady
 * speed on a tween, the two talkers open themselves to interaction when their talk ends, and the
 * picture picks its place by platform. InvokeAction lets the butterfly's and the stone's steps be
 * started by name.
 */
#include "game/chapters/rumeng/RumengActors.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/AudioManager.h"
#include "game/world/Interactable_Object.h"

bool AI_Rumeng_Butter::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "FlyToEndPos") return Flier::InvokeAction(action, args);
  FlyOff();
  return true;
}

// The body is left out of the simulation so the stone stays where it was placed until DoAnimaDown.
void AI_Rumeng_Store::Start() {
  if (auto* rb = rigid.Get()) rb->SetSimulated(false);
}

void AI_Rumeng_Store::DoAnimaDown() {
  if (auto* rb = rigid.Get()) rb->SetSimulated(true);
}

// Pushes the stone to the left and sets the timer for its change into a block. Call it after
// DoAnimaDown, since Start took the body out of the simulation. Without a body neither the push
// nor the change happens.
void AI_Rumeng_Store::DoAnimaGun() {
  yl::Rigidbody2D* rb = rigid.Get();
  if (!rb) return;
  rb->AddForce({-rollImpulse, 0}, yl::ForceMode2D::Impulse);
  yl::Ref<AI_Rumeng_Store> self(this);
  yl::AttachTimer(this, blockAfter, [self] {
    if (self) self->BecomeBlock();
  });
}

// 170 degrees gives 0, 200 gives 360 and -400 gives -360. The result keeps the full turns already
// rolled, so the stone turns back by half a turn at most.
float AI_Rumeng_Store::UprightAngle(float deg) { return std::round(deg / 360.f) * 360.f; }

void AI_Rumeng_Store::BecomeBlock() {
  if (auto* c = circle.Get()) yl::Destroy(c);
  if (auto* b = box.Get()) b->SetEnabled(true);
  if (auto* g = colliderGroup.Get()) {
    // The group is rebuilt around the box alone, so that it no longer lists the circle destroyed
    // above.
    g->collider2Ds.clear();
    if (box) g->collider2Ds.push_back(yl::Ref<yl::Collider2D>(box.Get()));
    g->SetEnable(true);
  }
  yl::StartRoutine(this, Righting());
}

yl::Routine AI_Rumeng_Store::Righting() {
  // Turned by its angular speed, not set, so the ground's contact lifts the corner that swings down
  // and the block ends on its base instead of sunk into the ground.
  constexpr float kGain = 6;         // per second: the share of what is left turned each second
  constexpr float kMaxSpeed = 240;   // degrees per second
  constexpr float kClose = 0.5f;     // degrees
  constexpr float kLongest = 3;      // seconds; a stone wedged against something stops anyway
  float waited = 0;
  // The body can vanish while the routine waits, so it is looked up again after each step.
  while (rigid) {
    yl::Rigidbody2D* rb = rigid.Get();
    float left = UprightAngle(rb->rotation()) - rb->rotation();
    if (std::fabs(left) <= kClose || waited >= kLongest) break;
    // The sign of what is left picks the shorter way round. At 200 degrees 160 are left, and 160 *
    // 6 = 960 is held to 240; below 40 degrees the speed shrinks with the rest, so the stone
    // settles gently.
    rb->SetAngularVelocity(std::clamp(left * kGain, -kMaxSpeed, kMaxSpeed));
    co_await yl::NextFixedStep{};
    waited += yl::Time::fixedDeltaTime;
  }
  yl::Rigidbody2D* rb = rigid.Get();
  if (!rb) co_return;
  rb->SetAngularVelocity(0);
  rb->SetFixedRotation(true);
  yl::Transform* t = transform();
  yl::Vec3 e = t->eulerAngles();
  // Removes what the loop left over, up to half a degree when it closed in normally and more when
  // the time ran out. The spin is stopped and the rotation frozen first, so nothing turns it
  // again.
  t->SetEulerAngles({e.x, e.y, UprightAngle(rb->rotation())});
  resting_ = true;
}

void AI_Rumeng_Store::DeclareFields(yl::Fields& f) {
  f.Ref("colliderGroup", colliderGroup)
      .Ref("box", box)
      .Ref("circle", circle)
      .Ref("rigid", rigid)
      .Value("rollImpulse", rollImpulse)
      .Value("blockAfter", blockAfter)
      .State("resting", resting_);
}

bool AI_Rumeng_Store::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "DoAnimaDown") DoAnimaDown();
  else if (action == "DoAnimaGun") DoAnimaGun();
  else if (action == "BecomeBlock") BecomeBlock();
  else return false;
  return true;
}

void AI_Rumeng_Sun::Play() {
  AI_Base::Play();
  // A second Play replaces the running tween; two of them would both write the height.
  if (move_) move_->Kill();
  // A sun let go in the sky is not a stone: it rises back to its height and stays there.
  if (auto* rb = GetComponent<yl::Rigidbody2D>()) {
    rb->SetGravityScale(0);
    rb->SetVelocity({0, 0});
  }
  yl::Vec3 p = transform()->localPosition();
  float distance = std::fabs(targetY - p.y);
  // Already at its height: a tween would have no way to cover and a duration of 0.
  if (distance <= 0) return;
  // One unit per second, whatever is left of the way.
  yl::Transform* t = transform();
  yl::Ref<yl::Transform> ref(t);
  move_ = yl::Tweens::To([ref] { return ref ? ref->localPosition().y : 0.f; },
                         [ref](float y) {
                           if (!ref) return;
                           // The position is read afresh so that only y is written, and x and z
                           // keep any change made during the rise.
                           yl::Vec3 lp = ref->localPosition();
                           ref->SetLocalPosition({lp.x, y, lp.z});
                         },
                         targetY, distance);
  move_->SetEase(yl::Ease::Linear)->SetTarget(t);
}

void AI_Rumeng_Sun::Stop() {
  AI_Base::Stop();
  if (move_ && move_->IsActive()) move_->Kill();
  move_.reset();
}

void AI_Rumeng_Sun::DeclareFields(yl::Fields& f) { f.Value("targetY", targetY); }

void NPC_Rumeng_Qiu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM({"idle", "idle2", "talk"}, true);
}

void NPC_Rumeng_Qiu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  // Interaction opens only after this talk's own end message; other messages pass through to the
  // base alone.
  if (eventMsg == "Qiu_Talk_End")
    if (auto* o = GetComponent<Interactable_Object>()) o->SetInteractAble(true);
}

void NPC_Rumeng_Zu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM({"idle", "idle2", "angry", "talk"}, true);
}

void NPC_Rumeng_Zu::OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) {
  RoleTalkBase::OnNewItemTalk(role, item);
  // The sound belongs to a single dialogue item, matched by its ID, and is skipped when no clip is
  // set.
  if (item.ID == effectDialogId && effectAudio)
    if (auto* a = yl::FindObjectOfType<AudioManager>(true)) a->Play2DAudio(effectAudio, 0.17f);
}

void NPC_Rumeng_Zu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "Zu_Talk_End")
    if (auto* o = GetComponent<Interactable_Object>()) o->CanInteractable = true;
}

void NPC_Rumeng_Zu::DeclareFields(yl::Fields& f) {
  f.Asset("effectAudio", effectAudio, yl::Audio::Clip)
      .Value("effectDialogId", effectDialogId);
}

void SetImgPos::Awake() {
  // Only the exact name "phone" selects phonePos; any other platform gets desktopPos.
  bool phone = yl::Engine::Get().Options().platform == "phone";
  transform()->SetLocalPosition(phone ? phonePos : desktopPos);
}

void SetImgPos::DeclareFields(yl::Fields& f) {
  f.Value("desktopPos", desktopPos).Value("phonePos", phonePos);
}

YL_REGISTER_COMPONENT(AI_Rumeng_Butter);
YL_REGISTER_COMPONENT(AI_Rumeng_Store);
YL_REGISTER_COMPONENT(AI_Rumeng_Sun);
YL_REGISTER_COMPONENT(NPC_Rumeng_Qiu);
YL_REGISTER_COMPONENT(NPC_Rumeng_Zu);
YL_REGISTER_COMPONENT(SetImgPos);
