#pragma once
// The chapter of the traveller without feet: he waits by a broken road. Feet, then shoes, flowers
// and an umbrella are given to him and the road is laid; then he talks, turns and walks off along
// it, and a bridge appears where he ends. Rain from the sky opens the flower; a chrysanthemum is
// a small gift of its own.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class NPC_Wuzu_Wuzuren;
class RainEffect;

class SceneManager_Wuzu : public SceneManagerBase {
 public:
  static constexpr int kMeetDialog = 11501001;
  static constexpr int kLeaveDialog = 11502001;
  static constexpr int kJuhuaTip = 115002;
  static constexpr float kJuhuaDelay = 0.2f;
  static constexpr float kRainLight = 0.85f, kRainDim = 0.6f, kRainIntensity = 0.305f;
  static constexpr float kFollowDelay = 3, kFollowFade = 0.5f, kFollowPause = 0.6f;
  static constexpr float kBridgeFade = 2;

  yl::Ref<Interactable_DropObject> interDrop_wuzuren, interDrop_Rain, interDrop_San;
  yl::Ref<Interactable_Object> inter_Road, inter_follow, inter_Juhua;
  yl::Ref<NPC_Wuzu_Wuzuren> npc_Wuzuren;
  yl::Ref<TriggerEvent> triggerEvent_Dialog;
  yl::Ref<yl::GameObject> trigger_DialogQiao, obstacleQiao;
  yl::Ref<yl::SpriteRenderer> qiao;
  std::shared_ptr<yl::AudioClip> audioClipQiao;
  yl::Ref<RainEffect> rain;
  yl::Ref<yl::SpriteRenderer> followRenderer;
  yl::Sprite followBig;
  yl::Ref<yl::GameObject> sangu;
  yl::Ref<yl::Light2D> mainLight;
  bool haveRoad = false;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override;

  void DropOnWuzuren(const std::string& ch);
  // Starts the parting dialogue once the road is laid and every gift given.
  void CheckCondition();
  void Rain();
  void Bridge();

  void ReadSettings(yl::SettingsReader& r) override;
  // Besides the base's: haveRoad, rained, parted (the parting dialogue started), bridge.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Withdraw(int tipID);
  void LayRoad();
  bool rained_ = false, parted_ = false, bridged_ = false;
};
