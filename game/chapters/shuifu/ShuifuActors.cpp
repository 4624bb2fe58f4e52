/*
 * Gives the river crossing its moving parts: a one-way boat, a ferryman who boards and casts off,
 * and two small touch helpers. Kaichuan walks the ferryman to his place and turns the pole, while
 * IEWaitSail stores the caller's callback and waits briefly. Both paths end in TrySail, which acts
 * only once a callback is waiting and the pole is in place, and hands that callback to the boat.
 * The cow and the rice field keep little of their own: one reports its tap reaction, the other
 * steers touches to the grain.
 */
#include "game/chapters/shuifu/ShuifuActors.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/TapReaction.h"
#include "game/core/LLog.h"
#include "game/world/Interactable_Object.h"
#include "game/world/SceneUniversalMgr.h"

YL_REGISTER_COMPONENT(AI_Shuifu_Boat);
YL_REGISTER_COMPONENT(NPC_Shuifu_Chuanfu);
YL_REGISTER_COMPONENT(AI_Shuifu_Cow);
YL_REGISTER_COMPONENT(AI_Shuifu_RiceField);

namespace {
void PlayClip(const std::shared_ptr<yl::AudioClip>& c) {
  if (c)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(c);
}
}  // namespace

void RideAlong(yl::GameObject* boat, yl::GameObject* rider) {
  if (auto* c = boat->GetComponent<RideCarrier>()) c->Attach(rider);
  else rider->transform()->SetParent(boat->transform(), true);
}

// sailing_ is not cleared again, so the boat makes one crossing and a later call is dropped with
// its callback. From local (0, 0.05, 0) to the default endLocal it covers 70.49 units at 2.5 a
// second, about 28.2 s, and the callback comes at about 26.8 s.
void AI_Shuifu_Boat::Sail(std::function<void()> callback) {
  if (sailing_) return;
  sailing_ = true;
  yl::Transform* t = transform();
  yl::Vec3 from = t->localPosition();
  float dist = (endLocal - from).Length();
  float dur = dist / kSpeed;
  yl::Ref<AI_Shuifu_Boat> self(this);
  auto cb = std::make_shared<std::function<void()>>(std::move(callback));
  yl::Tweens::Float(0, 1, dur, [self, from, cb](float k) {
    if (!self) return;
    self->progress_ = k;
    self->transform()->SetLocalPosition(from + (self->endLocal - from) * k);
    // Due sets fired_ on the first step at or past 0.95, so a jump from 0.94 to 0.97 still runs
    // the callback, and later steps do not repeat it.
    if (Due(k, self->fired_) && *cb) (*cb)();
  })->SetEase(yl::Ease::Linear)->SetTarget(this);
}

void AI_Shuifu_Boat::ReadSettings(yl::SettingsReader& r) { r.Read("endLocal", endLocal); }

bool AI_Shuifu_Boat::DriverGet(const std::string& name, std::string& out) const {
  if (name == "sailing") out = sailing_ ? "true" : "false";
  else if (name == "progress") out = std::to_string(progress_);
  else return false;
  return true;
}

void NPC_Shuifu_Chuanfu::OnStart() {
  RoleTalkBase::OnStart();
  RegisterFSM(AnimaState, true);
}

void NPC_Shuifu_Chuanfu::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "Tip_Songfan") OnTipSongfanEvent.Invoke();
  else if (eventMsg == "Start_Boat") Kaichuan();
}

// A chain in which each step waits for the one before: a 0.2 s pause, the walk, boarding, the
// pole's turn, TrySail. castingOff_ stays set, so the dialogue event and the action cannot start
// it twice.
void NPC_Shuifu_Chuanfu::Kaichuan() {
  if (castingOff_) return;
  castingOff_ = true;
  yl::Ref<NPC_Shuifu_Chuanfu> self(this);
  yl::AttachTimer(this, 0.2f, [self] {
    if (!self) return;
    PlayClip(self->audioClipWalk);
    if (auto* sk = self->skelAnimation.Get()) sk->SetFlipX(!sk->FlipX());
    self->SetSkelAnimation("walk", true);
    yl::Transform* t = self->transform();
    yl::Vec3 to = self->boatEndPos ? self->boatEndPos->position() : t->position();
    // He keeps his own depth, so the walk is measured in x and y only: 3 units at speed 2 take 1.5
    // s.
    to.z = t->position().z;
    float dur = (to - t->position()).Length() / kWalkSpeed;
    yl::Tweens::Move(t, to, dur)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete([self] {
      if (!self) return;
      if (self->boat) RideAlong(self->boat->gameObject(), self->gameObject());
      self->SetSkelAnimation("idle2", true);
      yl::Transform* pole = self->ganzi.Get();
      // With no pole there is no turn to wait for, so the flag is set at once; otherwise TrySail
      // would hold the boat back for good.
      if (!pole) {
        self->isGunziOk = true;
        self->TrySail();
        return;
      }
      yl::Vec3 e = pole->localEulerAngles();
      yl::Tweens::LocalRotate(pole, {e.x, e.y, kPoleAngle}, 0.5f)
          ->SetEase(yl::Ease::Linear)
          ->SetTarget(pole)
          ->OnComplete([self] {
            if (!self) return;
            self->isGunziOk = true;
            self->TrySail();
          });
    });
  });
}

// The callback must hold a function, since TrySail does nothing without one. The timer makes one
// try; if the pole is not ready by then, the last step of Kaichuan makes the next.
void NPC_Shuifu_Chuanfu::IEWaitSail(std::function<void()> callback) {
  if (waiting_) return;
  waiting_ = true;
  sailCallback_ = std::move(callback);
  yl::Ref<NPC_Shuifu_Chuanfu> self(this);
  yl::AttachTimer(this, 0.3f, [self] {
    if (self) self->TrySail();
  });
}

// Runs when the boarding wait is over or the pole comes into place, whichever is last.
void NPC_Shuifu_Chuanfu::TrySail() {
  if (!waiting_ || !isGunziOk || !sailCallback_) return;
  waiting_ = false;
  PlayClip(audioClipKaichuan);
  if (ganzi)
    if (auto* sr = ganzi->gameObject()->GetComponent<yl::SpriteRenderer>()) sr->color = yl::Color{0, 0, 0, 0};
  SetSkelAnimation("huachuan", true);
  // The member is cleared as well as moved from, because a moved-from std::function is not
  // guaranteed to be empty.
  auto cb = std::move(sailCallback_);
  sailCallback_ = nullptr;
  if (auto* b = boat.Get()) b->Sail(std::move(cb));
  else LLog::LogError("NPC_Shuifu_Chuanfu: 没有船", this);
}

void NPC_Shuifu_Chuanfu::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("boat", boat);
  r.ReadRef("ganzi", ganzi);
  r.ReadRef("boatEndPos", boatEndPos);
  std::string clip;
  if (r.Read("audioClipKaichuan", clip)) audioClipKaichuan = yl::Audio::LoadClip(clip);
  if (r.Read("audioClipWalk", clip)) audioClipWalk = yl::Audio::LoadClip(clip);
  r.Read("AnimaState", AnimaState);
}

bool NPC_Shuifu_Chuanfu::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Kaichuan") return false;
  Kaichuan();
  return true;
}

bool NPC_Shuifu_Chuanfu::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isGunziOk") out = isGunziOk ? "true" : "false";
  else if (name == "state") out = currentState;
  else return false;
  return true;
}

void AI_Shuifu_Cow::Start() {
  tap_ = GetComponent<TapReaction>();
  if (!tap_) LLog::LogError("AI_Shuifu_Cow: 牛身上没有 TapReaction", this);
}

int AI_Shuifu_Cow::animaState() const { return tap_ && tap_->IsPlaying() ? 1 : 0; }

bool AI_Shuifu_Cow::DriverGet(const std::string& name, std::string& out) const {
  if (name != "animaState") return false;
  out = std::to_string(animaState());
  return true;
}

// The grain must be both flagged active and active in the hierarchy; press and release use this
// same test.
bool AI_Shuifu_RiceField::GrainShown() const {
  auto* he = Interactable_Object_He.Get();
  return he && he->IsActive && he->gameObject()->activeInHierarchy();
}

void AI_Shuifu_RiceField::Start() {
  auto* he = Interactable_Object_He.Get();
  if (!he) {
    LLog::LogError("AI_Shuifu_RiceField: 没有禾", this);
    return;
  }
  yl::Ref<AI_Shuifu_RiceField> self(this);
  subs_.push_back(he->OnSuccessGetEvent.Listen([self](Interactable_Object*) {
    if (self) self->gameObject()->SetTag("Untagged");
  }));
  subs_.push_back(he->OnEndDragByUIEvent.Listen([self](Interactable_Object*) {
    if (self) self->gameObject()->SetTag("InterableObj");
  }));
}

void AI_Shuifu_RiceField::OnPointerDown(yl::PointerEventData& e) {
  auto* he = Interactable_Object_He.Get();
  if (!he) return;
  yl::Vec2 w = e.position;
  if (auto* s = yl::FindObjectOfType<SceneUniversalMgr>()) w = s->GetCurrentWorldPos(e.position);
  // The grain is brought under the touch before the press is passed on, so a press anywhere on the
  // field acts as a press on the grain.
  he->transform()->SetPosition({w.x, w.y, 0});
  if (!GrainShown()) return;
  yl::Transform* t = he->transform();
  // Press feedback: the grain starts at 0.9 of full size and springs back to 1, with OutBack going
  // slightly past 1 before it settles.
  t->SetLocalScale({kPressScale, kPressScale, kPressScale});
  yl::Tweens::Scale(t, 1.f, 0.3f)->SetEase(yl::Ease::OutBack)->SetTarget(t);
  he->OnPointerDown(e);
}

void AI_Shuifu_RiceField::OnPointerUp(yl::PointerEventData& e) {
  if (GrainShown()) Interactable_Object_He->OnPointerUp(e);
}

void AI_Shuifu_RiceField::ReadSettings(yl::SettingsReader& r) { r.ReadRef("Interactable_Object_He", Interactable_Object_He); }

bool AI_Shuifu_RiceField::DriverGet(const std::string& name, std::string& out) const {
  if (name != "tag") return false;
  out = gameObject()->tag();
  return true;
}
