#pragma once
// The clock chapter's actors: the round door sealed by the four season marks that show one after
// another, the object whose reflection in the mirror can only be taken inside the mirror's circle,
// and the plaque that drops what hangs behind it when tapped twice quickly.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/MonoUpdateCenter.h"

class Interactable_DropObject;
class Interactable_Object;
class SpriteRendererGroup;
class TapReaction;

// The marks' loop as a pure rule: which mark shows next, skipping the solved ones.
namespace shizhong {
// The first index from `start` (wrapping) whose mark is still there; -1 when none is.
int NextLiveMark(const std::vector<bool>& alive, int start);
}  // namespace shizhong

class AI_shizhong_Door : public yl::Component {
 public:
  static constexpr float kGlowIn = 2, kGlowHold = 3, kGlowOut = 1;
  static constexpr float kSolveFade = 1;
  static constexpr float kRingTurn = 5, kRingFade = 2, kWingDelay = 0.5f, kWingMove = 1.5f;
  static constexpr float kWingLeftX = -5.72f, kWingRightX = 6.09f;
  static constexpr float kSceneAfterTurn = 1.7f, kFiguresFade = 0.5f, kSceneLength = 6.5f;
  static constexpr float kBookAfterExit = 0.5f, kDialogueAfterBook = 1;
  static constexpr int kBookHelpTip = 119005, kBookDialogue = 11902001;

  // Scene settings, in this order.
  std::vector<yl::Ref<Interactable_DropObject>> interDrop_Siji;
  yl::Ref<Interactable_Object> inter_Book;
  yl::Ref<yl::GameObject> animator_shuge;
  yl::Ref<SpriteRendererGroup> sr_Doorhuan;
  yl::Ref<yl::Transform> transDoorL, transDoorR;
  yl::Ref<SpriteRendererGroup> sr_fade;
  yl::Ref<yl::SpriteRenderer> huqiu, lieyu;
  yl::Ref<yl::SkeletonAnimation> animaShuge;
  std::shared_ptr<yl::AudioClip> audioOpenDoor, audioOpenDoorBgm, audioBaseBgm, bgm2;
  // Raised when the wings have slid apart (the scene opens the way through).
  yl::MyBindableEvent<> OnWingsOpen;

  int Index() const { return index_; }
  // Past the last mark gives 0.
  void SetIndex(int v);
  bool IsLooping() const { return looping_; }
  bool IsOpened() const { return opened_; }
  int SolvedCount() const;

  void Start() override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for index, looping, opened, solved, shown (the mark showing).
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

  void MarkSolved(Interactable_DropObject* mark);
  void OpenDoor();

 private:
  void Cycle(int gen);
  void PlayInsideScene();
  void KillSequence();
  bool Alive(size_t i) const;
  int index_ = 0;
  int seqGen_ = 0;
  bool looping_ = false, opened_ = false, sceneDone_ = false;
  int shown_ = -1, solved_ = 0;
  std::map<const Interactable_DropObject*, bool> dictInterDropActive;
  std::vector<yl::Subscription> subs_;
};

class AI_shizhong_MirrorLink : public yl::Component, public IGameUpdateHandler {
 public:
  static constexpr float kMirrorRadius = 2.7f;

  // Scene settings, in this order.
  yl::Ref<yl::SpriteRenderer> mirrorLinkTrans;
  yl::Ref<yl::Transform> mirrorTrans;
  yl::Vec3 offset{0, 0, 0};
  yl::Ref<Interactable_Object> mirror_inter, inter;
  bool isInCirle = false;
  yl::MyBindableEvent<> InCirle, OutCirle;
  bool isUpdate = true;

  static bool InMirror(yl::Vec2 reflection, yl::Vec2 centre);

  void Start() override;
  void OnUpdate(float dt) override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for inCircle.
  void DeclareFields(yl::Fields& f) override;

 private:
  void Follow();
  int hideId_ = -1, showId_ = -1;
};

// Over a TapReaction on the same object (`doubleTapWindow` 0.5, the shake sound in its clips): every
// tap it counts shakes the plaque, and the first also lets what hangs behind it fall.
class AI_shizhong_Paibian : public yl::Component {
 public:
  static constexpr float kDoubleTap = 0.5f;
  static constexpr float kShakeAngle = 5, kShakeTime = 1.3f, kDownDelay = 1.45f;
  static constexpr int kShakeVibrato = 5;
  static constexpr float kShakeElasticity = 0.5f;

  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_Tu;
  std::shared_ptr<yl::AudioClip> clipDown;

  // A double tap: the shake, and the drop while something still hangs there.
  void DoubleTapped();
  int Shakes() const { return shakes_; }

  void Start() override;
  void OnDestroy() override { tapSub_ = {}; }
  // Scene fields; the driver also asks for shakes, dropped.
  void DeclareFields(yl::Fields& f) override;

 private:
  int shakes_ = 0;
  bool dropped_ = false;
  yl::Subscription tapSub_;
};
