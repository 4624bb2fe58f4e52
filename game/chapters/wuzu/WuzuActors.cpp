/*
 * Runs the traveller as one figure with two skeletons, one for talking and one seen from behind.
 * skelAnimation points at the one on show, and the animation calls go to it, so a swap has to come
 * before the animation meant for the new skeleton. Gifts set flags and change the pose, while
 * messages at the end of dialogue lines turn him round and send him off. The walk happens once and
 * ends by raising OnWalkEndEvent.
 */
#include "game/chapters/wuzu/WuzuActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "engine/core/TweenPath.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(NPC_Wuzu_Wuzuren);

namespace {
constexpr float kPitchLow = 0.9f, kPitchHigh = 1.05f;
}  // namespace

void NPC_Wuzu_Wuzuren::OnStart() {
  // Gives the base a skeleton to start with when the settings named none.
  if (!skelAnimation) skelAnimation = skelAnimaNoTalk;
  RoleTalkBase::OnStart();
  SwapWuzuren(false);
  RegisterFSM(AnimaStates, true);
}

void NPC_Wuzu_Wuzuren::Sound(const std::shared_ptr<yl::AudioClip>& clip) {
  if (!clip) return;
  if (auto* a = AudioManager::Ins()) a->Play2DAudio(clip, {}, false, yl::Vec2{kPitchLow, kPitchHigh});
}

// Returns the skeleton now on show, or null if the wanted one is missing, in which case the old
// one stays as it was. Asking for the one already shown keeps its listeners and state but runs the
// fades again.
yl::SkeletonAnimation* NPC_Wuzu_Wuzuren::SwapWuzuren(bool isTalk) {
  yl::SkeletonAnimation* shown = (isTalk ? skelAnimaTalk : skelAnimaNoTalk).Get();
  yl::SkeletonAnimation* hidden = (isTalk ? skelAnimaNoTalk : skelAnimaTalk).Get();
  if (!shown) {
    LLog::LogError(std::string("NPC_Wuzu_Wuzuren: 没有") + (isTalk ? "说话" : "背面") + "的骨骼", this);
    return nullptr;
  }
  if (skelAnimation.Get() != shown) {
    // Has to come before the pointer changes, while skelAnimation still names the old skeleton;
    // listening begins again once it names the new one.
    StopListening();
    skelAnimation = shown;
    // The new puppet starts from its own pose: the state it shows is asked for again.
    currentState.clear();
    ListenCompletion();
  }
  GameUtility::FadeSkelMeshRenderer(shown, 0, 1, kSwapFade, false);
  // If both references name the same skeleton, fading it out here would undo the fade in above.
  if (hidden && hidden != shown) GameUtility::FadeSkelMeshRenderer(hidden, 1, 0, kSwapFade, false);
  return shown;
}

void NPC_Wuzu_Wuzuren::Talk() {
  SwapWuzuren(true);
  SetSkelAnimation("talk", true);
}

// The flag follows the argument either way, but the pose and sound belong to receiving the gift,
// so false changes nothing visible. Shoes and umbrella work alike.
void NPC_Wuzu_Wuzuren::SetHaveFoot(bool v) {
  haveFoot_ = v;
  if (!v) return;
  SetSkelAnimation("idle_foot", true);
  Sound(audioFoot);
}

void NPC_Wuzu_Wuzuren::SetHaveShoe(bool v) {
  haveShoe_ = v;
  if (!v) return;
  SetSkelAnimation("idle_shoes", true);
  Sound(audioShoes);
}

void NPC_Wuzu_Wuzuren::SetHaveFlower(bool v) {
  haveFlower_ = v;
  // The flag is already set by now, so the flower counts as given even if no valid skeleton can
  // show it.
  auto* sk = skelAnimation.Get();
  if (!sk || !sk->valid()) return;
  if (v) {
    // A track of its own lets the flower play along with animations on other tracks, and lets it
    // be emptied without touching them.
    sk->SetAnimation(1, "idle_flower", true);
    Sound(audioSan);
  } else {
    sk->state()->SetEmptyAnimation(1, 0);
  }
}

void NPC_Wuzu_Wuzuren::SetHaveSan(bool v) {
  haveSan_ = v;
  if (!v) return;
  if (auto* s = san.Get()) {
    yl::Ref<yl::SpriteRenderer> ref(s);
    yl::Tweens::Float(s->color.a, 1, kSanFade, [ref](float a) {
      if (ref) ref->color.a = a;
    })->SetTarget(s);
  }
  Sound(audioSan);
}

void NPC_Wuzu_Wuzuren::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == "ChangeToBeimian") {
    SwapWuzuren(false);
    SetSkelAnimation("idle", true);
  } else if (eventMsg == "WalkToArea") {
    Walk();
  }
}

// Follows the waypoints from where he stands at constant speed. The duration is path length over
// speed, so a route of 10 at a speed of 2 would take 5. Calls during or after the walk do nothing.
void NPC_Wuzu_Wuzuren::Walk() {
  if (walking_ || walked_) return;
  walking_ = true;
  Sound(audioWalk);
  SetSkelAnimation("walk", true);
  if (auto* sk = skelAnimation.Get(); sk && sk->valid())
    if (auto e = sk->state()->GetCurrent(skelTrackLayer)) e->timeScale = kWalkAnimSpeed;
  yl::Transform* t = transform();
  std::vector<yl::Vec3> pts;
  for (auto& w : waypoints)
    if (w) pts.push_back(w->position());
  float dur = pts.empty() ? 0 : yl::PathLength(t->position(), pts) / kWalkSpeed;
  // The target is a factor of the present y scale, so a second run would shrink him further; the
  // guard at the top prevents that. The shrinking keeps its own time, and arrival does not wait
  // for it.
  yl::Tweens::Scale(t, kFarScale * t->localScale().y, kShrinkTime)->SetEase(yl::Ease::Linear)->SetTarget(t);
  yl::Ref<NPC_Wuzu_Wuzuren> self(this);
  auto arrive = [self] {
    if (!self) return;
    self->walking_ = false;
    self->walked_ = true;
    self->SetSkelAnimation("idle_shoes", true);
    // Raised last, so listeners find the walk finished and the standing pose already asked for.
    self->OnWalkEndEvent.Invoke();
  };
  // Without waypoints he arrives on the spot, so whatever waits for the end of the walk, such as
  // the bridge, still happens.
  if (pts.empty()) {
    LLog::LogError("NPC_Wuzu_Wuzuren: 没有路点, 原地不动", this);
    arrive();
    return;
  }
  yl::Tweens::Path(t, pts, dur)->SetEase(yl::Ease::Linear)->SetTarget(t)->OnComplete(arrive);
}

void NPC_Wuzu_Wuzuren::ReadSettings(yl::SettingsReader& r) {
  RoleTalkBase::ReadSettings(r);
  r.ReadRef("skelAnimaTalk", skelAnimaTalk);
  r.ReadRef("skelAnimaNoTalk", skelAnimaNoTalk);
  r.ReadRef("san", san);
  std::string clip;
  // One string serves all four reads; each clip is loaded only if its own read succeeded, so a
  // value left from an earlier one is not used.
  if (r.Read("audioWalk", clip)) audioWalk = yl::Audio::LoadClip(clip);
  if (r.Read("audioShoes", clip)) audioShoes = yl::Audio::LoadClip(clip);
  if (r.Read("audioFoot", clip)) audioFoot = yl::Audio::LoadClip(clip);
  if (r.Read("audioSan", clip)) audioSan = yl::Audio::LoadClip(clip);
  r.ReadRefs("waypoints", waypoints);
  r.Read("isok", isok);
  r.Read("AnimaStates", AnimaStates);
}

bool NPC_Wuzu_Wuzuren::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Talk") Talk();
  else if (action == "Walk") Walk();
  else return false;
  return true;
}

bool NPC_Wuzu_Wuzuren::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "haveFoot") out = b(haveFoot_);
  else if (name == "haveShoe") out = b(haveShoe_);
  else if (name == "haveFlower") out = b(haveFlower_);
  else if (name == "haveSan") out = b(haveSan_);
  else if (name == "talking") out = b(skelAnimation && skelAnimation.Get() == skelAnimaTalk.Get());
  else if (name == "state") out = currentState;
  else if (name == "walking") out = b(walking_);
  else if (name == "walked") out = b(walked_);
  else return false;
  return true;
}
