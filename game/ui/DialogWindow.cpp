/*
 * Builds modal windows from templates, keeps them stacked in list_DialogGos and runs their button
 * actions. Opening first hides the current top window, or turns on the background when the stack
 * is empty, and then appends the new window. Hiding raises OnHide, whose listener in Make removes
 * the window from the stack and then reveals the next one or turns the background off. The window
 * object itself goes only after its fade, so stored callbacks hold references that can be tested
 * for a destroyed window.
 */
#include "game/ui/DialogWindow.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/ui/UGUIExtension.h"

// ---- window base ----

void DialogWindowPanelBase::Fade(bool isShow) {
  if (auto* g = cg.Get()) {
    // A fade still running from ShowWindow or HideWindow would go on changing the alpha after it
    // is set here.
    yl::Tweens::Kill(g);
    UGUIExtension::SetCanvasGroup(g, isShow ? 1.f : 0.f, isShow, isShow);
  }
}

void DialogWindowPanelBase::ShowWindow() {
  // A repeated call must not restart the fade from alpha 0.
  if (isShow_) return;
  isShow_ = true;
  if (auto* g = cg.Get()) {
    g->alpha = 0;
    // Windows fade in real time: they are asked over a paused game too.
    UGUIExtension::DOFade(g, 1, 0.2f, true)->SetUpdate(true);
  }
}

void DialogWindowPanelBase::HideWindow(float fade, std::function<void()> callback) {
  // Raised before the shown check, so a listener can hear it again while the window is already
  // fading out. Make's listener copes, because erasing an absent window changes nothing.
  OnHide.Invoke();
  // For a window that is not shown, the callback is dropped and nothing is destroyed.
  if (!isShow_) return;
  isShow_ = false;
  yl::Ref<yl::GameObject> go(gameObject());
  auto finish = [go, callback] {
    // The callback runs while the window still exists, and may destroy it itself, hence the check
    // on the next line.
    if (callback) callback();
    if (go) yl::Destroy(go.Get());
  };
  yl::CanvasGroup* g = cg.Get();
  // Without a canvas group or a fade time there is no tween to wait for, so the callback runs
  // before this call returns.
  if (!g || fade <= 0) {
    if (g) UGUIExtension::SetCanvasGroup(g, {}, false, false);
    finish();
    return;
  }
  UGUIExtension::DOFade(g, 0, fade, false)->SetUpdate(true)->OnComplete(finish);
}

void DialogWindowPanelBase::DeclareFields(yl::Fields& f) { f.Ref("cg", cg); }

// ---- one button ----

DialogWindowPanel1* DialogWindowPanel1::SetDataText(const std::string& info, const std::string& btnCenter) {
  if (auto* t = textInfo.Get()) t->SetText(info);
  if (auto* t = textBtnCenter.Get()) t->SetText(btnCenter);
  return this;
}

DialogWindowPanel1* DialogWindowPanel1::Show() {
  ShowWindow();
  return this;
}

DialogWindowPanel1* DialogWindowPanel1::Hide(std::function<void()> callback) {
  HideWindow(0.2f, std::move(callback));
  return this;
}

DialogWindowPanel1* DialogWindowPanel1::SetBtnAction(std::function<void()> clickAction) {
  // The action may destroy this window, for example through Dispose, so the wrapper tests the
  // reference before hiding.
  yl::Ref<DialogWindowPanel1> self(this);
  centerAction = [self, clickAction] {
    if (clickAction) clickAction();
    if (self) self->Hide();
  };
  return this;
}

void DialogWindowPanel1::OnCenterClick() {
  // The stored action does its own closing; IsAutoHide counts only when no action was set.
  if (centerAction) centerAction();
  else if (IsAutoHide) Hide();
}

void DialogWindowPanel1::Start() {
  if (auto* b = btnCneter.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { OnCenterClick(); }));
}

void DialogWindowPanel1::DeclareFields(yl::Fields& f) {
  DialogWindowPanelBase::DeclareFields(f);
  f.Ref("btnCneter", btnCneter).Ref("textInfo", textInfo).Ref("textBtnCenter", textBtnCenter);
}

// ---- two buttons ----

DialogWindowPanel2* DialogWindowPanel2::SetDataText(const std::string& info, const std::string& btnLeftStr,
                                                    const std::string& btnRightStr) {
  if (auto* t = textInfo.Get()) t->SetText(info);
  if (auto* t = textBtnLeft.Get()) t->SetText(btnLeftStr);
  if (auto* t = textBtnRight.Get()) t->SetText(btnRightStr);
  return this;
}

DialogWindowPanel2* DialogWindowPanel2::Show() {
  ShowWindow();
  return this;
}

DialogWindowPanel2* DialogWindowPanel2::Hide(std::function<void()> callback) {
  // Immediate windows pass a fade of 0, so HideWindow finishes within this call.
  HideWindow(IsImmediate ? 0.f : 0.1f, std::move(callback));
  return this;
}

DialogWindowPanel2* DialogWindowPanel2::SetBtnLeftAction(std::function<void()> leftAct) {
  yl::Ref<DialogWindowPanel2> self(this);
  leftAction = [self, leftAct] {
    if (leftAct) leftAct();
    // IsAutoHide is read at the click, so a change made after the action was set still counts.
    if (self && self->IsAutoHide) self->Hide();
  };
  return this;
}

DialogWindowPanel2* DialogWindowPanel2::SetBtnRightAction(std::function<void()> rightAct) {
  yl::Ref<DialogWindowPanel2> self(this);
  rightAction = [self, rightAct] {
    if (rightAct) rightAct();
    if (self && self->IsAutoHide) self->Hide();
  };
  return this;
}

void DialogWindowPanel2::OnLeftClick() {
  if (leftAction) leftAction();
  else if (IsAutoHide) Hide();
}

void DialogWindowPanel2::OnRightClick() {
  if (rightAction) rightAction();
  else if (IsAutoHide) Hide();
}

void DialogWindowPanel2::Start() {
  if (auto* b = btnLeft.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { OnLeftClick(); }));
  if (auto* b = btnRight.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { OnRightClick(); }));
}

void DialogWindowPanel2::DeclareFields(yl::Fields& f) {
  DialogWindowPanelBase::DeclareFields(f);
  f.Ref("btnLeft", btnLeft)
      .Ref("btnRight", btnRight)
      .Ref("textInfo", textInfo)
      .Ref("textBtnLeft", textBtnLeft)
      .Ref("textBtnRight", textBtnRight);
}

// ---- the manager ----

void DialogWindow::Awake() {
  MonoSingleton::Awake();
  // The toggle stays hidden until SetToggleState asks for it.
  if (auto* t = toggle.Get()) t->gameObject()->SetActive(false);
  if (list_DialogGos.empty()) ShowBlurBg(false);
}

void DialogWindow::ShowBlurBg(bool isShow) {
  if (auto* i = imgbg.Get()) i->SetEnabled(isShow);
}

void DialogWindow::UpdateDialogState(bool isShow) {
  // Dead references go first; otherwise the list could look occupied, or back() could be a window
  // that no longer exists.
  std::erase_if(list_DialogGos, [](const yl::Ref<DialogWindowPanelBase>& w) { return !w; });
  // True means a window is about to open, false that one has just closed. Opening B over A hides
  // A; closing B leaves A at the back and shows it again. With an empty stack only the background
  // changes.
  if (list_DialogGos.empty()) ShowBlurBg(isShow);
  else list_DialogGos.back()->Fade(!isShow);
}

template <class W>
W* DialogWindow::Make(const std::string& tmpl) {
  yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(tmpl, transform());
  W* w = go ? go->GetComponent<W>() : nullptr;
  // Covers both a template that gave no object and an object that lacks the wanted window
  // component.
  if (!w) {
    LLog::LogError(fmt::format("DialogWindow: 模板 {} 不能生成窗口", tmpl));
    if (go) yl::DestroyImmediate(go);
    return nullptr;
  }
  go->transform()->SetParent(transform(), false);
  go->transform()->SetLocalScale({1, 1, 1});
  go->transform()->SetLocalEulerAngles({0, 0, 0});
  if (auto* rt = go->GetComponent<yl::RectTransform>()) rt->SetAnchoredPosition({0, 0});
  go->transform()->SetAsLastSibling();
  yl::Ref<W> ref(w);
  // Subscriptions of destroyed windows are cleared at the next Make, not by the hide listener,
  // which would be dropping itself while it runs.
  std::erase_if(windowSubs_, [](const auto& h) { return !h.first; });
  windowSubs_.emplace_back(yl::Ref<DialogWindowPanelBase>(w), w->OnHide.Listen([this, ref] {
    // Must come before UpdateDialogState, which would otherwise reveal the closing window as the
    // top one.
    std::erase_if(list_DialogGos, [&](const yl::Ref<DialogWindowPanelBase>& x) { return !x || x.Get() == ref.Get(); });
    UpdateDialogState(false);
  }));
  return w;
}

DialogWindowPanel2* DialogWindow::ShowDialog2(const std::string& info, const std::string& leftBtnStr,
                                              const std::string& rightBtnStr, const std::string& extraInfo,
                                              bool isAutoHide, bool isImmediade) {
  // Has to run before the new window is appended, because it hides whatever is at the back of the
  // list.
  UpdateDialogState(true);
  auto* w = Make<DialogWindowPanel2>(template2);
  if (!w) {
    // Undoes the call above when no window was made: the previous top returns, or the background
    // goes off.
    UpdateDialogState(false);
    return nullptr;
  }
  w->IsAutoHide = isAutoHide;
  w->IsImmediate = isImmediade;
  w->Show()->SetDataText(info + extraInfo, leftBtnStr, rightBtnStr);
  list_DialogGos.emplace_back(w);
  return w;
}

DialogWindowPanel1* DialogWindow::ShowDialog1(const std::string& info, const std::string& centerBtnStr,
                                              const std::string& extraInfo, bool isAutoHide) {
  UpdateDialogState(true);
  auto* w = Make<DialogWindowPanel1>(template1);
  if (!w) {
    UpdateDialogState(false);
    return nullptr;
  }
  w->IsAutoHide = isAutoHide;
  // The extra text is joined straight onto the message, so the caller supplies any space or line
  // break.
  w->Show()->SetDataText(info + extraInfo, centerBtnStr);
  list_DialogGos.emplace_back(w);
  return w;
}

DialogWindowPanel2* DialogWindow::AskQuit(const std::string& question, const std::string& cancel,
                                          const std::string& confirm) {
  // Asked once: a second press while the question is up does not stack another.
  if (auto* up = asking_.Get(); up && up->gameObject()->activeInHierarchy()) return up;
  // The left button gets no action, so OnLeftClick simply closes the window through IsAutoHide.
  auto* w = ShowDialog2(question, cancel, confirm);
  if (!w) return nullptr;
  asking_ = yl::Ref<DialogWindowPanel2>(w);
  w->SetBtnRightAction([] {
    if (auto* gm = GameManager::Ins()) gm->QuitGame();
    else yl::Engine::Get().Quit();
  });
  return w;
}

void DialogWindow::Dispose() {
  ShowBlurBg(false);
  // Destroys the windows directly, from the top down: no fade, no OnHide and no hide callback. The
  // background is therefore switched off separately above.
  for (auto it = list_DialogGos.rbegin(); it != list_DialogGos.rend(); ++it)
    if (auto* w = it->Get()) yl::Destroy(w->gameObject());
  list_DialogGos.clear();
}

void DialogWindow::SetToggleState(bool isShow, std::function<void(bool)> OnToggleChange) {
  yl::Toggle* t = toggle.Get();
  if (!t) return;
  // Assigning replaces the previous listener, so only the latest callback is held; an empty one
  // clears it, whether the toggle is being shown or hidden.
  toggleSub_ = OnToggleChange ? t->onValueChanged.Listen(OnToggleChange) : yl::Subscription{};
  if (isShow) {
    t->gameObject()->SetActive(true);
    if (auto* l = txttoggle.Get()) l->SetText("是否不再提示？");
    t->transform()->SetAsLastSibling();
  } else {
    t->gameObject()->SetActive(false);
  }
}

DialogWindowPanelBase* DialogWindow::Top() const {
  // Skips references to destroyed windows, since the list is only purged on the next state update.
  for (auto it = list_DialogGos.rbegin(); it != list_DialogGos.rend(); ++it)
    if (auto* w = it->Get()) return w;
  return nullptr;
}

int DialogWindow::OpenCount() const {
  int n = 0;
  for (auto& w : list_DialogGos) n += w ? 1 : 0;
  return n;
}

bool DialogWindow::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ShowDialog1") {
    // Missing arguments fall back to an empty message and the default button text.
    ShowDialog1(args.empty() ? "" : args[0], args.size() > 1 ? args[1] : "确定");
    return true;
  }
  if (action == "Dispose") {
    Dispose();
    return true;
  }
  return false;
}

// The singleton's own settings stay with MonoSingleton::ReadSettings.
void DialogWindow::DeclareFields(yl::Fields& f) {
  f.Value("template1", template1)
      .Value("template2", template2)
      .Ref("imgbg", imgbg)
      .Ref("toggle", toggle)
      .Ref("txttoggle", txttoggle)
      .State("open", [this] { return OpenCount(); })
      .State("dimmed", [this] { return imgbg && imgbg->enabled(); });
}

YL_REGISTER_COMPONENT(DialogWindowPanel1);
YL_REGISTER_COMPONENT(DialogWindowPanel2);
YL_REGISTER_COMPONENT(DialogWindow);
