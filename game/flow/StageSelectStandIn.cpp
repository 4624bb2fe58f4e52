/*
 * Awake tells a lone start from a real boot by looking for a GameManager. On a lone start it
 * instantiates the boot template, then initialises ABManager, loads the player data and starts the
 * audio before any UI is built. EnsureHandbook serves both paths, and the UI root is initialised
 * last.
 */
#include "game/flow/StageSelectStandIn.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "game/audio/AudioManager.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/flow/Global_UIManager.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(StageSelectStandIn);

void StageSelectStandIn::Awake() {
  if (yl::FindObjectOfType<GameManager>(true)) {
    EnsureHandbook();
    return;
  }
  LLog::Log("关卡选择单独启动: 使用替身管理器", ColorType::Yellow);
  if (!yl::SceneLoader::InstantiateTemplate(bootTemplate)) {
    LLog::LogError("关卡选择: 替身模板不可用: " + bootTemplate);
    return;
  }
  // Each manager's IsInitDown is checked first, so one that is already initialised is not
  // initialised twice.
  if (auto* ab = yl::FindObjectOfType<ABManager>(true); ab && !ab->IsInitDown) ab->Init();
  if (auto* dm = yl::FindObjectOfType<GameDataManager>(true)) {
    if (!dm->IsInitDown) dm->Init();
    // Data is loaded only when SetID accepts the user ID.
    if (dm->SetID(userID)) dm->LoadData();
  }
  if (auto* am = yl::FindObjectOfType<AudioManager>(true); am && !am->IsInitDown) am->Init();
  if (!Global_UIManager::Ins()) yl::SceneLoader::InstantiateTemplate(uiTemplate);
  // The handbook must be attached before root->Init below, so that the root already holds it
  // during its own start-up.
  EnsureHandbook();
  if (auto* root = UI_Manager::Current()) root->Init();
}

void StageSelectStandIn::EnsureHandbook() {
  UI_Manager* root = UI_Manager::Current();
  if (!root || root->ui_Handbook) return;
  yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(handbookTemplate, root->transform());
  auto* hb = go ? go->GetComponent<UI_PanelBase>() : nullptr;
  if (!hb) {
    LLog::LogError("关卡选择: 图鉴模板不可用: " + handbookTemplate);
    return;
  }
  root->ui_Handbook = yl::Ref<UI_PanelBase>(hb);
  // A root that finished its start-up before the handbook came initialises it here.
  if (root->IsInitDown()) hb->Init();
}

void StageSelectStandIn::ReadSettings(yl::SettingsReader& r) {
  r.Read("bootTemplate", bootTemplate);
  r.Read("uiTemplate", uiTemplate);
  r.Read("handbookTemplate", handbookTemplate);
  r.Read("userID", userID);
}
