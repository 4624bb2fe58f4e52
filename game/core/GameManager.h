#pragma once
// The application root: reads the configuration, applies it, initialises the managers in order and
// raises OnGameInit. Lives for the whole run.
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "game/core/ABManager.h"
#include "game/core/AppConfig.h"
#include "game/core/IManager.h"
#include "game/core/MonoSingleton.h"
#include "game/core/SDKManager.h"

namespace yl {
class Renderer;
}

class GameDataManager;
class AudioManager;
class WordLibraryManager;

class GameManager : public MonoSingleton<GameManager>, public IManager {
 public:
  // Static events: boot finished, went to the background, quitting.
  static inline yl::Event<> OnGameInit;
  static inline yl::Event<> OnGamePause;
  static inline yl::Event<> OnGameQuit;
  // true when the application goes to the background, false when it returns.
  yl::Event<bool> OnGameRealPause;
  static inline bool IsPause = false;
  // From the configuration; the input layer reads it to accept more than one touch.
  static inline bool multiTouchEnabled = true;

  // The configuration once loaded; null before.
  static ::AppConfig* AppConfig() { return appConfig_ ? &*appConfig_ : nullptr; }

  // Scene settings: the configuration key and IV, the managers, the debug console template.
  std::string appConfigKey = "kfeq7tuzr9mvbhxo";
  std::string appConfigIV = "pzn5yrkacumt8lvw";
  std::string consoleTemplate;

  ::ABManager* AbManager() const { return abManager_.Get(); }
  ::SDKManager* SDKManager() const { return sdkManager_.Get(); }
  // Typed accessors for managers of other modules; T is complete where they are called.
  template <class T = ::GameDataManager> T* DataManager() const { return dynamic_cast<T*>(dataManager_.Get()); }
  template <class T = ::AudioManager> T* AudioManager() const { return dynamic_cast<T*>(audioManager_.Get()); }
  template <class T = ::WordLibraryManager> T* WordManager() const { return dynamic_cast<T*>(wordManager_.Get()); }

  // Runs the boot. Called once by GameInit; later calls are ignored.
  void Init() override;
  // Reads and decrypts AppConfig.json into AppConfig(); completes whether it worked or not.
  static yl::Routine LoadConfig(std::string key, std::string iv);
  static std::string ConfigPath();
  void PauseGame();
  void QuitGame();
  void LoadScene(const std::string& sceneName);

  void Awake() override;
  void ReadSettings(yl::SettingsReader& r) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // A fresh run in the same process (tests).
  static void ResetForNewRun();

 private:
  yl::Routine Boot();
  yl::Routine InitManagers();
  void ApplySettings(const ::AppConfig& c);

  static inline std::optional<::AppConfig> appConfig_;
  bool bootStarted_ = false;
  yl::Ref<::ABManager> abManager_;
  yl::Ref<::SDKManager> sdkManager_;
  yl::Ref<yl::Component> dataManager_, audioManager_, wordManager_;
};

class GameInit : public yl::Component {
 public:
  std::string nextScene;
  void Awake() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
 private:
  yl::Subscription initSub_;
};

struct GameUtility {
  static std::string GetCurrentSceneName();
  // Replaces every loaded scene (persistent objects stay) at the end of the frame.
  static void LoadScene(const std::string& sceneName);

  // Fades a skeleton mesh through its per-renderer "_Color" (premultiplied: value x rgb, value),
  // starting from the shared material's colour; the tween ends with the renderer. isDisable
  // switches the renderer's object off when the fade completes.
  static yl::TweenPtr FadeSkelMeshRenderer(yl::Renderer* meshRenderer, float startValue, float endValue,
                                           float duration, bool isDisable);
  static void SetSkelMeshRendererColor(yl::Renderer* meshRenderer, yl::Color color);
  // Sets the alpha of the renderer's own material colour, keeping its red, green and blue.
  static void FadeSkelMeshRendererUpdate(yl::Renderer* meshRenderer, float alpha);
};
