/*
 * Shows a line of text through a canvas group's alpha, with a single fade tween shared by showing
 * and hiding, so a new request replaces the one in progress.
 */
#pragma once
// The tutorial's one-line message: fades in with its text and fades out again.
#include <string>

#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class NewGuide_MessageBox : public yl::Component, public yl::IDriverQueryable {
 public:
  float transtionDuration = 0.4f;
  yl::Ref<yl::RectTransform> rectTrans;
  yl::Ref<yl::CanvasGroup> cg;
  yl::Ref<yl::Text> tipText;
  // With a canvas group, true from ShowMsg until the fade-out has finished, Hide's delay included.
  bool isShow = false;

  void ShowMsg(const std::string& tipStr, bool autoHide = false, float hideDelay = 1);
  void Hide(float delay);
  void HideImmediate();
  std::string Text() const { return tipText ? tipText->text() : std::string(); }

  void Awake() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void StopFade();
  yl::TweenPtr fade_;
};
