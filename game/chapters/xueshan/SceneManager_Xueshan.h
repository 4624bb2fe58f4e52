#pragma once
// The snow slope: a figure lies freezing by the rescuer. A wall against the wind, a lit stove and
// a cloth over him make a shelter; then the rescuer lifts him and asks the hero for warmth (the
// heat that rises from the kettle on the lit stove). Snow covering a stone is swept with "扫" or
// melted with "火"; taking the valley's hush sends the slope's animals running. "热" never turns
// back into a world object.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class AI_Xueshan_MiscAnima;
class Interactable_DropObject;
class Interactable_Object;
class NPC_Xueshan_Huqiu;
class TriggerEvent;

// The three things the shelter needs; the rescuer speaks when all are there.
struct XueshanShelter {
  bool lit = false, wall = false, cloth = false;
  bool Ready() const { return lit && wall && cloth; }
};

// The broom's sweep: six swings, each taking a sixth of the snow's full alpha.
struct XueshanSweep {
  static constexpr int kSwings = 6;
  static float AlphaAfter(int swings) {
    if (swings <= 0) return 1;
    if (swings >= kSwings) return 0;
    return 1.f - float(swings) / kSwings;
  }
};

class SceneManager_Xueshan : public SceneManagerBase {
 public:
  static constexpr int kShelterDialogue = 10905001, kStoveTip = 109001;
  static constexpr float kShelterDelay = 1, kGlide = 0.3f, kHeatDelay = 2;
  static constexpr float kSwing = 0.4f, kSwingFade = 0.2f, kBroomFade = 0.4f, kMelt = 2.4f;
  static constexpr float kCoverFade = 0.5f, kKettleHide = 0.5f;
  static inline const yl::Vec3 kHeatOffset{-0.43f, -0.117f, 0};

  // Scene settings, in this order.
  std::vector<yl::Ref<Interactable_Object>> interFengs;
  yl::Ref<Interactable_Object> inter_fangzi, inter_You, inter_Qiang;
  yl::Ref<Interactable_Object> inter_re, inter_Bi, inter_Lu, inter_Bu, inter_Hu;
  yl::Ref<Interactable_DropObject> inter_Drop_wall, inter_Drop_lu, inter_Drop_Snow;
  yl::Ref<TriggerEvent> triggerDubbing_liezi, triggerDubbing_Huqiu, triggerSuccess;
  yl::Ref<NPC_Xueshan_Huqiu> npc_huqiu;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;
  std::vector<yl::Ref<AI_Xueshan_MiscAnima>> animas;
  std::vector<yl::Ref<yl::SpriteRenderer>> walls;
  yl::Ref<yl::GameObject> obstacleWall;
  std::shared_ptr<yl::AudioClip> saoxue, rongxue, audioBu, fireHuolu;
  yl::Ref<yl::Collider2D> colliderQingpu;
  bool islu_Fire = false, islu_HaveHu = false, isHaveWall = false, isHaveBu = false, ishaveLuFire = false,
       isAnimaRun = false;

  bool IsHaveWall() const { return isHaveWall; }
  void IsHaveWall(bool v) { isHaveWall = v; CheckShelter(); }
  bool IsHaveBu() const { return isHaveBu; }
  void IsHaveBu(bool v) { isHaveBu = v; CheckShelter(); }
  bool IsHaveLuFire() const { return ishaveLuFire; }
  void IsHaveLuFire(bool v) { ishaveLuFire = v; CheckShelter(); }

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void OnWallDrop();
  void OnStoveDrop(const std::string& ch);
  void OnSnowDrop(const std::string& ch);
  void OnStovePutBack();
  void OnClothDropped();
  void AnimalsRun();
  void CheckShelter();
  // Swings of the broom so far (0 to 6) and whether the snow is gone.
  int Swings() const { return swings_; }
  bool SnowGone() const { return snowGone_; }
  // Times all three were there (each may start the rescuer's dialogue).
  int ShelterChecks() const { return shelterChecks_; }

  void DeclareFields(yl::Fields& f) override;

 private:
  void KettleCheck();
  void SnowCleared();
  yl::SpriteRenderer* SnowSprite() const;
  int swings_ = 0, shelterChecks_ = 0;
  bool snowGone_ = false, clearing_ = false, heatShown_ = false;
};
