#pragma once
// Starts a chapter's voiced dialogues: when the hero reaches a place, when a character is dropped
// on an object, or when the chapter script asks. Each starts at most once per visit of the scene.
// When the script starts it listens to the areas and drop targets its lists name.
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/driver/Driver.h"
#include "game/core/MonoSingleton.h"

class UI_Dialogue;
class TriggerEvent;
class Interactable_DropObject;
class PlayerCtrl;

enum class TriggerType { Trigger = 1, Collision = 2, Custom = 4 };

struct SceneDubbbingDataItem {
  TriggerType triggerType = TriggerType::Trigger;
  yl::Ref<TriggerEvent> triggerGo;
  bool isAutoDestoty = true;
  int dubbingID = 0;
  bool isDialogOver = false;
  yl::BindableEvent toDo;
  bool IsNotCustom() const { return triggerType != TriggerType::Custom; }
};

struct SceneDubbbingDropItem {
  yl::Ref<::Interactable_DropObject> Interactable_DropObject;
  std::string targetStr;
  int dubbingID = 0;
  bool isDialogOver = false;
};

class SceneDubbingHelper : public MonoSingleton<SceneDubbingHelper> {
 public:
  static constexpr bool kSceneService = true;

  std::vector<SceneDubbbingDataItem> list_dubbingDatas;
  std::vector<SceneDubbbingDropItem> list_dubbingDropDatas;
  yl::Ref<UI_Dialogue> dubbingSystem;
  yl::Ref<PlayerCtrl> player;

  void TriggerCustomDialogue(int dialogID);

  void Start() override;
  void OnDestroy() override;
  // Scene fields; the driver also asks for "waiting" (dubbings not yet over).
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void OnAreaFired(const TriggerEvent* zone, TriggerType type, int dubbingID);
  void OnDropFired(size_t index, const std::string& dropped);
  void Play(int id);
  std::vector<yl::Subscription> subs_;
};

// Reads a trigger type written as a number (1, 2, 4) or a name ("Trigger", "Collision", "Custom").
bool ParseTriggerType(const std::string& s, TriggerType& out);

// Subscribes `fire` to the hero-entry (Trigger) or hero-touch (Collision) event of `zone`; an
// empty hold for Custom entries and missing zones.
yl::Subscription ListenToArea(TriggerEvent* zone, TriggerType type, std::function<void()> fire);
