#pragma once
// The handbook: three tabbed pages (dictionary, achievements, memories) under the UI root. Every
// opening starts on the dictionary; exactly one tab is on while it is open.
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/UI_PanelBase.h"

class UI_Handbook_Achievement;

class UI_HandBook : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  yl::Ref<UI_PanelBase> dictionary, achievement, memory;
  yl::Ref<yl::CanvasGroup> cg_panel;
  yl::Ref<yl::ToggleGroup> toggleGroup;
  yl::Ref<yl::Toggle> tog_Dict, tog_Achievement, tog_Memory;
  yl::Ref<yl::Button> btn_Hide;

  UI_Handbook_Achievement* Achievement() const;
  // The page whose tab is on, or null.
  UI_PanelBase* OpenPage() const;

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  bool wired_ = false;
  std::vector<yl::Subscription> subs_;
};

// A page that has nothing to show yet: it fades in and out with its tab and shows its own
// empty-state text.
class UI_HandBook_EmptyPage : public UI_PanelBase {
 public:
  yl::Ref<yl::CanvasGroup> cg_Panel;
  yl::Ref<yl::Text> txt_Empty;
  std::string emptyText;

  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void Init() override;
  void ReadSettings(yl::SettingsReader& r) override;
};
