/*
 * Controls the main button panel, its expandable More menu, the panels opened from them and the
 * pause menu. Init prepares the panels in order and attaches the button listeners, so the buttons
 * do nothing before it has finished. `shown_` and `isExpand` change at once while tweens bring the
 * visuals after them. OnBackKey decides which open layer a press closes, and leaving is announced
 * through OnBackClickEvent for others to act on.
 */
#include "game/ui/UI_Manager.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/DialogWindow.h"
#include "game/ui/UGUIExtension.h"

namespace {
yl::Ref<UI_Manager>& Root() {
  static yl::Ref<UI_Manager> r;
  return r;
}
void ShowPanel(const yl::Ref<UI_PanelBase>& p) {
  if (auto* x = p.Get()) x->Show();
}
}  // namespace

// Returns the registered manager, or searches for one and remembers it, so a caller can get it
// before its Awake has run. Null means none was found.
UI_Manager* UI_Manager::Current() {
  if (auto* r = Root().Get()) return r;
  if (auto* f = yl::FindObjectOfType<UI_Manager>(true)) {
    Root() = yl::Ref<UI_Manager>(f);
    return f;
  }
  return nullptr;
}

void UI_Manager::Awake() { Root() = yl::Ref<UI_Manager>(this); }

void UI_Manager::OnDestroy() {
  // Cleared only if this object is still the registered one; a newer manager may already have
  // taken its place.
  if (Root().Get() == this) Root().Reset();
}

void UI_Manager::Init() {
  // An earlier run may still be waiting for ui_Tip. Left alive, it could go on beside the new one
  // and attach the button listeners twice.
  if (initRoutine_) yl::StopRoutine(initRoutine_);
  initRoutine_ = yl::StartRoutine(this, IEInit());
}

yl::Routine UI_Manager::IEInit() {
  for (auto* p : {&ui_Share, &ui_Audio, &ui_PlotReview, &ui_Tip})
    if (auto* x = p->Get()) x->Init();
  while (ui_Tip && !ui_Tip->IsInitDown()) co_await yl::NextFrame();
  // These two start only after ui_Tip reports that its own setup is done; without a ui_Tip there
  // is no wait.
  for (auto* p : {&ui_Dialogue, &ui_Handbook})
    if (auto* x = p->Get()) x->Init();
  if (auto* red = ui_RedSystem.Get()) red->InvokeAction("Init", {});

  if (auto* cg = cg_Panel.Get()) {
    // A fade still running would overwrite the alpha set on the next line.
    yl::Tweens::Kill(cg);
    UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  }
  shown_ = false;
  if (uiutil::IsDesktop())
    if (auto* b = m_Button_Shot.Get()) b->gameObject()->SetActive(false);
  // Expand uses x as the width in both states and y as the open height, so the menu runs between
  // (135, 0) and (135, 781.4661).
  baseMorePanelSize = {135, 781.4661f};
  if (auto* rt = m_Panel_MoreBtns.Get()) {
    yl::Tweens::Kill(rt);
    rt->SetSizeWithCurrentAnchors(1, 0);
  }
  if (auto* cg = cg_Panel_MoreBtns.Get()) {
    yl::Tweens::Kill(cg);
    cg->alpha = 0;
  }
  isExpand = false;
  if (btnMoreHide)
    if (auto* g = btnMoreHide->targetGraphic.Get()) g->raycastTarget = false;
  // A repeated Init resets the state above and stops here, which keeps one listener per button.
  if (IsInitDown()) co_return;

  if (auto* b = m_Button_Shot.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_Shot_OnClick(); }));
  if (auto* b = m_Button_More.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_More_OnClick(); }));
  if (auto* b = m_Button_PlotReview.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_PlotReview_OnClick(); }));
  if (auto* b = m_Button_PicBook.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_tuJian_OnClick(); }));
  if (auto* b = m_Button_Volume.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_volume_OnClick(); }));
  if (auto* b = m_Button_Back.Get()) buttonSubs_.push_back(b->onClick.Listen([this] { Button_OnBack(); }));
  if (auto* b = btnMoreHide.Get())
    buttonSubs_.push_back(b->onClick.Listen([this] {
      isExpand = false;
      Expand(false);
    }));
  SetIsInitDown(true);
}

// Input is accepted from the start of the fade, not from its end.
void UI_Manager::Show() {
  if (auto* cg = cg_Panel.Get()) UGUIExtension::DOFade(cg, 1, 0.3f, true);
  shown_ = true;
}

void UI_Manager::Hide() {
  // Resetting the flag as well as collapsing makes the next press of More open the menu again.
  isExpand = false;
  Expand(false);
  if (auto* cg = cg_Panel.Get()) UGUIExtension::DOFade(cg, 0, 0.3f, false);
  shown_ = false;
}

// Animates the menu's size and alpha together over half a second. It does not touch `isExpand`, so
// callers set that first.
void UI_Manager::Expand(bool isToExpand) {
  yl::CanvasGroup* cg = cg_Panel_MoreBtns.Get();
  // Input is off while the menu moves and comes back when the alpha fade completes.
  if (cg) UGUIExtension::SetCanvasGroup(cg, {}, false, false);
  if (auto* rt = m_Panel_MoreBtns.Get()) {
    // A press during the animation replaces the running tween, and the new one sets out from the
    // size reached so far.
    yl::Tweens::Kill(rt);
    yl::Ref<yl::RectTransform> r(rt);
    yl::Vec2 to{baseMorePanelSize.x, isToExpand ? baseMorePanelSize.y : 0.f};
    yl::Tweens::To([r] { return r ? r->sizeDelta : yl::Vec2{}; },
                   [r](yl::Vec2 v) {
                     if (r) r->SetSizeDelta(v);
                   },
                   to, 0.5f)
        ->SetTarget(rt);
  }
  if (!cg) return;
  yl::Tweens::Kill(cg);
  // The completion may run after this manager has gone, so it holds a ref and tests it.
  yl::Ref<UI_Manager> self(this);
  UGUIExtension::FadeAlpha(cg, isToExpand ? 1.f : 0.f, 0.5f)->SetEase(yl::Ease::Linear)->OnComplete([self, isToExpand] {
    if (!self) return;
    UGUIExtension::SetCanvasGroup(self->cg_Panel_MoreBtns.Get(), {}, true, true);
    // This graphic takes clicks once the menu has finished opening, and a click on its button
    // collapses the menu. Once collapsing has finished it lets clicks through again.
    if (self->btnMoreHide)
      if (auto* g = self->btnMoreHide->targetGraphic.Get()) g->raycastTarget = isToExpand;
  });
}

// Without a More button the result is a default vector, which callers cannot tell from a real
// position of the same value.
yl::Vec2 UI_Manager::FlyTargetPos() const {
  if (auto* b = m_Button_More.Get()) return b->transform()->position().xy();
  return {};
}

void UI_Manager::Button_Shot_OnClick() { ShowPanel(ui_Share); }
void UI_Manager::Button_More_OnClick() {
  isExpand = !isExpand;
  Expand(isExpand);
}
void UI_Manager::Button_PlotReview_OnClick() { ShowPanel(ui_PlotReview); }
void UI_Manager::Button_tuJian_OnClick() { ShowPanel(ui_Handbook); }
void UI_Manager::Button_volume_OnClick() { ShowPanel(ui_Audio); }

void UI_Manager::Button_OnBack() {
  auto* dw = DialogWindow::Ins();
  if (!dw) return;
  auto* w = dw->ShowDialog2("是否返回关卡选择界面?", "否", "是", "", true, false);
  if (!w) return;
  yl::Ref<UI_Manager> self(this);
  // Nothing leaves until the dialog's right button is pressed; the ref covers a dialog that
  // outlives this manager.
  w->SetBtnRightAction([self] {
    if (self) self->OnBackClickEvent.Invoke();
  });
}

// Hides the panel in one step for a screenshot and fades it back afterwards. Input follows the
// flag at once in both directions.
void UI_Manager::UIShareManager_OnSreenShotEvent(bool isScreenShot) {
  yl::CanvasGroup* cg = cg_Panel.Get();
  if (!cg) return;
  UGUIExtension::SetCanvasGroup(cg, {}, !isScreenShot, !isScreenShot);
  // A running fade would otherwise raise the alpha again while the screenshot is being taken.
  yl::Tweens::Kill(cg);
  if (isScreenShot) cg->alpha = 0;
  else UGUIExtension::FadeAlpha(cg, 1, 0.3f)->SetEase(yl::Ease::Linear);
}

// Needs a listener waiting for the back event as well as a shown panel; it turns false as soon as
// Hide is called, before the fade ends.
bool UI_Manager::InChapter() const { return OnBackClickEvent.HasListeners() && shown_; }

// Each press deals with one layer, in the order dialog, panel, pause menu. With the volume panel
// opened from the pause menu, the first press hides the volume panel and the second closes the
// menu. With nothing open, a playing scene is paused, and otherwise the press is passed on as an
// event.
void UI_Manager::OnBackKey() {
  if (auto* dw = DialogWindow::Ins()) {
    if (auto* top = dw->Top()) {
      if (auto* w1 = dynamic_cast<DialogWindowPanel1*>(top)) w1->Hide();
      else if (auto* w2 = dynamic_cast<DialogWindowPanel2*>(top)) w2->Hide();
      // Any open dialog uses up the press, even one of neither type above, so nothing beneath it
      // reacts.
      return;
    }
  }
  for (auto* p : {&ui_Share, &ui_Audio, &ui_PlotReview, &ui_Handbook, &ui_Tip})
    if (auto* x = p->Get(); x && x->IsActive()) {
      x->Hide();
      return;
    }
  if (auto* p = Pause()) p->Close();
  else if (ScenePlays()) OpenPause();
  else OnBackKeyUnanswered.Invoke();
}

PauseMenu* UI_Manager::Pause() const {
  auto* p = pause_.Get();
  // A menu that exists but is closed counts as none.
  return p && p->IsOpen() ? p : nullptr;
}

void UI_Manager::OpenPause() {
  // The menu is created on first use and then kept, so its callbacks are attached just once.
  if (!pause_) {
    yl::GameObject* go = yl::SceneLoader::InstantiateTemplate(PauseMenu::kTemplate, transform());
    auto* p = go ? go->GetComponent<PauseMenu>() : nullptr;
    if (!p) {
      // An instance without the expected component is removed at once, and the next call tries
      // again.
      if (go) yl::DestroyImmediate(go);
      return;
    }
    pause_ = yl::Ref<PauseMenu>(p);
    yl::Ref<UI_Manager> self(this);
    p->onBack = [self] {
      if (self) self->OnBackClickEvent.Invoke();
    };
    p->onVolume = [self] {
      if (self) self->Button_volume_OnClick();
    };
  }
  // Passed on at every opening, since the texts may have changed after the menu was created.
  pause_->SetBack(backLabel_, backQuestion_);
  pause_->Open();
  // Under the overlay panels, so the volume panel opened from it shows on top.
  if (auto* a = ui_Audio.Get()) {
    yl::Transform* pt = pause_->transform();
    int at = a->transform()->GetSiblingIndex();
    // Moved only when it stands above. A menu at 7 with the volume panel at 3 goes to 3, but
    // moving one already at 2 up to 3 would put it over the panel.
    if (pt->GetSiblingIndex() > at) pt->SetSiblingIndex(at);
  }
}

void UI_Manager::Update() {
  // The scene it paused has gone (or is on its way out): time runs again.
  if (auto* p = Pause(); p && !ScenePlays()) p->Close();
  // An empty key name turns the shortcut off.
  if (!backKey.empty() && uiutil::IsDesktop() && yl::Input::GetKeyDown(backKey)) OnBackKey();
}

// False tells the caller that the action name is not known here.
bool UI_Manager::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Init") Init();
  else if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else if (action == "Back") Button_OnBack();
  else if (action == "BackKey") OnBackKey();
  else if (action == "Pause") OpenPause();
  else return false;
  return true;
}

void UI_Manager::DeclareFields(yl::Fields& f) {
  f.Ref("ui_Share", ui_Share);
  f.Ref("ui_Audio", ui_Audio);
  f.Ref("ui_PlotReview", ui_PlotReview);
  f.Ref("ui_Tip", ui_Tip);
  f.Ref("ui_Dialogue", ui_Dialogue);
  f.Ref("ui_Handbook", ui_Handbook);
  f.Ref("ui_RedSystem", ui_RedSystem);
  f.Ref("cg_Panel", cg_Panel);
  f.Ref("m_Button_Shot", m_Button_Shot);
  f.Ref("m_Button_More", m_Button_More);
  f.Ref("m_Button_PlotReview", m_Button_PlotReview);
  f.Ref("m_Button_PicBook", m_Button_PicBook);
  f.Ref("m_Button_Volume", m_Button_Volume);
  f.Ref("m_Button_Back", m_Button_Back);
  f.Ref("m_Panel_MoreBtns", m_Panel_MoreBtns);
  f.Ref("cg_Panel_MoreBtns", cg_Panel_MoreBtns);
  f.Ref("btnMoreHide", btnMoreHide);
  f.Value("backKey", backKey);
  f.State("isExpand", isExpand)
      .State("IsInitDown", [this] { return IsInitDown(); })
      .State("inChapter", [this] { return InChapter(); })
      .State("paused", [this] { return Pause() != nullptr; });
}

YL_REGISTER_COMPONENT(UI_Manager);
