/*
 * Builds the chapter buttons, plays the return from a chapter and leaves for the one clicked.
 * Start shuts input off behind a fade, makes the buttons, locks them by the save and turns the
 * save's two numbers into a plan: the jump happens at once, the glide and the unlock a moment
 * later. A click on a chapter that exists sets leaving_, which holds off further clicks, steps and
 * the Esc question until a failed load clears it.
 */
#include "game/flow/StageSelectManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Timer.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/core/SDKManager.h"
#include "game/flow/Global_UIManager.h"
#include "game/flow/ScreenFadeUI.h"
#include "game/save/GameDataManager.h"
#include "game/ui/DialogWindow.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(StageSelectManager);

// With 5 buttons, Make(2, 2, 5) shows item 2, glides to item 3 and unlocks button 2, which is that
// third item. Replaying an earlier chapter, Make(2, 1, 5), glides from 1 to 2 and unlocks nothing.
// After the last one, Make(5, 5, 5), both positions stop at 5 and no button is left to open.
StageReturnPlan StageReturnPlan::Make(int unlockStage, int playingStage, int buttonCount) {
  StageReturnPlan p;
  if (buttonCount <= 0) return p;
  if (playingStage > 0) p.jumpTo = std::min(playingStage, buttonCount);
  p.scrollTo = std::clamp(playingStage + 1, 1, buttonCount);
  if (playingStage >= 0 && playingStage < buttonCount && playingStage >= unlockStage) p.unlock = playingStage;
  return p;
}

// Points into the manager's own data rather than at a copy, so a change made through it is there
// when Save runs. Null when there is no save manager.
GameData* StageSelectManager::LiveSave() {
  if (auto* dm = GameDataManager::Ins()) return &dm->GameData;
  return nullptr;
}

void StageSelectManager::Save() {
  if (auto* dm = GameDataManager::Ins()) dm->SaveData();
}

void StageSelectManager::Start() {
  bool desktop = uiutil::IsDesktop();
  if (auto* b = btnUserCenter.Get()) {
    b->gameObject()->SetActive(!desktop);
    buttonSubs_.push_back(b->onClick.Listen([] {
      if (auto* gm = GameManager::Ins(); gm && gm->SDKManager())
        if (auto* sdk = gm->SDKManager()->SDK()) sdk->OpenUserCenter();
    }));
  }
  if (auto* b = btnQuit.Get()) {
    b->gameObject()->SetActive(desktop);
    buttonSubs_.push_back(b->onClick.Listen([this] { AskQuit(); }));
  }
  // Esc with nothing open over the list asks to quit, as the quit button does.
  if (auto* ui = UI_Manager::Current())
    buttonSubs_.push_back(ui->OnBackKeyUnanswered.Listen([this] {
      if (!leaving_) AskQuit();
    }));
  if (auto* b = btnDictionary.Get()) {
    if (desktop)
      if (auto* g = b->targetGraphic.Get())
        if (auto* rt = g->rectTransform()) rt->SetAnchoredPosition(desktopDictionaryPos);
    buttonSubs_.push_back(b->onClick.Listen([this] { OpenHandbook(); }));
  }
  // A chapter whose scene cannot be read leaves the list on screen: it fades back in and answers.
  buttonSubs_.push_back(yl::World::Get().sceneLoadFailed.Listen([this](const std::string& scene) {
    // The event reports failed loads in general, so only the scene this list is leaving for
    // counts. What follows takes back each thing OnBtnStageClick did: the flag, the input lock,
    // the dark screen and the buttons' effect.
    if (!leaving_ || scene != leavingTo_) return;
    leaving_ = false;
    leavingTo_.clear();
    if (auto* g = Global_UIManager::Ins()) g->SetGlobalEventSystem(true);
    if (auto* fade = ScreenFadeUI::Ins()) fade->ScreenDoFade(1, 0, 0.5f, -1, {0, 0, 0, 1});
    for (auto& b : btnLevels)
      if (b) b->DoEffect(true, 0.5f);
    if (auto* dw = DialogWindow::Ins()) dw->ShowDialog1(unreadableChapterText, "确定");
  }));

  yl::Audio::Mixer().SetListenerVolume(1);
  if (auto* g = Global_UIManager::Ins()) g->SetGlobalEventSystem(false);
  auto inputOn = [] {
    if (auto* g = Global_UIManager::Ins()) g->SetGlobalEventSystem(true);
  };
  auto* fade = ScreenFadeUI::Ins();
  // Input returns when the fade completes. With no fade object, or one without an image, no
  // callback would come, so it is switched on right here; otherwise the list would stay deaf.
  if (!fade || !fade->ScreenDoFade(1, 0, 2, -1, {0, 0, 0, 1}, inputOn)) inputOn();

  // These defaults stand when there is no save: every button is locked, and the plan stays at item
  // 1 and unlocks nothing.
  int unlockStage = 0, playingStage = -1;
  if (GameData* d = LiveSave()) {
    unlockStage = d->unlockStage;
    playingStage = d->playingStage;
  } else {
    LLog::LogError("关卡选择: 没有存档管理器, 全部关卡按未解锁处理");
  }
  SetUpButtons();
  // With unlockStage 3, buttons 0 to 2 are open and the rest locked. This must precede the plan's
  // unlock, which acts only on a locked button.
  for (int i = 0; i < int(btnLevels.size()); ++i) btnLevels[size_t(i)]->SetLocked(i >= unlockStage);

  // Counts the buttons really made, which can be fewer than the pictures if the template failed.
  StageReturnPlan plan = StageReturnPlan::Make(unlockStage, playingStage, int(btnLevels.size()));
  if (auto* snap = scrollView.Get()) {
    snap->Init();
    if (plan.jumpTo > 0) snap->NavigationIndexImmediate(plan.jumpTo);
  }
  yl::Ref<StageSelectManager> self(this);
  // The short wait lets the list stand at the jump position before it glides on. The reference is
  // tested in case the component is gone by then.
  yl::AttachTimer(this, 0.08f, [self, plan] {
    if (self) self->ReturnFromChapter(plan);
  });
  if (effectKai)
    if (auto* am = AudioManager::Ins()) am->Play2DAudio(effectKai);
}

void StageSelectManager::SetUpButtons() {
  auto* snap = scrollView.Get();
  yl::Transform* content = nullptr;
  if (snap)
    if (auto* sr = snap->GetComponent<yl::ScrollRect>(); sr && sr->content) content = sr->content->transform();
  if (!content) {
    LLog::LogError("关卡选择: 没有设置滚动列表");
    return;
  }
  btnLevels.clear();
  for (int i = 0; i < int(stageSps.size()); ++i) {
    yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(stageTemplate, content);
    auto* item = go ? go->GetComponent<BtnStageItem>() : nullptr;
    if (!item) {
      LLog::LogError("关卡选择: 关卡按钮模板不可用: " + stageTemplate);
      // An instance without the button component would otherwise stay in the content as an extra
      // list item. The buttons made before it are kept.
      if (go) yl::DestroyImmediate(go);
      return;
    }
    go->SetName("Stage " + std::to_string(i + 1));
    item->Init();
    item->SetImgSprite(stageSps[size_t(i)]);
    item->SetLocked(false);
    item->DoEffect(true, 2);
    // The click passes the 0-based index, while the object's name counts from 1: "Stage 1" is
    // button 0.
    buttonSubs_.push_back(item->OnClick.Listen([this, i] { OnBtnStageClick(i); }));
    btnLevels.emplace_back(item);
  }
}

// The glide happens on every return; the unlock only when the plan names a button that is still
// locked, so the saved count cannot rise for one already open.
void StageSelectManager::ReturnFromChapter(const StageReturnPlan& plan) {
  if (auto* snap = scrollView.Get()) snap->NavigationIndex(plan.scrollTo);
  if (plan.unlock < 0 || plan.unlock >= int(btnLevels.size())) return;
  BtnStageItem* b = btnLevels[size_t(plan.unlock)].Get();
  if (!b || !b->isLocked) return;
  b->DoUnlock();
  lastUnlocked_ = plan.unlock;
  if (GameData* d = LiveSave()) {
    // Saved at once. After Make(2, 2, 5) the count becomes 3, so the next visit with the same
    // playingStage finds 2 below 3 and does not unlock again.
    d->unlockStage += 1;
    Save();
  }
}

void StageSelectManager::OnBtnStageClick(int index) {
  if (leaving_ || index < 0 || index >= int(btnLevels.size())) return;
  // The list of scene names may be shorter than the list of pictures. A button past its end gets
  // an empty name and shows the same message as a scene file that does not exist, before anything
  // has been locked or faded.
  std::string scene = index < int(sceneName.size()) ? sceneName[size_t(index)] : std::string();
  if (scene.empty() || !yl::Files::Exists(yl::World::Get().ScenePath(scene))) {
    LLog::LogError("关卡选择: 第" + std::to_string(index + 1) + "章的场景不存在: " + scene);
    if (auto* dw = DialogWindow::Ins()) dw->ShowDialog1(missingChapterText, "确定");
    return;
  }
  // Set before the fade begins, so a second click during its two seconds ends at the first test.
  // The name is kept for the load-failure handler to compare.
  leaving_ = true;
  leavingTo_ = scene;
  if (auto* g = Global_UIManager::Ins()) g->SetGlobalEventSystem(false);
  // Holds its own copy of the name, since it runs about two seconds after this method has
  // returned.
  auto load = [scene] {
    if (auto* gm = GameManager::Ins()) gm->LoadScene(scene);
    else GameUtility::LoadScene(scene);
  };
  auto* fade = ScreenFadeUI::Ins();
  // The load waits until the screen is covered. If no fade could start, a timer of the same two
  // seconds does it, which still leaves the buttons time for their effect.
  if (!fade || !fade->ScreenDoFade(0, 1, 2, -1, {0, 0, 0, 1}, load)) yl::AttachTimer(this, 2, load);
  for (auto& b : btnLevels)
    if (b) b->DoEffect(false, 2);
  if (effectHe)
    if (auto* am = AudioManager::Ins()) am->Play2DAudio(effectHe);
}

void StageSelectManager::Step(int by) {
  auto* snap = scrollView.Get();
  if (snap && !leaving_) snap->Step(by);
}

void StageSelectManager::Update() {
  if (!uiutil::IsDesktop() || leaving_) return;
  // An open dialog or handbook lies over the list, so the arrow keys must not move the cards
  // behind it.
  if (auto* dw = DialogWindow::Ins(); dw && dw->OpenCount() > 0) return;
  if (auto* root = UI_Manager::Current(); root && root->ui_Handbook && root->ui_Handbook->IsActive()) return;
  if (yl::Input::GetKeyDown(SDLK_LEFT)) Step(-1);
  else if (yl::Input::GetKeyDown(SDLK_RIGHT)) Step(+1);
}

void StageSelectManager::QuitLogin() {
  if (auto* dm = GameDataManager::Ins()) dm->CleanData();
  if (auto* gm = GameManager::Ins()) gm->LoadScene(LoginScene);
  else GameUtility::LoadScene(LoginScene);
}

void StageSelectManager::OpenHandbook() {
  if (auto* root = UI_Manager::Current(); root && root->ui_Handbook) {
    root->ui_Handbook->Show();
    return;
  }
  LLog::LogError("关卡选择: 界面根节点没有图鉴");
}

void StageSelectManager::AskQuit() {
  if (auto* dw = DialogWindow::Ins()) dw->AskQuit(quitQuestion, quitCancel, quitConfirm);
}

void StageSelectManager::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("btnDictionary", btnDictionary);
  r.ReadRef("btnUserCenter", btnUserCenter);
  r.ReadRef("btnQuit", btnQuit);
  r.ReadRef("scrollView", scrollView);
  r.Read("stageTemplate", stageTemplate);
  // The order of the pictures fixes the button indices, so it has to match sceneName. An absent or
  // non-array setting leaves the present pictures alone.
  if (r.Has("stageSps") && r.Raw("stageSps").is_array()) {
    stageSps.clear();
    for (auto& v : r.Raw("stageSps")) {
      // The sprite reader looks values up by key, so each bare array element is wrapped in a small
      // object under "v".
      nlohmann::json wrap = {{"v", v}};
      yl::SettingsReader w(wrap, r.Context());
      yl::Sprite s;
      yl::ReadSpriteSetting(w, "v", s);
      stageSps.push_back(s);
    }
  }
  r.Read("sceneName", sceneName);
  std::string clip;
  if (r.Read("effectKai", clip) && !clip.empty()) effectKai = yl::Audio::LoadClip(clip);
  if (r.Read("effectHe", clip) && !clip.empty()) effectHe = yl::Audio::LoadClip(clip);
  r.Read("desktopDictionaryPos", desktopDictionaryPos);
  r.Read("quitQuestion", quitQuestion);
  r.Read("quitCancel", quitCancel);
  r.Read("quitConfirm", quitConfirm);
  r.Read("missingChapterText", missingChapterText);
  r.Read("unreadableChapterText", unreadableChapterText);
}

// The chapter index is 0-based here too, and text that is not a number reads as 0, the first
// chapter.
bool StageSelectManager::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "QuitLogin") QuitLogin();
  else if (action == "OnBtnStageClick" && !args.empty()) OnBtnStageClick(std::atoi(args[0].c_str()));
  else if (action == "Step" && !args.empty()) Step(std::atoi(args[0].c_str()));
  else return false;
  return true;
}

bool StageSelectManager::DriverGet(const std::string& name, std::string& out) const {
  if (name == "buttons") out = std::to_string(btnLevels.size());
  else if (name == "leaving") out = leaving_ ? "true" : "false";
  else if (name == "leavingTo") out = leavingTo_;
  else if (name == "lastUnlocked") out = std::to_string(lastUnlocked_);
  else if (name == "unlockStage" || name == "playingStage") {
    // Without a save manager the query fails rather than reporting a made-up number.
    GameData* d = LiveSave();
    if (!d) return false;
    out = std::to_string(name == "unlockStage" ? d->unlockStage : d->playingStage);
  } else return false;
  return true;
}
