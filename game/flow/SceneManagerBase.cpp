/*
 * Runs a chapter scene from its opening to its exit. AwakeBase registers the instance and the back
 * button, and must come before Start, which launches Opening; that routine waits for the fade, the
 * walk to the start point and the cutscenes before input returns. Exits go through Leave, or
 * RestartCurrentScene for a retry: both stop the opening, cover the screen, dispose of the scene's
 * data and then load. quitting_ is shared by them, so the first exit wins. Scene services and UI
 * parts are looked up when needed and may be null.
 */
#include "game/flow/SceneManagerBase.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chars/CharsManager.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/dialogue/UI_PlotReview.h"
#include "game/dialogue/UI_Tip.h"
#include "game/flow/Global_UIManager.h"
#include "game/flow/ScreenFadeUI.h"
#include "game/handbook/AchievementRules.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UI_Manager.h"
#include "game/world/JoyStickManager.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/SceneUniversalMgr.h"
#include "game/world/TriggerEvent.h"

namespace {
yl::Ref<SceneManagerBase>& Instance() {
  static yl::Ref<SceneManagerBase> r;
  return r;
}

void LoadSceneByName(const std::string& name) {
  if (auto* gm = GameManager::Ins()) gm->LoadScene(name);
}

}  // namespace

namespace chapterfx {
void ScreenColorFade(yl::Component* owner, yl::Color from, yl::Color to, float duration, std::function<void()> done) {
  auto* fade = ScreenFadeUI::Ins();
  if (fade && fade->fadeUI)
    if (fade->ScreenColorDoFade(from, to, duration, 0, std::move(done))) return;
  // No overlay to fade: keep the timing so the sequence reads the same.
  if (done) yl::AttachTimer(owner, duration, std::move(done));
}

void SetGlobalInput(bool on) {
  if (auto* g = Global_UIManager::Ins()) g->SetGlobalEventSystem(on);
}
}  // namespace chapterfx

SceneManagerBase* SceneManagerBase::Ins() { return Instance().Get(); }

// Asked for once: a chapter scene without services is a content fault that Ins() reports, and
// once they are gone with the scene (the chapter's own teardown) the answer is quietly null.
SceneUniversalMgr* SceneManagerBase::Services() const {
  if (!servicesAsked_) {
    servicesAsked_ = true;
    services_ = yl::Ref<SceneUniversalMgr>(SceneUniversalMgr::Ins());
  }
  return services_.Get();
}

PlayerCtrl* SceneManagerBase::Hero() const {
  auto* s = Services();
  return s ? s->playerCtrl.Get() : nullptr;
}

JoyStickManager* SceneManagerBase::ServicesJoystick() const {
  auto* s = Services();
  return s ? s->joyStickMgr.Get() : nullptr;
}

CharsManager* SceneManagerBase::ServicesPanel() const {
  auto* s = Services();
  return s ? s->charManager.Get() : nullptr;
}

void SceneManagerBase::AwakeBase() {
  if (awoken_) return;
  awoken_ = true;
  Instance() = yl::Ref<SceneManagerBase>(this);
  if (auto* ui = UI_Manager::Current()) {
    // The back click is answered here with an empty destination set, so leaving takes
    // QuitCurrentScene's fade and clean-up.
    ui->SetBackDestination({}, {});
    yl::Ref<SceneManagerBase> self(this);
    backSub_ = ui->OnBackClickEvent.Listen([self] {
      if (self) self->QuitCurrentScene();
    });
  }
}

void SceneManagerBase::Start() {
  if (!awoken_) return;
  startRoutine = yl::StartRoutine(this, Opening());
}

yl::Routine SceneManagerBase::Opening() {
  isFadeEnd = false;
  chapterfx::SetGlobalInput(false);
  if (auto* ui = UI_Manager::Current()) ui->Hide();
  if (auto* a = AudioManager::Ins()) a->DoFadeAudioListenerVomule(0, 1, openFadeDuartion);
  yl::Ref<SceneManagerBase> self(this);
  // The fade runs alongside the steps below; its callback just raises a flag that the wait at the
  // end looks at.
  chapterfx::ScreenColorFade(this, coverColor, {0, 0, 0, 0}, openFadeDuartion, [self] {
    if (self) self->isFadeEnd = true;
  });
  OnInitLoadScene();
  co_await yl::NextFrame{};

  OnStartSkipFrame();
  if (moveToStartPos) {
    PlayerCtrl* hero = Hero();
    if (hero && startpos) {
      // Lowered just when a walk really begins; the hero's arrival raises it again.
      isMoveToStartPosEnd = false;
      yl::Vec3 p = startpos->position();
      hero->ForceMoveToPos({p.x, p.y}, isOnlyMoveX, [self] {
        if (self) self->isMoveToStartPosEnd = true;
      });
    } else {
      LLog::LogWarning("SceneManagerBase: 没有主角或起点，跳过走到起点");
    }
  }
  if (moveToEndPos) {
    if (auto* zone = triggetToEndpos.Get()) {
      endZoneSub_ = zone->OnPlayerEnterEvent.Listen([self](yl::Collider2D*) {
        if (self) self->ToEndPosAndLoadNextScene();
      });
    } else {
      LLog::LogWarning("SceneManagerBase: 没有终点区域");
    }
  }
  CustomCutscenes();
  co_await yl::Until([this] { return isFadeEnd && isMoveToStartPosEnd && isCutscenesEnd; });
  // Cleared before OnEndCutscenes, so an exit started from there does not try to stop the routine
  // it is running in.
  startRoutine = 0;
  openingOver_ = true;
  OnEndCutscenes();
}

// The base has no cutscene and finishes at once. A chapter with its own must raise isCutscenesEnd
// when it is done, or Opening waits for ever.
void SceneManagerBase::CustomCutscenes() { isCutscenesEnd = true; }

void SceneManagerBase::OnEndCutscenes() {
  chapterfx::SetGlobalInput(true);
  if (auto* ui = UI_Manager::Current()) ui->Show();
}

// startAction runs at once, before the fade; endCallback runs behind the full cover, after the
// scene's data is disposed of and before the load.
void SceneManagerBase::QuitScene(std::function<void()> startAction, std::function<void()> endCallback) {
  Leave(kStageSelectScene, std::move(startAction), std::move(endCallback));
}

void SceneManagerBase::QuitToScene(const std::string& scene, std::function<void()> startAction) {
  Leave(scene, std::move(startAction), nullptr);
}

void SceneManagerBase::Leave(const std::string& scene, std::function<void()> startAction,
                             std::function<void()> endCallback) {
  // One way out per visit: a second exit (the end zone again, the back button during the fade)
  // would record twice and load stage selection twice.
  if (quitting_) return;
  quitting_ = true;
  // A chapter that sped the world up (a time lapse) leaves at the normal pace.
  yl::Time::timeScale = 1;
  // A still-running opening would reach OnEndCutscenes and turn input and the UI back on in the
  // middle of the fade.
  if (startRoutine) yl::StopRoutine(startRoutine);
  startRoutine = 0;
  openingOver_ = true;
  chapterfx::SetGlobalInput(false);
  if (auto* j = ServicesJoystick()) j->DisableInput();
  // The sound fade takes 1.4 s, so it is out just before the 1.5 s cover closes.
  if (auto* a = AudioManager::Ins()) a->DoFadeAudioListenerVomule(1, 0, 1.4f);
  HidePanels();
  if (startAction) startAction();
  yl::Ref<SceneManagerBase> self(this);
  // This object finishes the exit, so the callback does nothing if it has been destroyed in the
  // meantime.
  chapterfx::ScreenColorFade(this, {0, 0, 0, 0}, coverColor, 1.5f, [self, endCallback, scene] {
    if (self) self->FinishExit(endCallback, scene);
  });
}

void SceneManagerBase::CloseTipPanel() {
  auto* ui = UI_Manager::Current();
  if (auto* tip = ui ? ui->Tip<UI_Tip>() : nullptr) {
    tip->Hide();
    tip->Dispose();
  }
}

void SceneManagerBase::DisposeSceneData() {
  if (auto* ui = UI_Manager::Current()) {
    if (auto* d = ui->ui_Dialogue.Get()) {
      // HidePanels hid the dialogue when the exit began; this catches one opened again during the
      // fade.
      if (d->IsActive()) d->Hide();
      if (auto* dlg = dynamic_cast<UI_Dialogue*>(d)) dlg->Dispose();
    }
    if (auto* r = ui->PlotReview<UI_PlotReview>()) r->Dispose();
  }
  if (auto* gm = GameManager::Ins())
    if (auto* w = gm->WordManager()) w->Dispose();
  if (auto* a = AudioManager::Ins()) a->Dispose();
  // Stops tweens everywhere, not just this scene's, so it belongs behind the finished cover.
  yl::Tweens::KillAll();
  if (auto* c = ServicesPanel()) c->Dispose();
}

void SceneManagerBase::HidePanels() {
  if (auto* ui = UI_Manager::Current()) {
    ui->Hide();
    CloseTipPanel();
    if (auto* d = ui->ui_Dialogue.Get()) d->Hide();
  }
}

void SceneManagerBase::FinishExit(const std::function<void()>& endCallback, const std::string& scene) {
  DisposeSceneData();
  if (endCallback) endCallback();
  LoadSceneByName(scene);
}

// One write (and so one upload) per finish: the achievement's report saves when it moves the
// record; otherwise the chapter's own record is saved here.
void SceneManagerBase::RecordProgress() {
  GameDataManager* dm = GameDataManager::Ins();
  if (!dm) {
    LLog::LogError("SceneManagerBase: 没有存档管理器，进度没有记录");
    return;
  }
  // Set before the report, so whichever save happens below carries it.
  dm->GameData.playingStage = stageIndex;
  // With a record of 3, finishing chapter 4 reports 4, and a successful report has saved already.
  // With a record of 5, chapter 4 is not reported: the record stays at 5 and the plain save below
  // runs.
  const AchievementData* furthest = AchievementRules::Find(dm->GameData, kFurthestChapterAchievement);
  if ((!furthest || furthest->progress < stageIndex) && Achievements::Report(kFurthestChapterAchievement, stageIndex))
    return;
  dm->SaveData();
}

// Goes to stage selection, not straight to another chapter. Progress is recorded as the start
// action, so that happens before the fade, and a call that comes during an exit records nothing.
void SceneManagerBase::LoadNextScene() {
  yl::Ref<SceneManagerBase> self(this);
  QuitScene([self] {
    if (self) self->RecordProgress();
  });
}

void SceneManagerBase::ToEndPosAndLoadNextScene() {
  // Checked here as well as in Leave, because the hero must not be sent walking again during an
  // exit.
  if (quitting_) return;
  if (PlayerCtrl* hero = Hero(); hero && endpos) {
    yl::Vec3 p = endpos->position();
    // The walk is not waited for: it plays while the screen fades.
    hero->ForceMoveToPos({p.x, p.y}, true);
  }
  LoadNextScene();
}

void SceneManagerBase::QuitCurrentScene() {
  backSub_.Reset();
  QuitScene();
}

void SceneManagerBase::RestartCurrentScene() {
  // Shares its guard with Leave, so a restart and an exit cannot run together. Unlike there, the
  // cover is black and the listener volume is not faded.
  if (quitting_) return;
  quitting_ = true;
  yl::Time::timeScale = 1;
  if (startRoutine) yl::StopRoutine(startRoutine);
  startRoutine = 0;
  openingOver_ = true;
  chapterfx::SetGlobalInput(false);
  // The attempt that failed leaves nothing behind: its tips, talkers, strip and sounds go as on
  // any way out, so the reloaded chapter starts as it did the first time.
  HidePanels();
  std::string scene = GameUtility::GetCurrentSceneName();
  yl::Ref<SceneManagerBase> self(this);
  // The scene name is held by value, so when this runs the load goes ahead even if this object is
  // gone; just the disposal is skipped then.
  auto reload = [self, scene] {
    if (self) self->DisposeSceneData();
    LoadSceneByName(scene);
  };
  auto* fade = ScreenFadeUI::Ins();
  if (!fade || !fade->fadeUI || !fade->ScreenDoFade(0, 1, 1.5f, 0, {0, 0, 0, 1}, reload))
    yl::AttachTimer(this, 1.5f, reload);
}

void SceneManagerBase::SetOnCloneNewWordCantTranstion(const std::vector<std::string>& words) {
  // The list is replaced on each call while the subscription is made once; OnGlyphCloned reads the
  // current list, so glyphs cloned earlier keep their setting.
  cantTransObjWords = words;
  if (cloneSub_) return;
  CharsManager* panel = ServicesPanel();
  if (!panel) {
    LLog::LogWarning("SceneManagerBase: 场景里没有字库面板");
    return;
  }
  yl::Ref<SceneManagerBase> self(this);
  cloneSub_ = panel->OnCloneNewCharEvent.Listen([self](SingleCharController* glyph) {
    if (self) self->OnGlyphCloned(glyph);
  });
}

void SceneManagerBase::OnGlyphCloned(SingleCharController* glyph) {
  if (!glyph) return;
  std::string name = glyph->Name();
  if (std::find(cantTransObjWords.begin(), cantTransObjWords.end(), name) != cantTransObjWords.end())
    glyph->SetCanTransInterObj(false);
}

void SceneManagerBase::SetDialogInCave(bool inCave) {
  if (auto* ui = UI_Manager::Current())
    if (auto* d = ui->Dialogue<UI_Dialogue>()) d->SetDialogInCave(inCave);
}

void SceneManagerBase::OnDestroy() {
  subs_.clear();
  backSub_.Reset();
  endZoneSub_.Reset();
  cloneSub_.Reset();
  // The next scene's manager may already have registered itself, and that entry has to stay.
  if (Instance().Get() == this) Instance().Reset();
}

// The keys repeat the members' spelling, odd ones included, so correcting one here means changing
// the scene settings with it.
void SceneManagerBase::ReadSettings(yl::SettingsReader& r) {
  r.Read("stageIndex", stageIndex);
  r.Read("coverColor", coverColor);
  r.Read("openFadeDuartion", openFadeDuartion);
  r.Read("moveToStartPos", moveToStartPos);
  r.Read("isOnlyMoveX", isOnlyMoveX);
  r.ReadRef("startpos", startpos);
  r.Read("moveToEndPos", moveToEndPos);
  r.ReadRef("triggetToEndpos", triggetToEndpos);
  r.ReadRef("endpos", endpos);
}

// A false return means the name is not known here. SetDialogInCave counts as true unless its first
// argument is "false".
bool SceneManagerBase::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "LoadNextScene") LoadNextScene();
  else if (action == "QuitCurrentScene") QuitCurrentScene();
  else if (action == "RestartCurrentScene") RestartCurrentScene();
  else if (action == "ToEndPosAndLoadNextScene") ToEndPosAndLoadNextScene();
  else if (action == "SetDialogInCave") SetDialogInCave(args.empty() || args[0] != "false");
  else return false;
  return true;
}

bool SceneManagerBase::DriverGet(const std::string& name, std::string& out) const {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (name == "isFadeEnd") out = b(isFadeEnd);
  else if (name == "isMoveToStartPosEnd") out = b(isMoveToStartPosEnd);
  else if (name == "isCutscenesEnd") out = b(isCutscenesEnd);
  else if (name == "opening") out = b(IsOpening());
  else if (name == "quitting") out = b(quitting_);
  else if (name == "stageIndex") out = std::to_string(stageIndex);
  else return false;
  return true;
}
