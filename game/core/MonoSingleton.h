#pragma once
// Scene-object singleton base, and the one rule for reaching a service: ask T::Ins(); nobody
// searches the world for a service.
//
// - App-wide managers (GameManager, GameDataManager, AudioManager, TimerAction, DialogWindow,
//   ScreenFadeUI): Ins() finds the one live T in the loaded scenes, or creates an object
//   "[Singleton]: <T>" holding a new T.
// - Scene services, the classes that declare `static constexpr bool kSceneService = true`
//   (SceneUniversalMgr, CharsManager, SceneDubbingHelper, SceneHelpTipHelper, SceneTipHelper):
//   they belong to a scene's file, so Ins() returns the live one and a missing one is an error
//   naming the type asked for. A new empty one would answer every question with nothing and
//   hide the fault.
//
// A destroyed instance counts as absent; after the application began to quit Ins() yields null.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/LLog.h"

template <class T>
std::string SingletonTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                           std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(typeid(T).name());
}

template <class T>
class MonoSingleton : public yl::Component {
 public:
  static constexpr const char* SingletonFlag = "[Singleton]: ";

  // Scene setting: keep the object across scene loads.
  bool dontDestroyOnLoad = false;

  static T* Ins() {
    if (shutdown_) return nullptr;
    if (T* p = instance_.Get()) return p;
    auto found = yl::FindObjectsOfType<T>();
    if (found.size() == 1) {
      instance_ = yl::Ref<T>(found[0]);
      return found[0];
    }
    if (found.size() > 1) {
      LLog::LogError("[Singleton]: 场景中有多个相同的单利-->>" + SingletonTypeName<T>());
      for (T* f : found) LLog::LogError(f->gameObject()->name());
      return nullptr;
    }
    if constexpr (IsSceneService()) {
      LLog::LogError("[Singleton]: 场景中没有 " + SingletonTypeName<T>());
      return nullptr;
    }
    yl::GameObject* go = yl::GameObject::Create(std::string(SingletonFlag) + SingletonTypeName<T>());
    T* p = go->AddComponent<T>();
    instance_ = yl::Ref<T>(p);
    return p;
  }
  static bool IsShutDown() { return shutdown_; }
  static constexpr bool IsSceneService() {
    if constexpr (requires { T::kSceneService; }) return T::kSceneService;
    else return false;
  }
  // A fresh run in the same process (tests): forget the quit flag and the cached instance.
  static void ResetSingleton() {
    shutdown_ = false;
    instance_.Reset();
  }

  void Awake() override {
    if (dontDestroyOnLoad) SetDontDestoryOnload();
  }
  void SetDontDestoryOnload() { yl::DontDestroyOnLoad(transform()->root()->gameObject()); }
  void OnApplicationQuit() override { shutdown_ = true; }
  void ReadSettings(yl::SettingsReader& r) override { r.Read("dontDestroyOnLoad", dontDestroyOnLoad); }

 private:
  inline static yl::Ref<T> instance_;
  inline static bool shutdown_ = false;
};
