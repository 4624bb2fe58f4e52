#pragma once
// The tutorial: the hero at his desk, and one gesture of the character mechanic per step, each
// announced by a message and the pointing hand, with only that step's objects taking input.
// The steps are one routine that awaits each step's event in turn. Completing it once stores
// "kNewPlayer"; later runs pass straight on to stage selection.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Routine.h"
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
  // The hand points down from above at what it points to (see NewGuideHand.h), placed anew every
  // frame. A drag or a stroke is shown along its real way: in those states' clips the hand's
  // position runs from [0, 0] at the start of the way to [1, 0] at its end.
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
  static constexpr const char* kTitleScene = "00_2GameLogin";
  std::vector<HandSpot> handSpots;
  // The hand's anchor: the parent the hand's animator moves in.
  yl::Ref<yl::RectTransform> handAnchor;

  // The step now running (1..15), for the driver and tests.
  int Step() const { return step_; }
  // True when the tutorial was completed on this device.
  bool TutorialDone() const;

  // `pointAt` is what the hand points at (a drag's start), `towards` where a drag ends; `stroke`
  // shows a stroke down through `pointAt`.
  void PlayHandAnimation(const std::string& state, yl::Transform* pointAt = nullptr, yl::Transform* towards = nullptr,
                         bool stroke = false);
  void HideHandAnimation();

  void Awake() override;
  void OnInitLoadScene() override;
  void OnStartSkipFrame() override;
  void OnEndCutscenes() override;
  void ToEndPosAndLoadNextScene() override;
  // Back from the pause menu: to the title, not to a stage selection with every chapter locked.
  void QuitCurrentScene() override;
  void LateUpdate() override;
  // Besides the base's fields the driver asks for step, skipped and hand (the hand's state).
  void DeclareFields(yl::Fields& f) override;

 private:
  // The whole tutorial, step by step.
  yl::Routine Sequence();
  yl::Routine DeskPictureShrinks();
  // Steps 5 and 6: a long press on the object gives its character, which may not be opened or
  // dragged yet.
  yl::Routine TakeByLongPress(Interactable_Object* obj, const char* charStr, const char* msg, const char* hand);
  // Steps 7 to 9: the character is opened from the strip and split by a stroke; its two
  // components go inert once they are in the strip.
  yl::Routine OpenAndSplit(const char* charStr, const char* hand, int splitStep, float inertAfter, float nextAfter);
  yl::Routine AfterShown(yl::Ref<CharContainer> slot, void (*then)(CharContainer*));
  // Runs `then` on the slot once it has finished appearing (now when it already has); a later
  // call for the same slot replaces one still waiting.
  void WhenShown(CharContainer* slot, void (*then)(CharContainer*));

  void ShowMsg(const std::string& msg);
  void HideMsg();
  void SetHeroBody(bool on);
  void PlaySound(const std::shared_ptr<yl::AudioClip>& clip);
  CharContainer* Slot(const std::string& charStr) const;
  bool MobileMessages() const;

  // Puts the hand where the current state's targets are on screen now.
  void PlaceHand();

  int step_ = 0;
  yl::TweenPtr handFade_;
  struct HandAim {
    yl::Ref<yl::GameObject> from, to;
    bool stroke = false;
    yl::Vec2 offset{0, 0};
  } aim_;
  bool skipped_ = false;
  struct SlotWait {
    yl::Ref<CharContainer> slot;
    yl::RoutineId routine;
  };
  std::vector<SlotWait> slotWaits_;
};
