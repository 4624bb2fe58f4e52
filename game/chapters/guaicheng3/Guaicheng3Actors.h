#pragma once
// The inn chapter's actors: the guest who bangs the table for three dishes in turn, the chef who
// cooks each once its ingredients are dropped on him, carries it over and walks back, the iron
// that glows red on the stove for a short while, and the soldier who guards the way out.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MyAudioSource;

enum class FoodType { Bing = 0, Jiangrou = 1, Jitang = 2, None = 3 };

// The guest's wishes in order: flatbread, braised meat, chicken soup, then none.
FoodType NextFood(FoodType f);

// What the chef knows of the guest's wish and which ingredients he still waits for.
struct DachuOrder {
  struct Dish {
    int tipID = 0;
    std::vector<std::string> ingredients;
  };
  static const std::map<FoodType, Dish>& Dishes();

  FoodType wish = FoodType::None;
  std::vector<std::string> waiting;

  // A demand: true when it is news (the wish changed); the ingredients are then all awaited again.
  bool Demand(FoodType d);
  // An ingredient arrived: false when it is not awaited; `complete` once nothing is left.
  bool Arrive(const std::string& s, bool& complete);
};

class NPC_Guaicheng3_Keren : public yl::Component {
 public:
  static constexpr float kAskMin = 8, kAskMax = 10;
  static constexpr float kBangDelay = 0.5f, kDemandLength = 1.533f;
  static inline const std::vector<std::string> AnimaState{"idle", "eat1", "eat2", "eat3", "yaofan"};

  yl::Event<FoodType> OnNeedFoodEvent;
  yl::Event<> OnGetAllFood;
  // Scene settings, in this order.
  yl::Ref<yl::SkeletonAnimation> skelAnima;
  std::shared_ptr<yl::AudioClip> audioBing, audioJiangrou, audioJitang;
  // Running state.
  FoodType needFoodType = FoodType::Bing;
  bool isNeedFood = false;
  yl::TimerHandle timer;
  yl::Ref<MyAudioSource> audioSource;
  yl::Ref<yl::AudioSource> audiochuizhuo;

  // Waits 8 to 10 s, then demands the current wish (again and again while he waits).
  void AskForFood();
  // The chef brings a dish.
  void GetFood(FoodType f);
  int Demands() const { return demands_; }

  void Start() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  void Demand();
  void Play(const std::string& anim, bool loop);
  int demands_ = 0;
  yl::TimerHandle bang_, back_;
};

class NPC_Guaicheng3_Dachu : public RoleTalkBase {
 public:
  static constexpr int kOpenLine = 11102002, kPayLine = 11103001;
  static constexpr float kCookTime = 3, kTurnDelay = 0.2f, kServeTime = 6.3f, kHandOver = 1, kBackTime = 6.1f;
  static constexpr float kTipScale = 2.6f, kTipDelay = 0.2f, kTipTime = 0.5f;

  // Scene settings, in this order.
  yl::Ref<Interactable_DropObject> inter_dropDachu;
  yl::Ref<Interactable_Object> inter_bi;
  yl::Ref<NPC_Guaicheng3_Keren> npc_keren;
  std::vector<yl::Ref<yl::Transform>> walkTrans;
  std::vector<yl::Ref<yl::Transform>> transTip;
  yl::Ref<yl::GameObject> triggerZhaomu1;
  yl::Ref<yl::AudioSource> audioSource;
  // Running state.
  std::shared_ptr<yl::Sequence> seq;
  float movePos1Duration = 2.2f, movePos2Duration = 2.4f, movePos2Delay = 1.5f;
  bool isBack = true;
  FoodType kerenNeedFoodType = FoodType::None;
  bool isSendAllFood = false;
  DachuOrder order;

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void DeclareFields(yl::Fields& f) override;
  int DishesServed() const { return served_; }
  bool Paid() const { return paid_; }

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  void OnNeedFood(FoodType d);
  void OnDrop(const std::string& s);
  void ShowTips();
  void Cook();
  void Serve();
  void WalkBack();
  void Pay();
  bool Open() const;
  yl::Transform* TipOf(const std::string& s) const;
  int served_ = 0;
  bool cooking_ = false, paid_ = false;
  std::vector<yl::Subscription> subs_;
};

class AI_Guaicheng3_Fe : public yl::Component {
 public:
  static constexpr float kHeatTime = 3, kRedTime = 8, kPopTime = 0.5f;
  static inline const yl::Vec3 kPopTo{26.14f, -1.5f, 0};

  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_fe;
  yl::Ref<Interactable_DropObject> inter_dropLu;
  yl::Ref<Interactable_DropObject> inter_drop_tiejiang;
  yl::Ref<yl::AudioSource> audioSource;
  yl::Ref<yl::SpriteRenderer> sr;
  yl::Sprite feNormar, feRed;
  float wait = 8;
  bool isFireToRed = false;

  bool IsFireToRed() const { return isFireToRed; }
  // Red: the stove is closed and the blacksmith takes it; cold: the other way round.
  void SetIsFireToRed(bool red);
  // On the stove: red after 3 s, cold again 8 s later.
  void SetFeToFire();
  int Heatings() const { return heatings_; }

  void Start() override;
  void DeclareFields(yl::Fields& f) override;

 private:
  int heatings_ = 0;
  yl::TimerHandle red_, cold_;
};

class NPC_Guaicheng3_Shibing : public RoleTalkBase {
 public:
  static constexpr float kAngryLength = 0.367f;
  static inline const std::vector<std::string> StateType{"idle", "talk", "angry"};

  // Scene settings, in this order.
  yl::Ref<Interactable_DropObject> inter_Drop_Shibing;
  yl::Ref<yl::GameObject> shibingObstacle;
  yl::Ref<yl::AudioSource> audioAngry;
  std::shared_ptr<yl::AudioClip> audioClipB;

  void AngryToIdle();
  bool WayOpen() const { return open_; }

  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  bool open_ = false;
  int angers_ = 0;
  yl::Subscription dropSub_;
};
