#include "game/core/GameManager.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/BootTimes.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/web/Web.h"
#include "game/core/DeviceUtility.h"
#include "game/core/ExtensionTools.h"

YL_REGISTER_COMPONENT(GameManager);
YL_REGISTER_COMPONENT(GameInit);

namespace {
IManager* AsManager(yl::Component* c) { return dynamic_cast<IManager*>(c); }

// A manager reference in the scene file: the object (or {"ref": id}) holding a manager component.
yl::Component* ReadManager(yl::SettingsReader& r, const char* key) {
  if (!r.Has(key) || r.Raw(key).is_null()) return nullptr;
  yl::GameObject* go = r.ResolveObject(r.Raw(key));
  if (!go) {
    r.Error(key, "reference " + r.Raw(key).dump() + " does not resolve");
    return nullptr;
  }
  for (auto& c : go->components())
    if (AsManager(c.get())) return c.get();
  r.Error(key, "\"" + go->name() + "\" holds no manager");
  return nullptr;
}

bool IsPhone() { return DeviceUtility::IsMobile || yl::Engine::Get().Options().platform == "phone"; }
}  // namespace

void GameManager::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.Read("appConfigKey", appConfigKey);
  r.Read("appConfigIV", appConfigIV);
  r.Read("consoleTemplate", consoleTemplate);
  abManager_ = dynamic_cast<::ABManager*>(ReadManager(r, "AbManager"));
  sdkManager_ = dynamic_cast<::SDKManager*>(ReadManager(r, "SDKManager"));
  dataManager_ = ReadManager(r, "DataManager");
  audioManager_ = ReadManager(r, "AudioManager");
  wordManager_ = ReadManager(r, "WordManager");
}

void GameManager::Awake() {
  // The root lives for the whole run whatever the scene says.
  SetDontDestoryOnload();
}

std::string GameManager::ConfigPath() { return DeviceUtility::StreamingAssetsPath() + "/AppConfig.json"; }

yl::Routine GameManager::LoadConfig(std::string key, std::string iv) {
  // Through the engine's web requests: on a phone the shipped folder lies inside the package.
  std::string path = ExtensionTools::VerifyWWWLocalUri(ConfigPath());
  auto req = yl::Web::Get(path);
  while (!req->IsDone()) {
    // Tools and tests may run the loop without the web system; move the request on here then.
    if (!yl::Engine::Get().GetSystem<yl::WebSystem>()) yl::Web::Client().Pump();
    if (req->IsDone()) break;
    co_await yl::NextFrame{};
  }
  if (!req->Succeeded()) {
    LLog::LogError(fmt::format("下载配置错误,code:{0} error:{1}", req->ResponseCode(), req->Error()));
    co_return;
  }
  appConfig_.emplace();
  std::string plain;
  if (auto c = ::AppConfig::FromFileBytes(req->Text(), key, iv, &plain)) {
    *appConfig_ = std::move(*c);
    // The package key is a secret: the line shows only that one is set.
    if (const std::string& k = appConfig_->ABEncryptKey; !k.empty()) {
      const std::string quoted = nlohmann::json(k).dump();
      for (size_t at = plain.find(quoted); at != std::string::npos; at = plain.find(quoted, at + 5))
        plain.replace(at, quoted.size(), "\"***\"");
    }
    LLog::Log("[" + path + "] 加载配置:" + plain);
  }
  // A file that cannot be decrypted or parsed leaves the defaults (its line is logged).
}

void GameManager::Init() {
  if (bootStarted_) {
    LLog::LogWarning("GameManager: 启动流程已经开始, 忽略重复的 Init");
    return;
  }
  bootStarted_ = true;
  yl::StartRoutine(this, Boot());
}

void GameManager::ApplySettings(const ::AppConfig& c) {
  if (c.ConsoleEnable) {
    if (consoleTemplate.empty()) LLog::LogWarning("GameManager: ConsoleEnable 但没有设置调试控制台模板");
    else if (auto* go = yl::SceneLoader::InstantiateTemplate(consoleTemplate)) yl::DontDestroyOnLoad(go);
  }
  yl::Time::targetFrameRate = c.Fps > 0 ? c.Fps : 30;
  LLog::SetEngineLogEnable(c.LogEnable);
  if (!IsPhone() && c.LogTrace) LLog::StartDebugTrace(false);
  multiTouchEnabled = c.MutilTouch;
  yl::Input::SetMultiTouchEnabled(c.MutilTouch);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, c.NeverSleep ? "0" : "1");
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (c.NeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
}

yl::Routine GameManager::Boot() {
  co_await LoadConfig(appConfigKey, appConfigIV);
  yl::BootTimes::Mark("configuration read");
  if (!appConfig_) {
    LLog::LogWarning("GameManager: 没有可用的配置, 使用默认配置");
    appConfig_.emplace();
  }
  ApplySettings(*appConfig_);
  yl::BootTimes::Mark("configuration applied");
  co_await InitManagers();
}

yl::Routine GameManager::InitManagers() {
  // A manager a stand-in already made ready is left as it is.
  auto init = [](yl::Component* c) {
    if (auto* m = AsManager(c); m && !m->IsInitDown) {
      m->Init();
      yl::BootTimes::Mark(c->TypeName());
    }
  };
  init(abManager_.Get());
  init(sdkManager_.Get());
  init(dataManager_.Get());
  init(wordManager_.Get());
  while (auto* m = AsManager(dataManager_.Get())) {
    if (m->IsInitDown) break;
    co_await yl::NextFrame{};
  }
  init(audioManager_.Get());
  while (auto* m = AsManager(wordManager_.Get())) {
    if (m->IsInitDown) break;
    co_await yl::NextFrame{};
  }
  IsInitDown = true;
  OnGameInit.Invoke();
}

void GameManager::PauseGame() { OnGamePause.Invoke(); }

void GameManager::QuitGame() { yl::Engine::Get().Quit(); }

void GameManager::LoadScene(const std::string& sceneName) {
  // No scene inherits the clock of the one before (a chapter's time lapse left by any way).
  yl::Time::timeScale = 1;
  GameUtility::LoadScene(sceneName);
}

void GameManager::OnApplicationPause(bool paused) {
  OnGameRealPause.Invoke(paused);
  IsPause = paused;
  if (paused) PauseGame();
}

void GameManager::OnApplicationQuit() {
  OnGameQuit.Invoke();
  MonoSingleton::OnApplicationQuit();
}

void GameManager::ResetForNewRun() {
  ResetSingleton();
  appConfig_.reset();
  IsPause = false;
}

void GameInit::ReadSettings(yl::SettingsReader& r) { r.Read("nextScene", nextScene); }

void GameInit::Awake() {
  initSub_ = GameManager::OnGameInit.Listen(
      [this] {
        LLog::Log("游戏初始化完毕,进入开始场景");
        yl::BootTimes::Finish("游戏初始化完毕");
        if (nextScene.empty()) LLog::LogError("GameInit: 没有设置 nextScene");
        else yl::World::Get().LoadScene(nextScene);
      });
  if (auto* gm = GameManager::Ins()) gm->Init();
}

void GameInit::OnDestroy() { initSub_.Reset(); }

