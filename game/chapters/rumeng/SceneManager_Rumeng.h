#pragma once
// The dream chapter: an opening cutscene, then free play until the hero drops through the gap of
// the fallen bridge into the end zone. The reactions to the player's characters (the daylight
// dimming while a sun is out of the sky, the stone shattering, the bridge collapsing and the
// butterfly leaving) are wired in the scene over the shared actors and the chapter store.
#include <memory>

#include "engine/anim/PlayableDirector.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/Light2D.h"
#include "game/flow/SceneManagerBase.h"

class AI_Rumeng_Butter;
class CameraParallax;
class SceneUniversalMgr;

class SceneManager_Rumeng : public SceneManagerBase {
 public:
  static constexpr float kEndDelay = 0.8f;

  yl::Ref<yl::Light2D> sunLight;
  yl::Ref<AI_Rumeng_Butter> ai_butter;
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Ref<TriggerEvent> trigger_PlayerSuccess;
  yl::Ref<yl::PlayableDirector> playableDieector;
  yl::Ref<CameraParallax> cameraParallax;
  std::shared_ptr<yl::AudioClip> audioClip_zhui;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void CustomCutscenes() override;
  void OnEndCutscenes() override;

  void PlayerReachedEnd();

  // Besides the base's fields the driver asks for "ending", "lightIntensity", and the store's
  // "bridgeFallen" and "stoneShattered" as true/false.
  void DeclareFields(yl::Fields& f) override;

 private:
  bool ending_ = false;
  yl::Subscription endSub_, cutsceneSub_;
};
