#include "game/flow/SceneStandIn.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "game/core/ABManager.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/flow/Global_UIManager.h"
#include "game/save/GameDataManager.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(SceneStandIn);

void SceneStandIn::Awake() {
  if (yl::FindObjectOfType<GameManager>(true)) {
    EnsureHandbook();
    return;
  }
  LLog::Log("场景单独启动: 使用替身管理器", ColorType::Yellow);
  yl::GameObject* boot = yl::SceneLoader::InstantiateTemplate(bootTemplate);
  GameManager* gm = boot ? boot->GetComponent<GameManager>() : nullptr;
  if (!gm) {
    LLog::LogError("场景单独启动: 替身模板不可用: " + bootTemplate);
    return;
  }
  // The scene's own objects wake up right after this one and expect packages, the save, the
  // character library and audio ready, so those start here, in the boot's order; the boot then
  // loads the configuration and finishes the rest, leaving what is ready alone.
  auto ready = [](yl::Component* c) {
    if (auto* m = dynamic_cast<IManager*>(c); m && !m->IsInitDown) m->Init();
  };
  ready(gm->AbManager());
  if (GameDataManager* dm = gm->DataManager()) {
    ready(dm);
    if (dm->SetID(userID)) dm->LoadData();
  }
  ready(gm->WordManager<yl::Component>());
  ready(gm->AudioManager<yl::Component>());
  gm->Init();
  if (!Global_UIManager::Ins() && !yl::SceneLoader::InstantiateTemplate(uiTemplate))
    LLog::LogError("场景单独启动: 全局UI模板不可用: " + uiTemplate);
  EnsureHandbook();
  if (auto* root = UI_Manager::Current()) root->Init();
}

void SceneStandIn::EnsureHandbook() {
  UI_Manager* root = UI_Manager::Current();
  if (!root || root->ui_Handbook || handbookTemplate.empty()) return;
  yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(handbookTemplate, root->transform());
  auto* hb = go ? go->GetComponent<UI_PanelBase>() : nullptr;
  if (!hb) {
    LLog::LogError("场景单独启动: 图鉴模板不可用: " + handbookTemplate);
    return;
  }
  root->ui_Handbook = yl::Ref<UI_PanelBase>(hb);
  // A root that finished its start-up before the handbook came initialises it here.
  if (root->IsInitDown()) hb->Init();
}

void SceneStandIn::ReadSettings(yl::SettingsReader& r) {
  r.Read("bootTemplate", bootTemplate);
  r.Read("uiTemplate", uiTemplate);
  r.Read("handbookTemplate", handbookTemplate);
  r.Read("userID", userID);
}
