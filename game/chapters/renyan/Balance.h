#pragma once
// The mountain chapter's balance: two pans that take whatever weighted thing lands on them, a beam
// that tilts with the difference, a lock that swings with it, and a wheel that turns when the
// pans are level. Every new way of levelling it is remembered on the device for achievement 103.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Physics2D.h"
#include "game/chapters/renyan/BalanceRules.h"

namespace yl {
class SpriteRenderer;
class MeshRenderer;
class Collider2D;
}  // namespace yl
class PlayerCtrl;

class ObjWeight : public yl::Component {
 public:
  int weight = 0;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;
  yl::Ref<yl::MeshRenderer> meshRenderer;

  void SetSortingOrder(int order);
  void DeclareFields(yl::Fields& f) override;
};

class BalancePanMgr : public yl::Component, public yl::ICollisionHandler2D {
 public:
  yl::Event<ObjWeight*> OnPanEnterEvent;
  yl::Event<ObjWeight*> OnPanExitEvent;
  bool isRight = false;

  void OnCollisionEnter2D(const yl::Collision2D& c) override;
  void OnCollisionExit2D(const yl::Collision2D& c) override;
  void DeclareFields(yl::Fields& f) override;
};

class BalanceMgr : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr int kStartRightWeight = 6;

  yl::Event<> OnBalanceEvent;
  yl::Ref<yl::Transform> gang, right_pan, left_pan, suo, gunlun;
  int leftW = 0, rightW = 0;
  yl::Ref<BalancePanMgr> right_panMgr, left_panMgr;
  std::vector<yl::Ref<ObjWeight>> listRightGos, listLeftGos;
  yl::Ref<yl::Collider2D> balanceCollider;
  bool isBalance = false;
  std::shared_ptr<yl::AudioClip> audioFang1, audioFang2, audioOK;
  yl::Ref<ObjWeight> player;
  yl::Ref<PlayerCtrl> playerCtrl;
  bool isPlayerOn = false;
  bool IsPlayUpdate = true;

  void Start() override;
  void Update() override;

  // Puts `obj` on (or, when it is there already or `isAdd` is false, takes it off) one side.
  void AddOrRemove(ObjWeight* obj, bool isAdd, bool right);
  void SetWeight(int weight, bool right);

  // The solution just found, as it is recorded.
  balance::Item Solution() const;
  // Remembers the solution in the preferences and reports the achievement's progress.
  void RecordSolution();

  void DeclareFields(yl::Fields& f) override;
  // leftW, rightW, isBalance, isPlayerOn, tilt, lock.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Solved();
  void Success();
  std::vector<yl::Subscription> subs_;
  bool started_ = false;
};
