#pragma once
// The zither pavilion by the clear pool. The gate opens to a melody played on the zither: its notes
// are characters dropped on it in the order of the marks; a wrong note sounds a discord and starts
// the melody over. The clear pool ("瀓", which splits into 氵 and the note 徵) fills again after
// being taken while fewer than seven of its glyphs are held; the bucket pours water for the apricot
// tree. Tapping the score stand shows the pages of the old score found on the way. "瀓" and "杏"
// never turn back into world objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "game/flow/SceneManagerBase.h"

class AI_JIuyin_Qingpu;
class Interactable_DropObject;
class Interactable_Object;

class SceneManager_Jiuyin : public SceneManagerBase {
 public:
  static constexpr int kNotesTip = 117001, kAfterMelodyDialogue = 11702001, kMaxCheng = 7;
  static constexpr float kMarkTime = 0.3f, kMarkLit = 0.3f, kMarkOut = 0.2f;
  static constexpr float kOpenDelay = 0.8f, kDoorTime = 1, kDialogueDelay = 3;
  static constexpr float kBucketHide = 0.5f, kPourDelay = 0.3f, kPourTime = 2.15f, kRegrowDelay = 0.5f;
  static inline const std::string kCheng = "瀓", kApricot = "杏";

  // Scene settings, in this order.
  yl::Ref<Interactable_Object> inter_tong, inter_water, inter_Cheng;
  yl::Ref<Interactable_DropObject> inter_dropTong, inter_dropqin;
  yl::Ref<yl::GameObject> obstacleDoor;
  yl::Ref<yl::Transform> door;
  std::shared_ptr<yl::AudioClip> audioWater;
  yl::Ref<AI_JIuyin_Qingpu> uiQingpu;
  yl::Ref<yl::GameObject> qinpu;
  std::vector<yl::Ref<yl::Transform>> qinItems;
  std::vector<std::shared_ptr<yl::AudioClip>> qinAudios;
  std::shared_ptr<yl::AudioClip> qinAudioError, audio_qinHalf, audio_Full, doorAudio;
  // Run-time state.
  std::vector<std::string> listPu;
  int chengCount = 0;
  yl::TimerHandle timerHaoshuxi;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  // Every way out drops the pending dialogue: it must not start over the exit's fade.
  void LoadNextScene() override;
  void QuitCurrentScene() override;
  void RestartCurrentScene() override;

  void ResetPu();
  void OnQinDrop(const std::string& ch);
  void OnBucketDrop();
  void OnChengTaken();
  // Recounts the "瀓" glyphs the player holds.
  int CountCheng();
  int HeldCheng() const;
  bool MelodyDone() const { return melodyDone_; }
  int Discords() const { return discords_; }
  // "full" or "half" once the melody has been played back.
  const std::string& MelodyPlayed() const { return melodyPlayed_; }
  int Regrowths() const { return regrowths_; }
  int DialoguesStarted() const { return dialogues_; }
  bool DialoguePending() const { return timerHaoshuxi && !timerHaoshuxi->IsDone(); }

  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 private:
  void MelodyComplete();
  void CancelDialogue();
  static void Play(const std::shared_ptr<yl::AudioClip>& c);
  bool melodyDone_ = false;
  std::string melodyPlayed_;
  int discords_ = 0, dialogues_ = 0, regrowths_ = 0;
};
