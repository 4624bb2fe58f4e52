/*
 * Gives the butterfly its one-time flight and the lift its travel sound. FlyToEndPos, called
 * directly or by action, starts both the path and the wing animation. The lift's movement belongs
 * to TweenLift and its riders to RideCarrier on the same object; this code listens for departures
 * and passes rider data on to the driver.
 */
#include "game/chapters/chongguang/ChongguangActors.h"

#include "engine/core/Registry.h"
#include "game/chapters/kit/RideCarrier.h"
#include "game/chapters/kit/TweenLift.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(AI_Chongguang_Butter);
YL_REGISTER_COMPONENT(AI_Chongguang_Dianti);

void AI_Chongguang_Butter::FlyToEndPos() {
  // flying_ is not reset here, so later calls cannot restart the path halfway.
  if (flying_) return;
  flying_ = true;
  if (auto* a = animator.Get()) {
    // The animator is off until now and has to be enabled before its state is played.
    a->SetEnabled(true);
    a->Play(pathState);
  }
  if (auto* sk = skelAnima.Get()) sk->SetAnimation(0, "fly", true);
}

void AI_Chongguang_Butter::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("skelAnima", skelAnima);
  r.ReadRef("animator", animator);
  r.Read("pathState", pathState);
}

bool AI_Chongguang_Butter::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "FlyToEndPos") return false;
  FlyToEndPos();
  return true;
}

bool AI_Chongguang_Butter::DriverGet(const std::string& name, std::string& out) const {
  if (name != "flying") return false;
  out = flying_ ? "true" : "false";
  return true;
}

void AI_Chongguang_Dianti::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("audioSource", audioSource);
  r.Read("downStop", downStop);
}

void AI_Chongguang_Dianti::Start() {
  auto* lift = gameObject()->GetComponent<TweenLift>();
  // Without a TweenLift there are no departures to hear, so setup ends here. A missing RideCarrier
  // is only logged, and the sound still works.
  if (!lift) {
    LLog::LogError("AI_Chongguang_Dianti: 电梯上没有 TweenLift", this);
    return;
  }
  if (!gameObject()->GetComponent<RideCarrier>()) LLog::LogError("AI_Chongguang_Dianti: 电梯上没有 RideCarrier", this);
  yl::Ref<AI_Chongguang_Dianti> self(this);
  departSub_ = lift->OnDepartEvent.Listen([self](const std::string& stop) {
    if (self) self->OnDepart(stop);
  });
}

void AI_Chongguang_Dianti::OnDepart(const std::string& stop) {
  yl::AudioSource* src = audioSource.Get();
  if (!src) return;
  // Pitch is set before playing so the leg starts at the right one: a stop equal to downStop gives
  // 0.95, another name gives 1.
  src->SetPitch(stop == downStop ? kDownPitch : kUpPitch);
  src->Play();
}

int AI_Chongguang_Dianti::objCount() const {
  auto* c = gameObject()->GetComponent<RideCarrier>();
  return c ? c->RiderCount() : 0;
}

bool AI_Chongguang_Dianti::DriverGet(const std::string& name, std::string& out) const {
  if (name == "objCount") {
    out = std::to_string(objCount());
  } else if (name == "listGos") {
    auto* c = gameObject()->GetComponent<RideCarrier>();
    // The names are read through the carrier's declared field. If that fails the answer is an
    // empty text, and the query still counts as known.
    if (!c || !yl::QueryDeclaredField(*c, "riderNames", out)) out.clear();
  } else if (name == "pitch") {
    out = std::to_string(audioSource ? audioSource->pitch() : 1.f);
  } else {
    return false;
  }
  return true;
}
