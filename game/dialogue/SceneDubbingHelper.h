#pragma once
// Starts a chapter's voiced dialogues: when the hero reaches a place, when a character is dropped
// on an object, or when the chapter script asks. Each starts at most once per visit of the scene.
// Areas and drop targets report through scene-wired actions on this object:
//   "OnAreaEvent" [triggerType, dubbingID] and "OnDrop" [dubbingID, droppedChar].
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/driver/Driver.h"
#include "game/core/MonoSingleton.h"

class UI_Dialogue;

enum class TriggerType { Trigger = 1, Collision = 2, Custom = 4 };

struct SceneDubbbingDataItem {
  TriggerType triggerType = TriggerType::Trigger;
  yl::Ref<yl::GameObject> triggerGo;
  bool isAutoDestoty = true;
  int dubbingID = 0;
  bool isDialogOver = false;
  yl::BindableEvent toDo;
  bool IsNotCustom() const { return triggerType != TriggerType::Custom; }
};

struct SceneDubbbingDropItem {
  yl::Ref<yl::GameObject> Interactable_DropObject;
  std::string targetStr;
  int dubbingID = 0;
  bool isDialogOver = false;
};

class SceneDubbingHelper : public MonoSingleton<SceneDubbingHelper>, public yl::IDriverQueryable {
 public:
  std::vector<SceneDubbbingDataItem> list_dubbingDatas;
  std::vector<SceneDubbbingDropItem> list_dubbingDropDatas;
  yl::Ref<UI_Dialogue> dubbingSystem;

  void TriggerCustomDialogue(int dialogID);
  // The area of entry `index` reported the hero.
  void OnAreaFired(size_t index);
  // The drop target of entry `index` took `dropped`.
  void OnDropFired(size_t index, const std::string& dropped);

  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Play(int id);
};

// Reads a trigger type written as a number (1, 2, 4) or a name ("Trigger", "Collision", "Custom").
bool ParseTriggerType(const std::string& s, TriggerType& out);
