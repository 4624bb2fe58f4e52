#pragma once
// The tutorial: the hero at his desk, and one gesture of the character mechanic per step, each
// announced by a message and the pointing hand, with only that step's objects taking input.
// Completing it once stores "kNewPlayer"; later runs pass straight on to stage selection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/SceneManagerBase.h"

class CharContainer;
class CharsManager;
class Interactable_DropObject;
class Interactable_Object;
class NewGuide_MessageBox;
class TriggerEvent;
struct WordInfo;

class SceneManager_NewGuide : public SceneManagerBase {
 public:
  // Where the hand stands for a state: over a world object or a UI rectangle, plus an offset in
  // canvas units. Steps that point at a strip slot find the slot themselves.
  struct HandSpot {
    std::string state;
    yl::Ref<yl::GameObject> target;
    yl::Vec2 offset{0, 0};
  };

  // Scene settings.
  yl::Ref<yl::Animator> animator_hand;
  yl::Ref<yl::Image> img_hand;
  yl::Ref<NewGuide_MessageBox> msgbox;
  yl::Ref<yl::SkeletonAnimation> liaomuWrite;
  yl::Ref<yl::SkeletonAnimation> liaomuWalk;
  yl::Ref<yl::GameObject> goButter;
  yl::Ref<yl::SpriteRenderer> sr_tipBi;
  yl::Ref<yl::GameObject> goLeaf;
  yl::Ref<yl::SkeletonAnimation> skelBook;
  yl::Ref<yl::SpriteRenderer> SR_bi;
  yl::Ref<yl::RectTransform> rect_zhuo;
  yl::Ref<Interactable_Object> inter_zhuo;
  yl::Ref<yl::GameObject> zhuoArea;
  std::vector<yl::Ref<yl::SpriteRenderer>> srShow;
  std::vector<yl::Ref<yl::SkeletonAnimation>> skelMrShow;
  yl::Ref<Interactable_Object> inter_sun;
  yl::Ref<Interactable_Object> inter_zhan;
  yl::Ref<Interactable_DropObject> inter_liaomu;
  yl::Ref<yl::AudioSource> windLoopAudiosource;
  std::shared_ptr<yl::AudioClip> audioDesk, audioBookDown;
  yl::Ref<TriggerEvent> triggerEventWalk;
  yl::Ref<CharsManager> charsManager;
  std::string kNewPlayer = "kNewPlayer";
  std::vector<HandSpot> handSpots;
  // The hand's anchor: the parent the hand's animator moves in.
  yl::Ref<yl::RectTransform> handAnchor;

  // The step now running (1..15), for the driver and tests.
  int Step() const { return step_; }
  // True when the tutorial was completed on this device.
  bool TutorialDone() const;

  void PlayHandAnimation(const std::string& state, yl::Transform* pointAt = nullptr);
  void HideHandAnimation();

  void Awake() override;
  void OnInitLoadScene() override;
  void OnStartSkipFrame() override;
  void OnEndCutscenes() override;
  void ToEndPosAndLoadNextScene() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void After(float seconds, std::function<void()> fn);
  void ShowMsg(const std::string& msg);
  void HideMsg();
  void SetHeroBody(bool on);
  void PlaySound(const std::shared_ptr<yl::AudioClip>& clip);
  // Runs fn once the slot has finished appearing (at once when it already has).
  void WhenShown(CharContainer* slot, std::function<void(CharContainer*)> fn);
  CharContainer* Slot(const std::string& charStr) const;
  void MakeInert(const std::string& charStr);
  void OnHeroLineEnd(int dialogId);

  void Step1Desk();
  void Step2DeskPlaced();
  void Step3BookFalls();
  void Step4AfterReading();
  void Step5BambooShoot();
  void Step6Felt();
  void Step7OpenSun();
  void Step8SplitSun(const WordInfo* split);
  void Step9OpenZhan();
  void Step10OpenMao();
  void Step11Fused();
  void Step12Closed();
  void Step12BrushGiven();
  void Step13Rise();
  void Step14Walk();

  bool MobileMessages() const;

  int step_ = 0;
  yl::TweenPtr handFade_;
  // Listener ids, removed when their step is over.
  int heroTalkSub_ = 0, deskAreaSub_ = 0, sunGetSub_ = 0, zhanGetSub_ = 0, clickSub_ = 0, cutSub_ = 0,
      fuseSub_ = 0, hideSub_ = 0, dropSub_ = 0, walkSub_ = 0;
  bool skipped_ = false;
};
