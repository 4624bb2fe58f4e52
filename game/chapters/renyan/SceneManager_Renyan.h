#pragma once
// The mountain chapter: a roadblock burnt or chopped away, ramps raised and dropped with the stick
// on the way up, the balance to level (which the camera leans towards while the hero climbs), and
// the child who leads the hero through the door at the top.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/flow/SceneManagerBase.h"

class BalanceMgr;
class CameraFollow;
class Interactable_DropObject;
class JoyStick;
class NPC_Renyan_Baby;
class AI_Renyan_Player;

class SceneManager_Renyan : public SceneManagerBase {
 public:
  static constexpr int kBalanceTip = 105001;
  static constexpr int kDoorLine = 10503001;
  static constexpr int kBalancedLine = 10506001;
  static constexpr const char* kDoorOpenState = "open";
  static constexpr float kBurnTime = 1.2f, kChopTime = 1, kDoorTalkDelay = 1.5f;

  yl::Ref<Interactable_DropObject> interable_dropObj_luzhang;
  yl::Ref<Interactable_DropObject> interable_dropObj_Door;
  yl::Ref<JoyStick> joyStick;
  yl::Ref<BalanceMgr> balanceMgr;
  yl::Ref<yl::GameObject> ground_leftUp, ground_platfrom, ground_platfrom2, ground_balance, ground_balanceright,
      groundRight_platfrom2, groundRight_platfrom3, groundRight1, groundRight2, groundRight3, groundBigRight1,
      groundBigRight2;
  yl::Ref<TriggerEvent> ground_platfrom2Exit;
  yl::Ref<yl::Animator> doorAnima;
  yl::Ref<NPC_Renyan_Baby> npc_Baby;
  yl::Ref<AI_Renyan_Player> AI_renyan_Player;
  yl::Ref<yl::GameObject> obstacle_balance;
  yl::Vec2 playerArea{31, 37.65f};
  yl::Vec2 playerArea2{37.65f, 44.65f};
  float cameraOffsetX = 6.96f;
  bool IsPlayUpdate = true;
  yl::Ref<CameraFollow> cameraFollow;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void Update() override;

  void OnRoadblockDrop(const std::string& ch);
  void OnDoorDrop();
  void OnBalanced();
  // One physics step of the hero standing on `ground`.
  void SwitchRamps(yl::GameObject* ground);

  void ReadSettings(yl::SettingsReader& r) override;
  // Besides the base's: "roadblock" (standing, burning, chopping, gone), "doorOpen", "balanced",
  // "cameraOffset", "leftUp", "balanceRamp", "right1", "right2".
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  float StickH() const;
  float StickV() const;
  void RoadblockGone();
  std::string roadblock_ = "standing";
  bool doorOpen_ = false, balanced_ = false, ending_ = false;
};
