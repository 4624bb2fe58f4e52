/*
 * Drives the handbook's pages through its toggles: Init connects each toggle to a page, and from
 * then on switching a toggle on or off shows or hides that page. ShowPanel and HidePanel therefore
 * touch only the outer panel and the toggles, and the pages follow through the listeners. Init has
 * to run before the first opening, since without the listeners a toggle moves no page.
 * UI_HandBook_EmptyPage is a simple page that fades and switches its object off when hidden.
 */
#include "game/handbook/UI_HandBook.h"

#include "engine/core/Registry.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/ui/UGUIExtension.h"

YL_REGISTER_COMPONENT(UI_HandBook);
YL_REGISTER_COMPONENT(UI_HandBook_EmptyPage);

// Null when the page is unset or is of another type, such as an empty page, so callers have to
// test the result.
UI_Handbook_Achievement* UI_HandBook::Achievement() const {
  return dynamic_cast<UI_Handbook_Achievement*>(achievement.Get());
}

UI_PanelBase* UI_HandBook::OpenPage() const {
  if (tog_Dict && tog_Dict->isOn()) return dictionary.Get();
  if (tog_Achievement && tog_Achievement->isOn()) return achievement.Get();
  if (tog_Memory && tog_Memory->isOn()) return memory.Get();
  return nullptr;
}

void UI_HandBook::Init() {
  // The pages are initialised on each call, before the wired_ check, so that they can pick up
  // newly loaded save data.
  for (auto* p : {&dictionary, &achievement, &memory})
    if (auto* x = p->Get()) x->Init();
  if (auto* cg = cg_panel.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  // A later login runs Init again; the wiring stays single.
  if (wired_) return;
  wired_ = true;
  if (auto* b = btn_Hide.Get()) subs_.push_back(b->onClick.Listen([this] { Hide(); }));
  auto wire = [this](yl::Ref<yl::Toggle>& tog, yl::Ref<UI_PanelBase>& page) {
    if (auto* t = tog.Get()) {
      // The listener keeps its own checked reference, so a toggle whose page is unset or destroyed
      // does nothing.
      yl::Ref<UI_PanelBase> p = page;
      subs_.push_back(t->onValueChanged.Listen([p](bool on) {
        if (!p) return;
        if (on) p->Show();
        else p->Hide();
      }));
    }
  };
  wire(tog_Dict, dictionary);
  wire(tog_Achievement, achievement);
  wire(tog_Memory, memory);
}

void UI_HandBook::ShowPanel(bool immediate, Action callback) {
  gameObject()->SetActive(true);
  if (auto* cg = cg_panel.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, true, true);
  FadePanel(cg_panel.Get(), true, kFadeDuration, immediate, std::move(callback));
  // With switching off disallowed, the group keeps one tab on while the handbook is open. Turning
  // the dictionary toggle on is also what shows its page, through the listener from Init.
  if (auto* g = toggleGroup.Get()) g->allowSwitchOff = false;
  if (auto* t = tog_Dict.Get()) t->SetIsOn(true);
}

void UI_HandBook::HidePanel(bool immediate, Action callback) {
  if (auto* cg = cg_panel.Get()) UGUIExtension::SetCanvasGroup(cg, 1.f, false, false);
  FadePanel(cg_panel.Get(), false, kFadeDuration, immediate, std::move(callback));
  if (auto* g = toggleGroup.Get()) {
    // This has to come before the toggles are cleared, or the group would hold on to its last
    // active tab.
    g->allowSwitchOff = true;
    g->SetAllTogglesOff(true);
  }
  // Covers toggles when no group is set; switching off the one that was on hides its page through
  // the listener. It also leaves the dictionary toggle off, so the next ShowPanel causes a real
  // change.
  for (auto* t : {tog_Dict.Get(), tog_Achievement.Get(), tog_Memory.Get()})
    if (t) t->SetIsOn(false);
}

void UI_HandBook::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("dictionary", dictionary);
  r.ReadRef("achievement", achievement);
  r.ReadRef("memory", memory);
  r.ReadRef("cg_panel", cg_panel);
  r.ReadRef("toggleGroup", toggleGroup);
  r.ReadRef("tog_Dict", tog_Dict);
  r.ReadRef("tog_Achievement", tog_Achievement);
  r.ReadRef("tog_Memory", tog_Memory);
  r.ReadRef("btn_Hide", btn_Hide);
}

bool UI_HandBook::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else return false;
  (void)args;
  return true;
}

bool UI_HandBook::DriverGet(const std::string& name, std::string& out) const {
  if (name == "open") out = IsActive() ? "true" : "false";
  else if (name == "page") {
    UI_PanelBase* p = OpenPage();
    // The extra test of p matters when no tab is on: a null p would compare equal to an unset page
    // and report that page's name instead of "none".
    out = p == dictionary.Get() && p ? "dictionary" : p == achievement.Get() && p ? "achievement"
          : p == memory.Get() && p ? "memory" : "none";
  } else return false;
  return true;
}

void UI_HandBook_EmptyPage::Init() {
  // An empty setting leaves the text component's own text in place.
  if (auto* t = txt_Empty.Get(); t && !emptyText.empty()) t->SetText(emptyText);
  if (auto* cg = cg_Panel.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  gameObject()->SetActive(false);
}

void UI_HandBook_EmptyPage::ShowPanel(bool immediate, Action callback) {
  gameObject()->SetActive(true);
  FadePanel(cg_Panel.Get(), true, kFadeDuration, immediate, std::move(callback));
}

void UI_HandBook_EmptyPage::HidePanel(bool immediate, Action callback) {
  yl::Ref<UI_HandBook_EmptyPage> self(this);
  FadePanel(cg_Panel.Get(), false, kFadeDuration, immediate, [self, callback] {
    // The object is switched off after the fade, and only if the page was not shown again
    // meanwhile; otherwise the end of an old fade would hide a reopened page.
    if (self && !self->IsActive()) self->gameObject()->SetActive(false);
    if (callback) callback();
  });
}

void UI_HandBook_EmptyPage::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("cg_Panel", cg_Panel);
  r.ReadRef("txt_Empty", txt_Empty);
  r.Read("emptyText", emptyText);
}
