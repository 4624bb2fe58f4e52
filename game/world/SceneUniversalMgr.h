#pragma once
// The scene's meeting point: the hero, the camera rig, the press effect, the character panel and
// the scene canvas, and the world queries several components share (pointer to world, what lies
// under the pointer, whether a placed object stands inside the ground, the flying reward).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/core/MonoSingleton.h"

class CameraFollow;
class FX_PickUp;
class PlayerCtrl;
class CharsManager;
class JoyStickManager;

class SceneUniversalMgr : public MonoSingleton<SceneUniversalMgr>, public yl::IDriverQueryable {
 public:
  static constexpr bool kSceneService = true;
  // Scene settings.
  yl::Ref<yl::Canvas> sceneCanvas;
  yl::Ref<CameraFollow> cameraFollow;
  yl::Ref<FX_PickUp> fX_PickUp;
  yl::Ref<PlayerCtrl> playerCtrl;
  yl::Ref<JoyStickManager> joyStickMgr;
  yl::Ref<CharsManager> charManager;
  std::string fx_effectTemplate;  // template name of the reward effect
  std::vector<yl::Ref<yl::Collider2D>> groundCollider2D;
  // Where the reward flies: the UI root's "more" button; this marker stands in when the scene
  // has no UI root.
  yl::Ref<yl::Transform> flyTarget;
  // Layer pairs that never touch in this scene (the hero walks through the objects it can take).
  std::vector<std::pair<std::string, std::string>> ignoreLayerPairs;

  yl::Camera* MainCamera() const;
  yl::Camera* UICamera() const;

  // Pointer (screen pixels) to the world plane.
  yl::Vec2 GetCurrentWorldPos(yl::Vec2 screenPos) const;
  // Every collider under the pointer's current position; -1 is the default ray mask.
  std::vector<yl::RaycastHit2D> GetRayResult(int layerMask) const;
  // True when the object's position lies in none of the ground colliders; false when it lies
  // inside one, with `point` the surface above it when the downward ray from height 50 meets it.
  bool ObjectOnGround(yl::GameObject* go, std::optional<yl::Vec3>& point) const;
  // The reward effect flying from `base` to the UI over `duration`.
  void CreateFXEffect(yl::Vec3 base, float duration);
  yl::Vec3 FlyTargetPos() const;

  void ReadSettings(yl::SettingsReader& r) override;
  void Awake() override;
  void OnDestroy() override;
  // "wordsReady": the character library has loaded, so characters can be taken.
  bool DriverGet(const std::string& name, std::string& out) const override;
};
