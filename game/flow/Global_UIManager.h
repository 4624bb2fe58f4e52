#pragma once
// The overlay UI that lives for the whole run: the UI root, the overlay camera and canvas, and the
// event system that delivers every touch. It joins each new scene's main camera and can switch
// all input off and on.
#include <string>

#include "engine/driver/Driver.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/UI_Manager.h"

class Global_UIManager : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Ref<UI_Manager> UIManager;
  yl::Ref<yl::Camera> globalCamera;
  yl::Ref<yl::Canvas> globalCanvas;
  yl::Ref<yl::EventSystem> eventSystem;

  static Global_UIManager* Ins();
  void SetGlobalEventSystem(bool isEnable);
  // The scene camera the overlay was last put over (empty in the login scene).
  const std::string& StackedOn() const { return stackedOn_; }
  void OnSceneLoaded(const std::string& sceneName);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Subscription sceneListener_;
  std::string stackedOn_;
};
