#pragma once
// The medicine shop's people, creatures and things: the weighing stations where the packages are
// made, the thief who pops up in the shop's corners, the horse tied to the post, the figure who
// smiles while the hero stands near, the child who jumps once given the rope, the shop assistant
// and the old man who writes the prescription.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventData.h"
#include "game/chapters/yaopu/YaopuRules.h"
#include "game/world/Interactable_Object.h"
#include "game/world/RoleTalkBase.h"

class MiscTriggerOrCollision;
class PlayerCtrl;
class SpriteRendererGroup;
class TriggerEvent;

class AI_Yaopu_Cheng : public yl::Component {
 public:
  static constexpr float kShowTime = 0.5f, kCharFade = 0.3f, kPackDelay = 0.3f;
  static constexpr float kFlyTime = 0.8f, kAboveHero = 0.7f;

  yl::Event<> OnYaopackageOKEvent;
  // Scene settings, in this order.
  yl::Ref<yl::SpriteRenderer> srcheng;
  yl::Ref<Interactable_DropObject> inter_drop;
  std::vector<yl::Ref<yl::SpriteRenderer>> tipSR;
  std::vector<yl::Ref<yl::SpriteRenderer>> charSRs;
  yl::Ref<SpriteRendererGroup> packageYao;
  yl::Ref<PlayerCtrl> player;
  yl::Ref<yl::AudioSource> audioPack;
  int charCount = 0;
  bool isShow = false;
  int removeTipID = 0;

  // The scale, its hints and its drop target come out; only now can glyphs be dropped on it.
  void Show();
  // A character dropped on the scale.
  void OnDropChar(const std::string& ch);
  // The finished package flies into the hero's pocket.
  void ToHero();
  bool Packed() const { return tally_.Complete(); }

  void Awake() override;
  void Start() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Pack();
  yaopu::StationTally tally_;
  bool flown_ = false;
  yl::Subscription dropSub_;
};

struct PosData {
  yl::Ref<yl::Transform> pos;
  std::string sortingLayer;
  int orderinLayer = 0;
};

class AI_Yaopu_Daoze : public Interactable_PickUp {
 public:
  static constexpr float kHideFade = 0.3f, kShowFade = 0.5f, kCaughtFade = 0.2f;
  static constexpr float kHideMin = 5, kHideMax = 8;
  static constexpr float kBreath = 0.97f, kBreathTime = 0.8f;

  // Scene settings, in this order.
  yl::Ref<yl::SpriteRenderer> role_daoze;
  bool isUnlock = false;
  yl::Vec2 randomTimer{1, 2};
  std::vector<PosData> posData;
  // Running state.
  float timer = 0;
  int lastRandomIndex = -1;
  yl::TimerHandle timer1, timer2;  // the next appearance, the next hiding
  bool isGet = false;
  yl::Ref<yl::BoxCollider2D> boxcollider2D;

  void Hide();
  void Appear();
  bool Visible() const { return visible_; }
  int Appearances() const { return appearances_; }

  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 protected:
  void OnStartPickUp() override;
  void PointerDown(yl::PointerEventData& e) override;
  void PointerUp(yl::PointerEventData& e) override;

 private:
  void Caught();
  void KillBreath();
  bool visible_ = false;
  int appearances_ = 0;
  yl::Subscription caughtSub_;
};

class AI_Yaopu_Ma : public yl::Component {
 public:
  static constexpr float kRunSpeed = 1.2f, kFirstSpeed = 5, kSecondSpeed = 7;
  // Scene settings, in this order.
  yl::Ref<yl::SkeletonAnimation> skelMa;
  yl::Ref<yl::AudioSource> audioShout;
  std::vector<yl::Ref<yl::Transform>> transpos;
  bool isrunaway = false;

  // Once: it rears, neighs and gallops off along its two waypoints.
  void RunAway();
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void RunTo(size_t i);
  bool gone_ = false;
};

class AI_Yaopu_Meiyan : public yl::Component {
 public:
  static constexpr float kSwap = 0.3f, kSmileEnd = 3.5f;
  // Scene settings, in this order.
  yl::Ref<yl::SkeletonAnimation> skelOther;
  yl::Ref<yl::SkeletonAnimation> skelMeiyan;
  yl::Ref<Interactable_Object> inter_meiyan;
  yl::Ref<MiscTriggerOrCollision> miscTriggerOrCollision;
  yl::Ref<yl::AudioSource> audioSmile;
  bool isSmile = false;

  void Smile();
  void EndSmile();
  void Start() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void Taken();
  bool taken_ = false;
  std::vector<yl::Subscription> subs_;
};

class NPC_Yaopu_Baby : public yl::Component, public yl::IPointerClickHandler {
 public:
  static constexpr float kTipScale = 2.4f, kTipTime = 0.5f;
  // Scene settings, in this order.
  yl::Ref<Interactable_DropObject> inter_drop_sheng;
  yl::Ref<Interactable_Object> inter_tiao;
  yl::Ref<yl::SkeletonAnimation> skelAnima;
  yl::Ref<yl::SpriteRenderer> tipSR;
  yl::Ref<yl::AudioSource> audioTiao;
  bool isTip = false;
  bool isHaveSheng = false;
  yl::Vec3 tiaoBasePos{};

  void OnPointerClick(yl::PointerEventData& e) override;
  void OnDropped(const std::string& ch);
  void OnTiaoTaken();
  bool Jumping() const { return jumping_; }

  void Start() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void Jump();
  bool jumping_ = false;
  std::vector<yl::Subscription> subs_;
};

class NPC_Yaopu_Diaoxiao2 : public RoleTalkBase {
 public:
  static constexpr int kAllYaoDialogue = 11003005;
  yl::Event<> OnAskNoYao, OnGetAllYao;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;

 protected:
  void OnStart() override;
};

class NPC_Yaopu_Huqiu : public RoleTalkBase {
 public:
  static constexpr int kPrescriptionDialogue = 11001003;
  static constexpr float kFromAbove = 1.2f, kToAbove = 1, kHideTime = 0.5f;
  // Scene settings, in this order.
  yl::Ref<TriggerEvent> triggerFlip;
  yl::Ref<yl::GameObject> goObstacle;
  yl::Ref<yl::SpriteRenderer> srYaofang;

  void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  bool Hidden() const { return hidden_; }
  void DeclareFields(yl::Fields& f) override;

 protected:
  void OnStart() override;

 private:
  bool hidden_ = false;
  yl::Subscription flipSub_;
};
