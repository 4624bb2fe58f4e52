#pragma once
// The cave chapter: the hero walks in from the ledge; a candle he carries lights his way; the big
// stone crumbles; the fire moves to the lamp by the lift; a lever swings the stone bridge over the
// pool, and the bridge carries whoever stands on it; three insects held at once earn an
// achievement; the lift takes the hero up and the chapter ends. Dialogue voices sound as in a
// cave. Small reactions (tips, dialogue, the lift's lamp) are wired in the scene.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider2D.h"
#include "game/flow/SceneManagerBase.h"

class AI_Antan_Butter;
class Interactable_DropObject;
class Interactable_Object;
class RideCarrier;
class TweenLift;

class SceneManager_Antan : public SceneManagerBase {
 public:
  static constexpr int kInsectAchievement = 101;
  static constexpr int kInsectsForAchievement = 3;
  static constexpr float kWalkInDelay = 0.34f;
  static constexpr float kFireMoveTime = 0.1f;
  static constexpr const char* kDraggedLayer = "OverPlayer";
  static constexpr const char* kSceneLayer = "SceneGo";
  static inline const yl::Vec3 kFirePlace{11.439f, 1, 0};

  // Scene settings.
  yl::Ref<TriggerEvent> triggerDianti;
  yl::Ref<Interactable_Object> inter_lazhu;
  yl::Ref<Interactable_Object> inter_fire;
  yl::Ref<Interactable_DropObject> interDrop_BigStore;
  yl::Ref<Interactable_DropObject> interDrop_player;
  yl::Ref<Interactable_DropObject> interDrop_fire;
  yl::Ref<yl::GameObject> qiaoGround;
  yl::Ref<yl::Transform> start1Pos;
  yl::Ref<AI_Antan_Butter> butterAI_2;
  std::vector<yl::Ref<Interactable_Object>> inter_chongs;

  // Running state.
  int chongCount = 0;
  yl::Ref<PlayerCtrl> playerCtrl;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void CustomCutscenes() override;
  void OnEndCutscenes() override;

  void HeroGetsCandle();
  void StoneCrumbles();
  void FirePlaced();
  void FireTakenAgain();
  void CandleDragged(bool dragging);
  void InsectTaken();
  void InsectPutBack();
  void LiftRide();
  // A zone's restart: the hero fell where there is no way back.
  void RestartByZone(yl::Collider2D* entering);

  void ReadSettings(yl::SettingsReader& r) override;
  // "RestartByZone", "LiftRide", besides the base's.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Besides the base's: chongCount, candle, stoneCrumbled, firePlaced, lifting, onBridge.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Routine WalkIn();
  RideCarrier* BridgeCarrier() const;
  bool candle_ = false, stoneCrumbled_ = false, firePlaced_ = false, lifting_ = false;
};
