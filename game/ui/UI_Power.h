#pragma once
// A stamina counter, 0 to 50, shown as "x{0}", refilled one point every 80 seconds by a progress
// bar. Nothing in the game spends it yet; it runs once Init and Recharge are called.
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/UI_PanelBase.h"

class UI_Power : public UI_PanelBase {
 public:
  yl::Event<int> OnChangeUserPower;
  static constexpr int maxPower = 50;
  static constexpr float powerInterverTimer = 80;
  float powerSpeed = 0;
  yl::Ref<yl::Image> img_Progress;
  yl::Ref<yl::Text> textPower;

  int UserPower() const { return userPower; }
  void SetUserPower(int value);

  void Init() override;
  void Recharge();
  void AddPower() {}
  void DecreasePower() {}
  void ShowPanel(bool, Action callback) override {
    if (callback) callback();
  }
  void HidePanel(bool, Action callback) override {
    if (callback) callback();
  }

  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  int userPower = 0;
};
