#pragma once
// The actors of the dream chapter: the butterfly that leaves when the bridge falls, the stone
// that falls and rolls into place, the suns that rise, the two talkers and a picture placed per
// build.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/chapters/kit/Flier.h"
#include "game/fx/RendererGroups.h"
#include "game/world/AI_Base.h"
#include "game/world/RoleTalkBase.h"

// The butterfly: a flier that waits still through the opening until the chapter lets it wander.
class AI_Rumeng_Butter : public Flier {
 public:
  AI_Rumeng_Butter() { wanderAtStart = false; }
  void FlyToEndPos() { FlyOff(); }
  void DeclareFields(yl::Fields& f) override { DeclareFlier(f, "ai_RandomPos"); }
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

// The stone rolls as a circle and then rests as a block. A rolling circle stops at any angle, and
// a block frozen there would stand on a corner above the ground; so the block first turns back
// onto its flat base (the way the picture is drawn) and only then has its rotation frozen.
class AI_Rumeng_Store : public yl::Component {
 public:
  yl::Ref<ColliderGroup> colliderGroup;
  yl::Ref<yl::BoxCollider2D> box;
  yl::Ref<yl::CircleCollider2D> circle;
  yl::Ref<yl::Rigidbody2D> rigid;
  float rollImpulse = 8;
  float blockAfter = 3;
  void DoAnimaDown();
  void DoAnimaGun();
  // The circle gives way to the box; the stone rights itself and rests.
  void BecomeBlock();
  // True once it stands upright on its base with its rotation frozen.
  bool Resting() const { return resting_; }
  // The upright angle nearest to `deg` (a whole number of turns).
  static float UprightAngle(float deg);
  void Start() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::Routine Righting();
  bool resting_ = false;
};

class AI_Rumeng_Sun : public AI_Base {
 public:
  float targetY = 4.26f;
  void Play() override;
  void Stop() override;
  void DeclareFields(yl::Fields& f) override;
  bool Rising() const { return move_ && move_->IsActive(); }

 private:
  yl::TweenPtr move_;
};

class NPC_Rumeng_Qiu : public RoleTalkBase {
 public:
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;

 protected:
  void OnStart() override;
};

class NPC_Rumeng_Zu : public RoleTalkBase {
 public:
  std::shared_ptr<yl::AudioClip> effectAudio;
  int effectDialogId = 10101001;
  void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void DeclareFields(yl::Fields& f) override;

 protected:
  void OnStart() override;
};

class SetImgPos : public yl::Component {
 public:
  yl::Vec3 desktopPos{-23.301f, -3.7028f, 0};
  yl::Vec3 phonePos{-23.302f, -3.7028f, 0};
  void Awake() override;
  void DeclareFields(yl::Fields& f) override;
};
