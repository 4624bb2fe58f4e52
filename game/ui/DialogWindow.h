#pragma once
// Modal question windows. Each call makes a window from a template and stacks it over the open
// ones; only the top one is visible and usable, a dimmed background sits behind the stack, and a
// closed window is destroyed.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/core/MonoSingleton.h"

class DialogWindowPanelBase : public yl::Component {
 public:
  yl::Ref<yl::CanvasGroup> cg;
  yl::Event<> OnHide;
  bool IsShow() const { return isShow_; }
  bool IsAutoHide = true;
  // At once: shown and usable, or hidden and taking no input.
  void Fade(bool isShow);
  void DeclareFields(yl::Fields& f) override;

 protected:
  void ShowWindow();
  // Raises OnHide; when shown, fades out over `fade` seconds (0: at once), then runs `callback`
  // and destroys the window.
  void HideWindow(float fade, std::function<void()> callback);
  bool isShow_ = false;
  std::vector<yl::Subscription> buttonSubs_;
};

class DialogWindowPanel1 : public DialogWindowPanelBase {
 public:
  yl::Ref<yl::Button> btnCneter;
  yl::Ref<yl::Text> textInfo, textBtnCenter;
  std::function<void()> centerAction;

  DialogWindowPanel1* SetDataText(const std::string& info, const std::string& btnCenter);
  DialogWindowPanel1* Show();
  DialogWindowPanel1* Hide(std::function<void()> callback = nullptr);
  // The action runs, then the window closes, whatever IsAutoHide says.
  DialogWindowPanel1* SetBtnAction(std::function<void()> clickAction);
  void OnCenterClick();

  void Start() override;
  void DeclareFields(yl::Fields& f) override;
};

class DialogWindowPanel2 : public DialogWindowPanelBase {
 public:
  yl::Ref<yl::Button> btnLeft, btnRight;
  yl::Ref<yl::Text> textInfo, textBtnLeft, textBtnRight;
  bool IsImmediate = false;
  std::function<void()> leftAction, rightAction;

  DialogWindowPanel2* SetDataText(const std::string& info, const std::string& btnLeftStr,
                                  const std::string& btnRightStr);
  DialogWindowPanel2* Show();
  DialogWindowPanel2* Hide(std::function<void()> callback = nullptr);
  // The action runs, then the window closes when IsAutoHide.
  DialogWindowPanel2* SetBtnLeftAction(std::function<void()> leftAct);
  DialogWindowPanel2* SetBtnRightAction(std::function<void()> rightAct);
  void OnLeftClick();
  void OnRightClick();

  void Start() override;
  void DeclareFields(yl::Fields& f) override;
};

class DialogWindow : public MonoSingleton<DialogWindow> {
 public:
  std::string template1 = "ui/dialog_window1";
  std::string template2 = "ui/dialog_window2";
  yl::Ref<yl::Image> imgbg;
  yl::Ref<yl::Toggle> toggle;
  yl::Ref<yl::Text> txttoggle;
  bool IsShow = false;
  std::vector<yl::Ref<DialogWindowPanelBase>> list_DialogGos;

  DialogWindowPanel1* ShowDialog1(const std::string& info, const std::string& centerBtnStr = "确定",
                                  const std::string& extraInfo = "", bool isAutoHide = true);
  DialogWindowPanel2* ShowDialog2(const std::string& info, const std::string& leftBtnStr = "取消",
                                  const std::string& rightBtnStr = "确定", const std::string& extraInfo = "",
                                  bool isAutoHide = true, bool isImmediade = false);
  // "Quit the game?" with its two answers; the right one quits (through the game manager when
  // there is one). Every way out of the game asks this once.
  DialogWindowPanel2* AskQuit(const std::string& question = "确定退出游戏吗?", const std::string& cancel = "取消",
                              const std::string& confirm = "确定");
  void Dispose();
  void ShowBlurBg(bool isShow);
  void SetToggleState(bool isShow, std::function<void(bool)> OnToggleChange = nullptr);
  void UpdateDialogState(bool isShow);
  // The window on top, or null.
  DialogWindowPanelBase* Top() const;
  int OpenCount() const;

  void Awake() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  template <class W> W* Make(const std::string& tmpl);
  yl::Subscription toggleSub_;
  // Each open window's hide, held until the window has gone.
  std::vector<std::pair<yl::Ref<DialogWindowPanelBase>, yl::Subscription>> windowSubs_;
  yl::Ref<DialogWindowPanel2> asking_;  // the quit question while it is up
};
