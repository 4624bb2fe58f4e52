#pragma once
// Base of every overlay panel: an active flag, idempotent Show/Hide, an optional blurred
// background and the initialisation hook the UI root calls.
#include <functional>

#include "engine/core/Object.h"
#include "game/ui/BlurBackground.h"

class UI_Manager;

class UI_PanelBase : public yl::Component {
 public:
  using Action = std::function<void()>;
  bool useBlurBG = true;
  yl::Ref<yl::GameObject> blurBgGo;

  virtual bool IsActive() const { return isActive_; }
  virtual void SetIsActive(bool on) { isActive_ = on; }
  virtual void ShowPanel(bool immediate, Action callback) = 0;
  virtual void HidePanel(bool immediate, Action callback) = 0;
  virtual void Init() = 0;

  void Show(bool immediate = false, Action callback = nullptr);
  void Hide(bool immediate = false, Action callback = nullptr);
  void ShowBlurBg(bool isShow);
  UI_Manager* UIMgr() const;
  bool IsInitDown() const { return isInitDown_; }
  void SetIsInitDown(bool on) { isInitDown_ = on; }

  void ReadSettings(yl::SettingsReader& r) override;

 private:
  bool isActive_ = false;
  bool isInitDown_ = true;
};
