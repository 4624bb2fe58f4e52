#pragma once
// The desktop pause menu of a scene that plays: time stands still while it is up; resume, the
// volume panel, back to stage selection (asked first), quit (asked first).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class PauseMenu : public yl::Component {
 public:
  static constexpr const char* kTemplate = "ui/pause_menu";

  yl::Ref<yl::Button> btnResume, btnVolume, btnBack, btnQuit;
  std::string backQuestion = "是否返回关卡选择界面?";

  // Called when the player confirms going back; the menu has closed by then.
  std::function<void()> onBack;
  // Called when the volume button is pressed (the panel opens over the menu).
  std::function<void()> onVolume;

  // Where Back leads, as the button and its question say it; empty keeps the template's words
  // (stage selection).
  void SetBack(const std::string& label, const std::string& question);
  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  void Back();
  void Quit();

  void Start() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Bind();
  bool bound_ = false;
  std::string defaultLabel_, defaultQuestion_;
  bool defaultsTaken_ = false;
  bool open_ = false;
  float timeScaleBefore_ = 1;
  std::vector<yl::Subscription> subs_;
};
