#pragma once
// The plot review: every line spoken since the chapter began, one entry per line start, with the
// speaker's shown name and the text.
#include <string>
#include <vector>

#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/ui/UI_PanelBase.h"

class UI_Dialogue;

class UI_PlotReview : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  std::string entryTemplate = "ui/plot_entry";
  yl::Ref<yl::Transform> trans_scrollContent;
  yl::Ref<yl::CanvasGroup> cg;
  yl::Ref<yl::Button> btn_hide;
  std::vector<yl::Ref<yl::GameObject>> listPlot;

  int PlotCount() const { return plotCount_; }
  void Init() override;
  void AddPlot(const std::string& roleName, const std::string& dialog);
  void Dispose();
  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  int plotCount_ = 0;
  yl::Ref<UI_Dialogue> listenedTo_;
  yl::Subscription dialogueSub_, hideSub_;
};
