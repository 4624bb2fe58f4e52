#pragma once
// The scene scripts that connect scene events to the tip panel: SceneTipHelper opens scene tips,
// SceneHelpTipHelper makes help tips available and withdraws them. When the script starts each
// listens to the areas, talkers, drop targets and marked objects its lists name.
// HelpTipHelperComponent marks an object whose first showing, disabling or destruction counts.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "game/core/MonoSingleton.h"
#include "game/dialogue/SceneDubbingHelper.h"

class UI_Tip;
class TriggerEvent;
class RoleTalkBase;
class Interactable_DropObject;
class PlayerCtrl;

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
  yl::Ref<TriggerEvent> triggerGo;
  bool IsNotCustom() const { return type != TriggerType::Custom; }
};

class SceneTipHelper : public MonoSingleton<SceneTipHelper> {
 public:
  static constexpr bool kSceneService = true;

  std::vector<SceneTriggerSceneTipItem> sceneTipDatas;
  yl::Ref<UI_Tip> uiTip;
  yl::Ref<PlayerCtrl> player;

  void TriggerCustomSceneTip(int sceneTipID);
  void Start() override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for "entries".
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void OnAreaFired(const TriggerEvent* zone, TriggerType type, int sceneTipID);
  UI_Tip* Tip();
  std::vector<yl::Subscription> subs_;
};

struct TriggerToHelp {
  TriggerType triggerType = TriggerType::Trigger;
  bool isAutoDestoty = false;
  yl::Ref<TriggerEvent> triggerGo;
  int helpTipID = 0;
};
struct DialogToHelp {
  yl::Ref<RoleTalkBase> roleTalk;
  std::pair<int, int> dialogID_tipID{0, 0};
};
struct HelpComShowToHelp {
  yl::Ref<HelpTipHelperComponent> helpTipComponent;
  int helpTipID = 0;
};
struct InterDropData {
  yl::Ref<Interactable_DropObject> inter_dropObject;
  std::string targetChar;
  int ID = 0;
};
struct CustomData {
  int ID = 0;
};

class SceneHelpTipHelper : public MonoSingleton<SceneHelpTipHelper> {
 public:
  static constexpr bool kSceneService = true;

  std::vector<TriggerToHelp> add_triggerToHelp;
  std::vector<DialogToHelp> add_dialogToHelp;
  std::vector<HelpComShowToHelp> add_interGoToHelp;
  std::vector<CustomData> add_CustomTohelp;
  std::vector<TriggerToHelp> remove_triggerToHelp;
  std::vector<HelpComShowToHelp> remove_disEnableToHelp, remove_destoryToHelp, remove_interGoToHelp;
  std::vector<InterDropData> remove_InterDropTohelp;
  std::vector<CustomData> remove_CustomTohelp;
  yl::Ref<UI_Tip> helpTipSystem;

  // For chapter scripts: ids listed in add_CustomTohelp / remove_CustomTohelp only.
  void AddHelpTip(int tipID, bool isPlayAudio = true);
  void RemoveHelpTip(int tipID, bool isPlayAudio = true);

  void Start() override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for "addAreas" and "removeAreas".
  void DeclareFields(yl::Fields& f) override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  UI_Tip* Tip();
  void Apply(bool add, int tipID);
  void ListenToAreas(std::vector<TriggerToHelp>& list, bool add);
  void AreaFired(std::vector<TriggerToHelp>& list, TriggerEvent* zone, TriggerType t, int tipID, bool add);
  void ListenToMarks(std::vector<HelpComShowToHelp>& list, yl::Event<yl::GameObject*> HelpTipHelperComponent::*event,
                     bool add);
  std::vector<yl::Subscription> subs_;
};

// The tip panel of the UI root (or the one set on the script); a missing panel is logged with
// the name of the script that asked.
UI_Tip* SceneTipPanel(yl::Ref<UI_Tip>& cached, const char* who);
