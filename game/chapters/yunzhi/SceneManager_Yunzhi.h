#pragma once
// The cloud-and-pond chapter. The floating stones (AI_Yunshang_fushi) and the gate that opens the
// way over them live in the scene; the script keeps the pond: lotus leaves that bob on the water
// and splash when put back, all of them carried back upstream whenever anything reaches the
// pond's outflow, the tablet whose character comes back once used, and the shrimp that, dropped into the cage, stays in it as part of the cage.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MiscTip;
class MiscTriggerOrCollision;

class SceneManager_Yunzhi : public SceneManagerBase {
 public:
  static constexpr const char* kLower = "下";
  static constexpr float kShrimpInCageDelay = 1.0f;
  static constexpr float kLeafHide = 0.5f;
  static inline const yl::Vec3 kShrimpInCagePos{-0.085f, -0.186f, 0};
  static constexpr float kShrimpInCageScale = 0.7928443f, kShrimpInCageAngle = -61.998f;
  static inline const yl::Vec2 kShrimpInCageBox{3.31f, 2.4f};
  static constexpr float kShrimpFreeScale = 0.8493f;
  static inline const yl::Vec2 kShrimpFreeBox{1.18f, 1.19f};
  static inline const yl::Vec3 kLeafBob{0, 0.05f, 0};
  static constexpr float kUpstreamXMin = 23, kUpstreamXMax = 27.5f, kUpstreamYMin = -3.4f, kUpstreamYMax = -2;

  // Scene settings, in this order.
  yl::Ref<Interactable_DropObject> inter_dropXia;
  yl::Ref<Interactable_Object> inter_xia;
  yl::Ref<Interactable_Object> inter_longzi;
  std::vector<yl::Ref<Interactable_Object>> inter_heye;
  yl::Ref<MiscTriggerOrCollision> triggerOrCollision;
  yl::Ref<MiscTip> tip_longzi;
  std::shared_ptr<yl::AudioClip> audioHeyeDrop;
  // The stone tablet whose "下" comes back after its glyph is used on a stone.
  yl::Ref<Interactable_Object> inter_shibei;
  static constexpr float kTabletBack = 0.8f;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void ShrimpIntoCage();
  void ShrimpLifted();
  void LeafBack(Interactable_Object* leaf);
  void LeavesUpstream();
  void TabletBack();

  bool ShrimpInCage() const { return shrimpInCage_; }
  int Respawns() const { return respawns_; }
  int Splashes() const { return splashes_; }
  // Driver: "shrimpInCage", "respawns", "splashes".
  void DeclareFields(yl::Fields& f) override;

 private:
  yl::Vec3 tabletHome_{};
  bool shrimpInCage_ = false;
  int respawns_ = 0, splashes_ = 0;
};
