#pragma once
// The clock chapter: four season marks seal the round door and show one after another; the right
// season dropped on each while it shows opens the door. Past the door the chessboard waits: stepping
// onto it locks every object but "始", darkens the hall and calls up the mirror image; taking "始"
// opens a view of the backyard and the last talk, after which the chapter ends. On the way a ladder
// falls apart into two sticks, a lamp's reflection can only be taken inside the mirror's circle and
// a plaque drops what hangs behind it when tapped twice quickly.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MiscTriggerOrCollision;
class PlayerCtrl;
namespace yl {
class AudioSource;
}

class SceneManager_shizhong : public SceneManagerBase {
 public:
  static constexpr const char* kStart = "始";
  static inline const std::vector<std::string> kKeptInStrip{"春", "夏", "秋", "冬", "明", "峰", "绣", "烟"};
  static constexpr int kBookHelpTip = 119005;
  static constexpr int kEndDialogue = 11903001, kEndLine = 11903001, kFaceLeftLine = 11902002;
  static constexpr float kEndDelay = 1.5f;
  static constexpr float kMaskOut = 4, kMirrorOut = 3, kYardIn = 2.2f;
  static constexpr float kLadderFade = 0.5f, kPiecesIn = 0.4f;
  static constexpr float kLockFade = 3, kClockMove = 0.3f;
  static constexpr float kShiDistort = 0.079f;
  static constexpr float kBgmFade = 0.8f;
  // Where the clock steps aside to, in its parent's frame (the hall's corner).
  static inline const yl::Vec3 kClockAside{8.01f, -0.75f, 0};

  // Scene settings, in this order.
  yl::Ref<Interactable_DropObject> inter_dropTizi;
  yl::Ref<Interactable_Object> inter_Shi;
  yl::Ref<Interactable_Object> inter_zhong;
  yl::Ref<Interactable_Object> intet_bang1, intet_bang2;
  yl::Ref<yl::SpriteRenderer> chaitizi;
  yl::Ref<yl::SpriteRenderer> blackMask;
  yl::Ref<yl::SpriteRenderer> jingzi;
  yl::Ref<yl::GameObject> houyuan;
  yl::Ref<PlayerCtrl> player;
  yl::Ref<yl::AudioSource> bgmAudioSource;
  std::shared_ptr<yl::AudioClip> bgm2;
  yl::Ref<MiscTriggerOrCollision> triggerQipan;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  // Fades the music out, switches to `clip`, fades it in and calls `done`.
  yl::AudioSource* ChangeBGM(const std::shared_ptr<yl::AudioClip>& clip, std::function<void()> done = nullptr);

  void LadderDropped();
  void EnterChessboard();
  void StartTaken();

  // Scene fields; the driver also asks for "ladderDown", "locked", "yard", "ending".
  void DeclareFields(yl::Fields& f) override;

 private:
  bool ladderDown_ = false, locked_ = false, yard_ = false, ending_ = false;
};
