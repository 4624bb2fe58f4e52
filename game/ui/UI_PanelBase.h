#pragma once
// Base of every overlay panel: an active flag, idempotent Show/Hide, an optional blurred
// background and the initialisation hook the UI root calls.
//
// Show and Hide hand their callback to ShowPanel/HidePanel, which must call it exactly once when
// the panel has finished appearing or disappearing (a page may be waiting for it). The default
// ShowPanel/HidePanel fade the panel's visibility group (`panelGroup`, else the group on the
// panel's own object) and do that; panels that fade something else use FadePanel the same way.
#include <functional>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "game/ui/BlurBackground.h"

class UI_Manager;

class UI_PanelBase : public yl::Component {
 public:
  using Action = std::function<void()>;
  static constexpr float kFadeDuration = 0.2f;

  bool useBlurBG = true;
  yl::Ref<yl::GameObject> blurBgGo;
  // The group the default fade acts on; the panel object's own group when unset.
  yl::Ref<yl::CanvasGroup> panelGroup;

  virtual bool IsActive() const { return isActive_; }
  virtual void SetIsActive(bool on) { isActive_ = on; }
  virtual void ShowPanel(bool immediate, Action callback);
  virtual void HidePanel(bool immediate, Action callback);
  virtual void Init() = 0;

  // Nothing when already shown / already hidden (the callback is not called either: nothing
  // happened that a caller could wait for).
  void Show(bool immediate = false, Action callback = nullptr);
  void Hide(bool immediate = false, Action callback = nullptr);
  void ShowBlurBg(bool isShow);
  UI_Manager* UIMgr() const;
  bool IsInitDown() const { return isInitDown_; }
  void SetIsInitDown(bool on) { isInitDown_ = on; }

  void ReadSettings(yl::SettingsReader& r) override;

 protected:
  // Fades `cg` in (interactable and blocking input at once) or out (neither, at once) over
  // `duration`, or sets the alpha at once when `immediate`. `callback` runs once when the fade
  // ends, also when a later fade of the group cuts it short; at once when there is no group.
  static void FadePanel(yl::CanvasGroup* cg, bool show, float duration, bool immediate, Action callback);
  yl::CanvasGroup* PanelGroup();

 private:
  bool isActive_ = false;
  bool isInitDown_ = true;
};
