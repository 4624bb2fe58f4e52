/*
 * Four components that share one camera but can be placed separately. Their public fields are the
 * scene's settings, and camera references left empty are looked up in Start, or on first use in
 * CameraAdjustor. CameraFollow drives itself with a routine, while the lens and parallax parts
 * register with an update centre in Start and leave it when destroyed or disabled.
 */
#pragma once
// The main camera follows the hero sideways and never shows past the level's limits; beside it
// the screen fit, foreground lenses that slide against the camera and parallax layers.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/driver/Driver.h"
#include "engine/render/Camera.h"
#include "game/core/MonoUpdateCenter.h"

class CameraFollow : public yl::Component, public yl::IDriverQueryable {
 public:
  bool isFollow = true;
  // Added to the target's x, so a positive value keeps the camera to the right of the target.
  float offsetX = 0;
  bool isFollowY = false;
  yl::Ref<yl::Camera> camera;
  yl::Ref<yl::Transform> followTarget;
  // Share of the remaining distance covered per second, before the cap in FollowTarget; higher is
  // stiffer.
  float movelerpSpeed = 6;
  yl::Ref<yl::Transform> boundsLeftPos, boundsRightPos;
  // World limits for the view's edges, not for the camera's centre; either may be left empty.
  yl::Ref<yl::Transform> clampLeftPos, ClampRightPos;
  // Half the view's width in world units, zero until Start has found a camera.
  float acpectLength = 0;
  bool isFixedUpdateFollow = true;

  yl::Camera* GetCamera() const { return camera.Get(); }
  yl::Vec3 CurrentMainCameraPos() const;
  // One smoothing pass over `dt` seconds.
  void FollowTarget(float dt);
  // The step must match the wait used by FollowLoop, or the easing would run at the wrong rate.
  void FollowTarget() { FollowTarget(isFixedUpdateFollow ? yl::Time::fixedDeltaTime : yl::Time::deltaTime); }
  void ClampPos();
  void SetFollowType(bool isFixedUpdate) { isFixedUpdateFollow = isFixedUpdate; }
  void DoShakeCamera();

  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  yl::Transform* CamTransform() const;
  float LeftEdge() const;
  float RightEdge() const;
  yl::Routine FollowLoop();
};

class CameraAdjustor : public yl::Component {
 public:
  yl::Ref<yl::Camera> currCamera;
  bool isFixed = false;
  yl::Vec2 designResolution{1920, 1080};
  // The size used when the platform is not a phone.
  float fixedOrthographicSize = 5.4f;
  // The viewport chosen for the screen (x, y, w, h in 0..1); the renderer draws full screen.
  yl::Rect viewport{0, 0, 1, 1};

  bool isUnFixed() const { return !isFixed; }
  yl::Camera* CurrCamera();
  void SetMatch(float width, float height);

  void DeclareFields(yl::Fields& f) override;
  void Awake() override;
};

class CameraLensForScene : public yl::Component, public IGameFixedUpdateHandler {
 public:
  float moveSpeedRatio = 0;
  yl::Ref<CameraFollow> camera_Follow;
  // Where the camera and this object stood at Start; every later shift is measured from this pair.
  yl::Vec3 baseCameraPos, basePos;

  void OnFixedUpdate(float dt) override;
  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  // Leaves the update centre so that it is not left holding a destroyed handler.
  void OnDestroy() override { UnRegisterFixedUpdate(); }
};

class CameraParallax : public yl::Component, public IGameUpdateHandler {
 public:
  struct ParallaxData {
    float speedRatio = 0;
    bool isFlip = false;
    std::vector<yl::Ref<yl::Transform>> transArray;
  };
  yl::Ref<yl::Camera> mainCamera;
  // A rate, not a duration: it is multiplied by dt and capped at 1, so 30 applies the whole
  // movement once a frame lasts 1/30 second or longer.
  float smoothTime = 30;
  std::vector<ParallaxData> parallaxDatas;
  yl::Vec3 lastCameraPos;
  yl::Ref<yl::Transform> cameraTrans;

  void OnUpdate(float dt) override;
  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override;
  void OnDisable() override { UnRegisterUpdate(); }
};
