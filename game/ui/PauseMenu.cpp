/*
 * Shows a menu that stops global time by setting timeScale to 0 and puts the earlier pace back on
 * closing or destruction. Every change of time hangs on open_, so repeated Open or Close calls do
 * not disturb the saved pace. Buttons are wired once, by whichever of Open and Start comes first,
 * and leaving goes through a dialog before anything happens.
 */
#include "game/ui/PauseMenu.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/ui/DialogWindow.h"

YL_REGISTER_COMPONENT(PauseMenu);

void PauseMenu::Bind() {
  if (bound_) return;
  bound_ = true;
  if (auto* b = btnResume.Get()) subs_.push_back(b->onClick.Listen([this] { Close(); }));
  if (auto* b = btnVolume.Get()) subs_.push_back(b->onClick.Listen([this] {
      if (onVolume) onVolume();
    }));
  if (auto* b = btnBack.Get()) subs_.push_back(b->onClick.Listen([this] { Back(); }));
  if (auto* b = btnQuit.Get()) subs_.push_back(b->onClick.Listen([this] { Quit(); }));
}

void PauseMenu::Start() { Bind(); }

void PauseMenu::SetBack(const std::string& label, const std::string& question) {
  yl::Text* text = btnBack ? btnBack->gameObject()->GetComponentInChildren<yl::Text>(true) : nullptr;
  // The template's words are taken once, before the first overwrite; later calls with empty
  // strings can then still restore them.
  if (!defaultsTaken_) {
    defaultsTaken_ = true;
    defaultLabel_ = text ? text->text() : std::string();
    defaultQuestion_ = backQuestion;
  }
  if (text) text->SetText(label.empty() ? defaultLabel_ : label);
  backQuestion = question.empty() ? defaultQuestion_ : question;
}

void PauseMenu::Open() {
  Bind();
  gameObject()->SetActive(true);
  transform()->SetAsLastSibling();
  // Opening again only raises the menu. Saving the scale a second time would record the menu's own
  // 0 as the pace to return to.
  if (open_) return;
  open_ = true;
  timeScaleBefore_ = yl::Time::timeScale;
  yl::Time::timeScale = 0;
}

void PauseMenu::Close() {
  gameObject()->SetActive(false);
  if (!open_) return;
  open_ = false;
  // A scene that slowed time itself gets its own pace back, never a standstill.
  yl::Time::timeScale = timeScaleBefore_ > 0 ? timeScaleBefore_ : 1.f;
}

void PauseMenu::OnDestroy() {
  // A menu destroyed while open must release time itself, or the next scene would stand still.
  if (open_) yl::Time::timeScale = timeScaleBefore_ > 0 ? timeScaleBefore_ : 1.f;
  open_ = false;
}

void PauseMenu::Back() {
  auto* dw = DialogWindow::Ins();
  if (!dw) return;
  auto* w = dw->ShowDialog2(backQuestion, "否", "是", "", true, false);
  if (!w) return;
  // The dialog's action may run after this menu is gone, so it holds a checked reference instead
  // of a bare this.
  yl::Ref<PauseMenu> self(this);
  w->SetBtnRightAction([self] {
    if (!self) return;
    // Closing first means onBack runs with time moving again.
    self->Close();
    if (self->onBack) self->onBack();
  });
}

void PauseMenu::Quit() {
  if (auto* dw = DialogWindow::Ins()) dw->AskQuit();
}

void PauseMenu::DeclareFields(yl::Fields& f) {
  f.Ref("btnResume", btnResume);
  f.Ref("btnVolume", btnVolume);
  f.Ref("btnBack", btnBack);
  f.Ref("btnQuit", btnQuit);
  f.Value("backQuestion", backQuestion);
  f.State("open", open_).State("timeScale", [] { return yl::Time::timeScale; });
}

bool PauseMenu::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Open") Open();
  else if (action == "Close") Close();
  else if (action == "Back") Back();
  else if (action == "Quit") Quit();
  else return false;
  return true;
}
