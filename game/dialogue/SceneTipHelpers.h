#pragma once
// The scene scripts that connect scene events to the tip panel: SceneTipHelper opens scene tips,
// SceneHelpTipHelper makes help tips available and withdraws them. Areas, talkers and drop
// targets report through scene-wired actions on these objects:
//   SceneTipHelper      "OnAreaEvent" [type, sceneTipID]
//   SceneHelpTipHelper  "OnAreaEvent" ["add"|"remove", type, tipID], "OnTalkEnd" [dialogID],
//                       "OnDrop" [tipID, droppedChar]
// HelpTipHelperComponent marks an object whose first showing, disabling or destruction counts.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "game/core/MonoSingleton.h"
#include "game/dialogue/SceneDubbingHelper.h"

class UI_Tip;

class HelpTipHelperComponent : public yl::Component {
 public:
  yl::Event<yl::GameObject*> OnFirstShowEvent, OnDisableEvent, OnDestoryEvent;
  bool isFirstShow = false;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

struct SceneTriggerSceneTipItem {
  TriggerType type = TriggerType::Trigger;
  bool isAutoDestoty = true;
  bool isPlayTipAudio = true;
  int sceneTipID = 0;
  yl::Ref<yl::GameObject> triggerGo;
  bool IsNotCustom() const { return type != TriggerType::Custom; }
};

class SceneTipHelper : public MonoSingleton<SceneTipHelper> {
 public:
  std::vector<SceneTriggerSceneTipItem> sceneTipDatas;
  yl::Ref<UI_Tip> uiTip;

  void TriggerCustomSceneTip(int sceneTipID);
  void OnAreaFired(size_t index);
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
};

struct TriggerToHelp {
  TriggerType triggerType = TriggerType::Trigger;
  bool isAutoDestoty = false;
  yl::Ref<yl::GameObject> triggerGo;
  int helpTipID = 0;
};
struct DialogToHelp {
  yl::Ref<yl::GameObject> roleTalk;
  std::pair<int, int> dialogID_tipID{0, 0};
};
struct HelpComShowToHelp {
  yl::Ref<HelpTipHelperComponent> helpTipComponent;
  int helpTipID = 0;
};
struct InterDropData {
  yl::Ref<yl::GameObject> inter_dropObject;
  std::string targetChar;
  int ID = 0;
};
struct CustomData {
  int ID = 0;
};

class SceneHelpTipHelper : public MonoSingleton<SceneHelpTipHelper>, public yl::IDriverQueryable {
 public:
  std::vector<TriggerToHelp> add_triggerToHelp;
  std::vector<DialogToHelp> add_dialogToHelp;
  std::vector<HelpComShowToHelp> add_interGoToHelp;
  std::vector<CustomData> add_CustomTohelp;
  std::vector<TriggerToHelp> remove_triggerToHelp;
  std::vector<HelpComShowToHelp> remove_disEnableToHelp, remove_destoryToHelp, remove_interGoToHelp;
  std::vector<InterDropData> remove_InterDropTohelp;
  std::vector<CustomData> remove_CustomTohelp;
  yl::Ref<UI_Tip> helpTipSystem;

  void AddHelpTip(int tipID, bool isPlayAudio = true);
  void RemoveHelpTip(int tipID, bool isPlayAudio = true);
  void OnTalkEnd(int dialogID);
  void OnDrop(int tipID, const std::string& dropped);

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  UI_Tip* Tip();
  void AreaFired(std::vector<TriggerToHelp>& list, TriggerType t, int tipID, bool add);
};
