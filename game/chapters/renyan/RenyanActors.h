#pragma once
// The child by the door, who walks through it once the door opens and the talk ends, and the
// hero's walk after her that ends the chapter.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "game/world/RoleTalkBase.h"

class Interactable_DropObject;
class PlayerCtrl;
class NPC_Renyan_Baby;

class AI_Renyan_Player : public yl::Component, public yl::IDriverQueryable {
 public:
  yl::Event<> OnEnterDoor;
  yl::Ref<NPC_Renyan_Baby> baby;
  yl::Ref<PlayerCtrl> playerCtrl;
  std::vector<yl::Ref<yl::Transform>> path;  // in front of the door, inside it
  bool isTalkEnd = false;

  void Start() override;
  void Update() override;
  void DeclareFields(yl::Fields& f) override;
  // isTalkEnd, walking, entered.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void WalkIn();
  bool walking_ = false, entered_ = false;
  yl::Subscription lineSub_;
};

class NPC_Renyan_Baby : public RoleTalkBase, public yl::IDriverQueryable {
 public:
  yl::Ref<AI_Renyan_Player> player;
  yl::Ref<Interactable_DropObject> Interactable_DropObject_door;
  std::vector<std::string> animaList{"sad", "sad_talk", "idle", "talk", "walk"};
  std::vector<yl::Ref<yl::Transform>> enterDoorPath;
  bool isBabyEnterDoor = false;

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;
  void StartEnterDoor();
  void Update() override;
  float T() const { return t_; }

  void ReadSettings(yl::SettingsReader& r) override;
  // isBabyEnterDoor, walking, t.
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;

 private:
  bool walking_ = false;
  float t_ = 0;
};
