#pragma once
// The base of every chapter scene script: the opening (fade in from the cover colour with input
// off and the UI hidden, the walk to the start point, the chapter's own cutscene), handing control
// back, the exit to stage selection with or without recording progress, and a restart.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/driver/Driver.h"

class TriggerEvent;
class PlayerCtrl;
class SingleCharController;
class SceneUniversalMgr;
class JoyStickManager;
class CharsManager;

class SceneManagerBase : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* kStageSelectScene = "00_4StageSelect";
  // The furthest chapter finished.
  static constexpr int kFurthestChapterAchievement = 106;

  // Scene settings.
  int stageIndex = 0;
  yl::Color coverColor{0, 0, 0, 1};
  float openFadeDuartion = 2;
  bool moveToStartPos = false;
  bool isOnlyMoveX = true;
  yl::Ref<yl::Transform> startpos;
  bool moveToEndPos = false;
  yl::Ref<TriggerEvent> triggetToEndpos;
  yl::Ref<yl::Transform> endpos;

  // Running state.
  bool isFadeEnd = false;
  bool isMoveToStartPosEnd = true;
  bool isCutscenesEnd = true;
  yl::RoutineId startRoutine = 0;
  std::vector<std::string> cantTransObjWords;

  // The chapter script of the loaded scene, or null.
  static SceneManagerBase* Ins();

  // Hooks for chapters.
  virtual void OnInitLoadScene() = 0;
  virtual void OnStartSkipFrame() = 0;
  virtual void CustomCutscenes();
  virtual void OnEndCutscenes();
  virtual void LoadNextScene();
  virtual void QuitCurrentScene();
  virtual void RestartCurrentScene();
  virtual void ToEndPosAndLoadNextScene();

  void QuitScene(std::function<void()> startAction = nullptr, std::function<void()> endCallback = nullptr);
  // The same way out into another scene than stage selection (the last chapter into its ending),
  // without recording progress: everything of the visit is disposed of before `scene` loads.
  void QuitToScene(const std::string& scene, std::function<void()> startAction = nullptr);
  void SetOnCloneNewWordCantTranstion(const std::vector<std::string>& words);
  void SetDialogInCave(bool inCave);
  bool IsQuitting() const { return quitting_; }
  // From creation until control is handed back (the routine only starts on the first frame).
  bool IsOpening() const { return awoken_ && !openingOver_; }

  // The scene services and what they hold, or null.
  SceneUniversalMgr* Services() const;
  PlayerCtrl* Hero() const;

  void Awake() override { AwakeBase(); }
  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  // The creation step: become the instance and answer the UI's back button.
  void AwakeBase();
  bool BaseAwoken() const { return awoken_; }
  // Records the chapter as finished: playingStage and the furthest-chapter achievement.
  void RecordProgress();
  // What a chapter listens to for its visit; let go when the scene ends.
  std::vector<yl::Subscription> subs_;

 private:
  yl::Routine Opening();
  void OnGlyphCloned(SingleCharController* glyph);
  void Leave(const std::string& scene, std::function<void()> startAction, std::function<void()> endCallback);
  void FinishExit(const std::function<void()>& endCallback, const std::string& scene);
  // Hides the tip panel and forgets this visit's hints.
  void CloseTipPanel();
  // What every way out (and a restart) does: the in-scene UI and the tip and dialogue panels hidden,
  // the tips forgotten; then, once the screen is covered, the scene's data disposed of.
  void HidePanels();
  void DisposeSceneData();

  bool awoken_ = false;
  bool quitting_ = false;
  bool openingOver_ = false;
  // Listeners on the UI root, the end zone and the character panel, dropped with the chapter.
  yl::Subscription backSub_, endZoneSub_, cloneSub_;
  JoyStickManager* ServicesJoystick() const;
  CharsManager* ServicesPanel() const;
  mutable yl::Ref<SceneUniversalMgr> services_;
  mutable bool servicesAsked_ = false;
};

// Screen fades of the global UI, or a plain wait with the same callback when there is none
// (a scene started on its own).
namespace chapterfx {
void ScreenColorFade(yl::Component* owner, yl::Color from, yl::Color to, float duration, std::function<void()> done);
void SetGlobalInput(bool on);
}  // namespace chapterfx
