/*
 * Keeps one overlay UI alive across scene loads and gives the rest of the game a way to reach it.
 * Awake registers it, the scene-loaded subscription follows OnEnable and OnDisable, and
 * OnSceneLoaded notes which main camera the overlay goes with.
 */
#include "game/flow/Global_UIManager.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace {
yl::Ref<Global_UIManager>& Instance() {
  static yl::Ref<Global_UIManager> r;
  return r;
}
}  // namespace

Global_UIManager* Global_UIManager::Ins() { return Instance().Get(); }

void Global_UIManager::Awake() {
  // The root is kept, not just this object, so the whole UI tree around it survives a scene load.
  yl::DontDestroyOnLoad(transform()->root()->gameObject());
  Instance() = yl::Ref<Global_UIManager>(this);
}

void Global_UIManager::OnEnable() {
  if (!sceneListener_)
    sceneListener_ = yl::World::Get().sceneLoaded.Listen([this](const std::string& n) { OnSceneLoaded(n); });
}

void Global_UIManager::OnDisable() {
  sceneListener_.Reset();
}

void Global_UIManager::OnDestroy() {
  OnDisable();
  // A newer instance may have registered itself since, and the old one going away must not clear
  // it.
  if (Instance().Get() == this) Instance().Reset();
}

void Global_UIManager::OnSceneLoaded(const std::string& sceneName) {
  yl::GameObject* cam = nullptr;
  for (yl::GameObject* go : yl::World::Get().AllObjects())
    if (go->CompareTag("MainCamera") && go->activeInHierarchy()) {
      cam = go;
      break;
    }
  // The first active object tagged MainCamera decides; if it has no Camera, the search does not go
  // on and stackedOn_ keeps its value.
  if (sceneName == "00_2GameLogin" || !cam || !cam->GetComponent<yl::Camera>()) return;
  // Canvases are drawn over every camera; the overlay camera only follows the scene's one.
  stackedOn_ = cam->name();
}

void Global_UIManager::SetGlobalEventSystem(bool isEnable) {
  if (auto* es = eventSystem.Get()) es->SetEnabled(isEnable);
}

bool Global_UIManager::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "SetGlobalEventSystem") {
    // No argument means on; of the values given, just "false" turns it off.
    SetGlobalEventSystem(args.empty() || args[0] != "false");
    return true;
  }
  return false;
}

bool Global_UIManager::DriverGet(const std::string& name, std::string& out) const {
  if (name == "eventSystem") out = eventSystem && eventSystem->enabled() ? "true" : "false";
  else if (name == "stackedOn") out = stackedOn_;
  else return false;
  return true;
}

void Global_UIManager::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("UIManager", UIManager);
  r.ReadRef("globalCamera", globalCamera);
  r.ReadRef("globalCanvas", globalCanvas);
  r.ReadRef("eventSystem", eventSystem);
}

YL_REGISTER_COMPONENT(Global_UIManager);
