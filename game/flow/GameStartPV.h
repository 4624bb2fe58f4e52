#pragma once
// The opening film, shown once per installation: a "跳过>>>" button in the bottom-right corner,
// and when the film ends or is skipped the preference is set and `newPlayerScene` loads.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/driver/Driver.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/video/VideoPlayer.h"

class GameStartPV : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* SkipText = "跳过>>>";

  // Scene settings. `fallbackScene` is loaded when `newPlayerScene` has no scene file yet.
  std::string newPlayerScene;
  std::string fallbackScene;
  yl::Ref<yl::VideoPlayer> mediaPlayer;
  yl::Ref<yl::Camera> m_camera;
  // Where the film's picture is shown (optional).
  yl::Ref<yl::RawImage> screen;
  std::string kStartPV = "startpv";
  bool isGUI = false;
  int fontSize = 25;

  // The button's place on a screen of w x h pixels (top-left origin, y down) under a camera
  // whose viewport starts at viewportY (a fraction of the screen height).
  struct ButtonRect {
    float x, y, width, height;
    int fontSize;
  };
  static ButtonRect Layout(float screenW, float screenH, float viewportY, int baseFontSize = 25);

  void Skip();
  // Records that the film was seen and goes on (once).
  void Finish();
  // The scene that follows: newPlayerScene, or the fallback while the first has no file.
  std::string SceneAfter() const;

  void Start() override;
  // On desktop Esc or Space skips the film too, once its skip button is up.
  void Update() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Routine BuildButton();
  void Go(const std::string& scene);
  yl::Ref<yl::GameObject> buttonRoot_;
  yl::Ref<yl::Button> button_;
  yl::Subscription endListener_, skipListener_;
  bool finished_ = false;
};
