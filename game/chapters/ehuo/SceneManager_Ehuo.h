#pragma once
// The moth chapter, at night in a study: "长" dropped on the dry branch grows it into a bough
// across the gap in the floor; "昶" (long days) dropped on the cocoon runs days and nights past
// the window until the moth hatches and perches; the bamboo screen, once stood on its place,
// takes the moth's shadow, and when the candle has been held two seconds where the shadow fits
// the outline, the moth flies into the flame and burns; the door beyond opens.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class AI_Ehuo_DataTime;
class AI_Ehuo_Moth;
class Interactable_DropObject;
class Interactable_Object;

class SceneManager_Ehuo : public SceneManagerBase {
 public:
  static constexpr float kBuY = -1.436f, kJuY = 0.014f, kSettleTime = 0.2f;
  static constexpr int kHatchDialogue = 11301003;
  static constexpr float kScreenDelay = 0.4f, kScreenAlpha = 0.7f;
  static inline const yl::Vec2 kGrownArea{49.78f, 10.86912f};

  yl::Ref<Interactable_Object> inter_bu, inter_ju1, inter_ju2;
  yl::Ref<Interactable_Object> inter_lian;
  yl::Ref<Interactable_DropObject> interDrop_shuzhi;
  yl::Ref<Interactable_DropObject> interDrop_jian;
  yl::Ref<yl::GameObject> goGround1, goGround2;
  yl::Ref<AI_Ehuo_DataTime> dataTimeMgr;
  yl::Ref<AI_Ehuo_Moth> ai_moth;
  yl::Ref<yl::SpriteRenderer> shadowDeskSr;
  yl::Ref<yl::Renderer> skeRenderer;
  yl::Ref<yl::GameObject> obstacleGround1, obstacleGround2;
  std::shared_ptr<yl::AudioClip> audiolian;
  yl::Ref<yl::BoxCollider2D> boxCollider2DCharCan;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void DeclareFields(yl::Fields& f) override;

  void RaiseScreen();
  void LowerScreen();
  void GrowPath();
  void RipenCocoon();
  void MothDied();

 private:
  void Settle(Interactable_Object* o, float y);
  bool pathGrown_ = false, lapseStarted_ = false, hatched_ = false, wayOpen_ = false;
};
