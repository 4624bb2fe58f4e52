/*
 * Keeps a clamped counter, shows it as text and refills it by one point per run of a progress bar.
 * Init and Recharge both change it through SetUserPower, which also raises the change event, and
 * Recharge starts itself again until the maximum is reached.
 */
#include "game/ui/UI_Power.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Tween.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(UI_Power);

void UI_Power::SetUserPower(int value) {
  // With a maximum of 50, -3 becomes 0 and 60 becomes 50. The event fires even if the value stays
  // the same.
  userPower = std::clamp(value, 0, maxPower);
  if (auto* t = textPower.Get()) t->SetText(fmt::format("x{0}", userPower));
  OnChangeUserPower.Invoke(userPower);
}

void UI_Power::Init() {
  SetUserPower(maxPower);
  LLog::Log(fmt::format("体力系统初始化完成: {0}", userPower), ColorType::Lime);
  powerSpeed = 1.f / powerInterverTimer;
}

void UI_Power::Recharge() {
  if (userPower >= maxPower) return;
  auto* img = img_Progress.Get();
  // The tween may outlive the panel or its image, so the callbacks hold references and test them
  // before use.
  yl::Ref<UI_Power> self(this);
  yl::Ref<yl::Image> ir(img);
  if (img) img->fillAmount = 0;
  yl::Tweens::Float(0, 1, powerInterverTimer, [ir](float v) {
    if (ir) ir->fillAmount = v;
  })->SetEase(yl::Ease::Linear)->SetTarget(this)->OnComplete([self, ir] {
    if (!self) return;
    if (ir) ir->fillAmount = 0;
    self->SetUserPower(self->userPower + 1);
    self->Recharge();
  });
}

void UI_Power::DeclareFields(yl::Fields& f) {
  f.Ref("img_Progress", img_Progress).Ref("textPower", textPower).State("userPower", userPower);
}

bool UI_Power::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Init") Init();
  else if (action == "Recharge") Recharge();
  else if (action == "SetUserPower" && !args.empty()) SetUserPower(std::atoi(args[0].c_str()));
  else return false;
  return true;
}
