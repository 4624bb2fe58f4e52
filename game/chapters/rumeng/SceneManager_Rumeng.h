#pragma once
// The dream chapter: an opening cutscene, two suns whose taking dims the daylight, a stone that
// shatters and a bridge that collapses when given the right characters, and the fall through the
// gap that ends the chapter.
#include <memory>

#include "engine/anim/PlayableDirector.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Light2D.h"
#include "game/flow/SceneManagerBase.h"

class AI_Rumeng_Butter;
class CameraParallax;
class Interactable_DropObject;
class Interactable_Object;
class SceneUniversalMgr;

class SceneManager_Rumeng : public SceneManagerBase {
 public:
  // The daylight while a sun is out of the sky.
  static constexpr yl::Color kDimColor{240 / 255.f, 246 / 255.f, 245 / 255.f, 1};
  static constexpr float kDimIntensity = 0.83f;

  yl::Ref<yl::Light2D> sunLight;
  yl::Ref<AI_Rumeng_Butter> ai_butter;
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Ref<TriggerEvent> trigger_PlayerSuccess;
  yl::Ref<Interactable_Object> inter_yang, inter_Ri;
  yl::Ref<Interactable_DropObject> interDrop_Stone, interDrop_zhuiqiao;
  yl::Ref<yl::GameObject> posuiStone;
  yl::Ref<yl::PlayableDirector> playableDieector;
  yl::Ref<CameraParallax> cameraParallax;
  std::shared_ptr<yl::AudioClip> audioClip_zhui;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void CustomCutscenes() override;
  void OnEndCutscenes() override;

  void SunTaken();
  void SunReturned();
  void StoneShatters();
  void BridgeFalls();
  void PlayerReachedEnd();
  bool BridgeFallen() const { return bridgeFallen_; }

  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void TweenLight(yl::Color color, float intensity);
  bool bridgeFallen_ = false, stoneShattered_ = false, ending_ = false;
};
