#pragma once
// The tip panel: help tips that become available as a chapter's puzzle goes on (a glowing help
// button opens the latest one, with a solution button that recharges), and scene tips that open
// the panel by themselves.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/ui/ButtonPlus.h"
#include "game/ui/TextPlus.h"
#include "game/ui/UIShiny.h"
#include "game/ui/UI_PanelBase.h"

struct HelpTipItem {
  int tipID = 0;
  std::string desc, solution;
};
struct SceneTipItem {
  int ID = 0;
  std::string desc;
};
// The two tip tables (bare JSON arrays). Throw std::runtime_error when not arrays of objects.
std::vector<HelpTipItem> ParseHelpTips(const std::string& text);
std::vector<SceneTipItem> ParseSceneTips(const std::string& text);

class UI_Tip : public UI_PanelBase, public yl::IDriverQueryable {
 public:
  yl::Event<bool> OnHelpTipPlaneStateEvent;
  float cdSolutionTime = 100;
  yl::Ref<ButtonPlus> btn_Show;
  yl::Ref<UIShiny> uishiny;
  yl::Ref<yl::Button> btn_Hide;
  yl::Ref<yl::CanvasGroup> CG_HelpTip;
  yl::Ref<yl::Button> btn_Solution;
  yl::Ref<TextPlus> dialogText;
  std::shared_ptr<yl::AudioClip> audioHelpTip, audioSceneTip;
  yl::Ref<yl::CanvasGroup> btnShowCg;
  HelpTipItem currentTipItem;
  bool hasCurrentTip = false;
  std::map<int, HelpTipItem> dict_HelpTipDatas;
  std::vector<HelpTipItem> listHelptips;
  std::vector<int> list_Removedtip;
  std::map<int, std::string> dict_SceneTipDatas;
  std::vector<int> listUnlockHelpTip;
  bool isPlaySceneAudioClip = false, isPlayTipAudioClip = false;
  // Tables given in the scene instead of the "tip" package (labs and tests).
  std::string helpTipsText, sceneTipsText;

  bool BtnHelpCanInteract() const;
  void SetBtnHelpCanInteract(bool on);

  void Init() override;
  void LoadTables(const std::string& helpText, const std::string& sceneText);
  void AddHelpTip(int tipID, bool isPlayAudio = true);
  void RemoveHelpTip(int tipID, bool isPlayAudio = true);
  void ShowSceneTip(int ID, bool isPlayAudio = true);
  void ShowHelpTip();
  void ShowTipDescOrSolution(bool isSolution);
  void OnBtnSolutionClick();
  void ShowTipHeadIcon();
  void Dispose();
  void ShowPanel(bool immediate, Action callback) override;
  void HidePanel(bool immediate, Action callback) override;

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void PlayTipSound(bool setFlag);
  yl::Image* SolutionFill() const;
  // The close button stands beside the solution button, or alone in the middle without it.
  void ShowSolutionButton(bool on);
  std::vector<yl::Subscription> buttonSubs_;
  float closeX_ = 0;
  bool closeXKnown_ = false;
};
