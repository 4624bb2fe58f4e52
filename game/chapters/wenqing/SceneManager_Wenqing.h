#pragma once
// The night chapter: suns dragged into the sky brighten the country step by step (the owl falls
// asleep, the bats leave, the star gives way), a tree falls, a breath clears the fog off the
// river, and at the end the camera looks back over the two musicians as they fade away.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Tween.h"
#include "engine/render/Light2D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/wenqing/WenqingRules.h"
#include "game/flow/SceneManagerBase.h"
#include "game/ui/HermiteCurve.h"

class CameraFollow;
class Interactable_DropObject;
class Interactable_Object;
class NPC_Huqiu;
class NPC_Liezi;
class PlayerCtrl;
class SingleCharController;

class SceneManager_Wenqing : public SceneManagerBase {
 public:
  static constexpr float kSunY = 4.3f, kSunSpeed = 2;
  static constexpr int kRiseTip = 104001;
  static constexpr int kTalkStartLine = 10402001;
  static constexpr int kClosingLine = 10403001;
  static constexpr float kPanX = 54.1f, kPanTime = 3;
  static constexpr float kStarX = 15.76f, kStarY = 4.14f;

  // true: night, false: day.
  yl::Event<bool> OnChangeSceneThemeEvent;

  yl::Ref<CameraFollow> cameraFollow;
  yl::Ref<NPC_Huqiu> npc_Huqiu;
  yl::Ref<NPC_Liezi> npc_Liezi;
  yl::Ref<TriggerEvent> trigger_backToTalk;
  std::vector<yl::Ref<Interactable_Object>> interable_Ris;
  yl::Ref<Interactable_Object> interable_Star;
  yl::Ref<Interactable_Object> inter_fa;
  yl::Ref<Interactable_DropObject> interDrop_tree;
  yl::Ref<Interactable_DropObject> interDrop_Chui;
  yl::Ref<yl::Light2D> light2D;
  HermiteCurve lightCurve, colorCurve;
  std::vector<yl::Ref<yl::SpriteRenderer>> sceneSps;
  std::vector<yl::Ref<yl::MeshRenderer>> meshRens;
  yl::Ref<yl::ParticleSystem> fogParticleSystem;
  int sunCount = 0;
  yl::Ref<PlayerCtrl> playerCtrl;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  // One step brighter or darker.
  void ChangeTheme(bool brighter);
  void OnSunPutUp(Interactable_Object* sun);
  void OnSunTaken(Interactable_Object* sun);
  void FellTree();
  void ClearFog();
  void StartClosingPan();

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Besides the base's: "sunCount", "night", "starShown", "treeDown", "fogGone", "panning",
  // "panDone".
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void ApplyLook(const wenqing::ThemeStep& s);
  void OfferStar();
  void OnGlyph(SingleCharController* glyph);
  yl::Vec3 CameraLocal() const;

  bool night_ = true, treeDown_ = false, fogGone_ = false, panning_ = false, panDone_ = false;
  float camBackX_ = 0;
};
