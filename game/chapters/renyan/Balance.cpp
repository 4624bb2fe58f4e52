/*
 * Turns things landing on two pans into a weighing puzzle and records how it was solved. A pan
 * finds the ObjWeight in a collision, carries it as a child and raises an event; BalanceMgr turns
 * that into a change in its lists and in the sums `leftW` and `rightW`. SetWeight tilts the beam
 * and lock after each change until the sums are equal. Solved then freezes the weighing, plays the
 * lock and wheel, and ends in Success, which tells listeners and stores the solution.
 */
#include "game/chapters/renyan/Balance.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/core/LLog.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/world/PlayerCtrl.h"

// ---------------------------------------------------------------- ObjWeight

void ObjWeight::SetSortingOrder(int order) {
  // A weighted thing may be drawn by a sprite or by a mesh, so whichever is set gets the order.
  if (auto* s = spriteRenderer.Get()) s->sortingOrder = order;
  if (auto* m = meshRenderer.Get()) m->sortingOrder = order;
}

void ObjWeight::DeclareFields(yl::Fields& f) {
  f.Value("weight", weight).Ref("spriteRenderer", spriteRenderer).Ref("meshRenderer", meshRenderer);
}

// ---------------------------------------------------------------- BalancePanMgr

namespace {
ObjWeight* WeightOf(const yl::Collision2D& c) {
  // The body's object is looked at first, because the collider that touched may sit on a child
  // while the weight is on the body.
  yl::GameObject* go = c.rigidbody ? c.rigidbody->gameObject() : c.gameObject;
  return go ? go->GetComponent<ObjWeight>() : nullptr;
}
}  // namespace

void BalancePanMgr::OnCollisionEnter2D(const yl::Collision2D& c) {
  ObjWeight* w = WeightOf(c);
  if (!w) return;
  w->transform()->SetParent(transform(), true);
  OnPanEnterEvent.Invoke(w);
}

void BalancePanMgr::OnCollisionExit2D(const yl::Collision2D& c) {
  ObjWeight* w = WeightOf(c);
  if (!w) return;
  // A thing moved to the other pan may enter there before it leaves here. It is detached only
  // while it is still this pan's child, so a late exit can't pull it off its new pan.
  if (w->transform()->parent() == transform()) w->transform()->SetParent(nullptr, true);
  OnPanExitEvent.Invoke(w);
}

void BalancePanMgr::DeclareFields(yl::Fields& f) { f.Value("isRight", isRight); }

// ---------------------------------------------------------------- BalanceMgr

void BalanceMgr::Start() {
  // A second run would subscribe the handlers twice and add the starting weight again.
  if (started_) return;
  started_ = true;
  yl::Ref<BalanceMgr> self(this);
  if (auto* p = right_panMgr.Get()) {
    subs_.push_back(p->OnPanEnterEvent.Listen([self](ObjWeight* w) { if (self) self->AddOrRemove(w, true, true); }));
    subs_.push_back(p->OnPanExitEvent.Listen([self](ObjWeight* w) { if (self) self->AddOrRemove(w, false, true); }));
  }
  if (auto* p = left_panMgr.Get()) {
    subs_.push_back(p->OnPanEnterEvent.Listen([self](ObjWeight* w) { if (self) self->AddOrRemove(w, true, false); }));
    subs_.push_back(p->OnPanExitEvent.Listen([self](ObjWeight* w) { if (self) self->AddOrRemove(w, false, false); }));
  }
  // The right side starts with 6 that belongs to no object, so its list stays empty and the beam
  // begins tilted. With nothing added on the right, the left needs exactly 6.
  SetWeight(kStartRightWeight, true);
}

void BalanceMgr::AddOrRemove(ObjWeight* obj, bool isAdd, bool right) {
  if (!obj) return;
  auto& list = right ? listRightGos : listLeftGos;
  auto it = std::find_if(list.begin(), list.end(), [obj](const yl::Ref<ObjWeight>& r) { return r.Get() == obj; });
  bool isHero = obj == player.Get() || obj->gameObject()->CompareTag("Player");
  // A second enter for a listed thing counts as taking it off, and an exit for an unlisted one is
  // ignored. So enter, enter, exit with weight 2 gives +2, -2 and no change, and a weight is never
  // subtracted twice.
  if (!isAdd || it != list.end()) {
    if (it == list.end()) return;
    obj->SetSortingOrder(3);
    list.erase(it);
    if (!right && isHero) isPlayerOn = false;
    SetWeight(-obj->weight, right);
    return;
  }
  list.push_back(yl::Ref<ObjWeight>(obj));
  // The newest thing is drawn above the earlier ones: the first on a pan gets order 4, the second
  // 5. Taken off, it goes back to 3.
  obj->SetSortingOrder(3 + int(list.size()));
  if (!right && isHero) isPlayerOn = true;
  SetWeight(obj->weight, right);
  // The hero stepping on makes no landing sound.
  if (isHero) return;
  if (auto clip = right ? audioFang1 : audioFang2)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(clip, {}, false, yl::Vec2{0.95f, 1.05f});
}

void BalanceMgr::SetWeight(int weight, bool right) {
  // Once solved, the sums and the beam stay as they are, though the lists still follow what comes
  // and goes.
  if (isBalance) return;
  (right ? rightW : leftW) += weight;
  // The tilt comes from the signed difference. With 6 on the right, a 4 on the left gives -2 and
  // the beam still leans; a further 2 gives 0 and the puzzle is solved.
  float a = balance::Tilt(leftW - rightW);
  if (auto* g = gang.Get()) yl::Tweens::LocalRotate(g, {0, 0, a}, 1)->SetEase(yl::Ease::OutSine)->SetTarget(g);
  if (leftW != rightW) {
    if (auto* s = suo.Get())
      yl::Tweens::LocalRotate(s, {0, 0, balance::LockAngle(a)}, 1.1f)->SetEase(yl::Ease::OutSine)->SetTarget(s);
    return;
  }
  Solved();
}

void BalanceMgr::Solved() {
  // This is set before the animations start, so nothing landing during them can unbalance the beam
  // or solve it twice.
  isBalance = true;
  // A full turn is added to the present angle, so the wheel ends where it began.
  if (auto* w = gunlun.Get())
    yl::Tweens::LocalRotate(w, w->localEulerAngles() + yl::Vec3{0, 0, 360}, 1.4f)->SetEase(yl::Ease::InOutSine)->SetTarget(w);
  yl::Ref<BalanceMgr> self(this);
  auto done = [self] {
    if (!self) return;
    if (auto* s = self->suo.Get()) yl::Tweens::Scale(s, 0.94f, 0.4f)->SetEase(yl::Ease::OutBack)->SetTarget(s);
    if (auto* c = self->balanceCollider.Get()) c->SetIsTrigger(false);
    self->Success();
  };
  // Success waits for the lock to swing back to zero. Without a lock the same ending runs at once,
  // so the puzzle can still be completed.
  if (auto* s = suo.Get())
    yl::Tweens::LocalRotate(s, {0, 0, 0}, 1)->SetEase(yl::Ease::OutSine)->SetTarget(s)->OnComplete(done);
  else
    done();
  if (audioOK)
    if (auto* a = AudioManager::Ins()) a->Play2DAudio(audioOK);
}

void BalanceMgr::Update() {
  if (!IsPlayUpdate) return;
  if (auto* g = gang.Get()) {
    float z = g->localEulerAngles().z;
    // The pans get the opposite of the beam's angle to stay level: at 10 degrees they are turned
    // by -10.
    for (auto* p : {right_pan.Get(), left_pan.Get()})
      if (p) p->SetLocalEulerAngles({0, 0, -z});
  }
  // On the left pan the hero is the pan's child, so his own rotation is cleared every frame while
  // he stands there.
  if (isPlayerOn)
    if (auto* h = playerCtrl.Get()) h->transform()->SetLocalEulerAngles({0, 0, 0});
}

// Returns both sides as sorted weights, so the order of placing doesn't matter. With 4 and then 2
// on the left and nothing added on the right, it gives right {6} and left {2, 4}.
balance::Item BalanceMgr::Solution() const {
  auto weights = [](const std::vector<yl::Ref<ObjWeight>>& l) {
    std::vector<int> v;
    for (auto& r : l)
      if (r) v.push_back(r->weight);
    return v;
  };
  // The right pan's own weight is part of the solution: it is what the left was levelled against.
  return {balance::Recorded(weights(listRightGos), kStartRightWeight), balance::Recorded(weights(listLeftGos), 0)};
}

void BalanceMgr::Success() {
  OnBalanceEvent.Invoke();
  RecordSolution();
}

void BalanceMgr::RecordSolution() {
  // Once the achievement is unlocked, further solutions are not stored.
  if (Achievements::IsUnlock(balance::kAchievement)) return;
  balance::Item item = Solution();
  balance::Record rec;
  std::string text = yl::Prefs::GetString(balance::kPrefsKey);
  if (text.empty()) {
    LLog::Log("[天平成就] 没有数据,添加一个");
  } else {
    // Text that can't be read leaves the record empty, so the new solution becomes its first entry
    // and the old text is overwritten below.
    if (!balance::Record::Parse(text, rec)) LLog::LogWarning("[天平成就] 数据无法读取,重新记录");
    LLog::Log("[天平成就]有数据:" + text);
    if (rec.Has(item)) {
      LLog::Log("[天平成就]存在相同的数据,return");
      return;
    }
    LLog::Log("[天平成就]不存在相同的数据,添加一个");
  }
  rec.items.push_back(item);
  yl::Prefs::SetString(balance::kPrefsKey, rec.Json());
  yl::Prefs::Save();
  int target = 0;
  if (auto* dm = GameDataManager::Ins())
    if (auto* a = AchievementRules::Find(dm->GameData, balance::kAchievement)) target = a->targetValue;
  // The progress offered is the number of different solutions, this one included. A negative
  // answer means there is nothing to report.
  int p = balance::ProgressToReport(Achievements::Progress(balance::kAchievement), int(rec.items.size()), target);
  if (p >= 0) Achievements::Report(balance::kAchievement, p);
}

void BalanceMgr::DeclareFields(yl::Fields& f) {
  f.Ref("gang", gang)
      .Ref("right_pan", right_pan)
      .Ref("left_pan", left_pan)
      .Ref("suo", suo)
      .Ref("gunlun", gunlun)
      .Ref("right_panMgr", right_panMgr)
      .Ref("left_panMgr", left_panMgr)
      .Ref("balanceCollider", balanceCollider)
      .Asset("audioFang1", audioFang1, yl::Audio::Clip)
      .Asset("audioFang2", audioFang2, yl::Audio::Clip)
      .Asset("audioOK", audioOK, yl::Audio::Clip)
      .Ref("player", player)
      .Ref("playerCtrl", playerCtrl)
      .Value("IsPlayUpdate", IsPlayUpdate);
}

// Angles are given with two decimals, as 0.00 when the part is missing. An unknown name returns
// false and leaves `out` untouched.
bool BalanceMgr::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "leftW") out = std::to_string(leftW);
  else if (name == "rightW") out = std::to_string(rightW);
  else if (name == "isBalance") out = b(isBalance);
  else if (name == "isPlayerOn") out = b(isPlayerOn);
  else if (name == "tilt") out = fmt::format("{:.2f}", gang ? gang->localEulerAngles().z : 0.f);
  else if (name == "lock") out = fmt::format("{:.2f}", suo ? suo->localEulerAngles().z : 0.f);
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(ObjWeight);
YL_REGISTER_COMPONENT(BalancePanMgr);
YL_REGISTER_COMPONENT(BalanceMgr);
