#pragma once
// The ending: two films one after the other, then the chapter position back to its start, the
// login scene and the save. Input stays off while the films run.
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoPlayer.h"

class GameEnd : public yl::Component, public yl::IDriverQueryable {
 public:
  static constexpr const char* LoginScene = "00_2GameLogin";

  // Scene settings: the two films and, optionally, where their pictures are shown.
  yl::Ref<yl::VideoPlayer> videoPlayer, videoPlayer2;
  yl::Ref<yl::RawImage> screen;

  void Start() override;
  void OnDestroy() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void OnFirstEnd();
  void OnSecondEnd();
  void Show(yl::VideoPlayer* film);
  int stage_ = 0;  // 0 first film, 1 second film, 2 done
  yl::Subscription listener1_, listener2_;
};
