#pragma once
// The village chapter: the hero takes "睡" from the dog's bed and the dog wakes, barks and bars
// the lane until it is fed; "锤" breaks the wall the scholar reads behind, and he stands up,
// scolds and runs off; "补", dropped from the wall's far side, mends it by running the break
// backwards, which opens the lane to the well; the hero climbs down the well and out below.
// A "睡" glyph never turns back into a world object.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class NPC_Rushi_Dog;
class NPC_Rushi_Shusheng;
class TriggerEvent;

// When the broken wall takes a drop: only from its far side.
struct RushiWallRule {
  static constexpr float kFarSideX = 19.3f;
  static bool OpenForDrops(bool broken, float heroLocalX) { return broken && heroLocalX > kFarSideX; }
  // The scene tip for a matching character dropped on the closed wall: 106003 while it waits for
  // "锤", 106004 while it waits for "补"; 0 for anything else.
  static int ClosedTip(const std::vector<std::string>& accepted, const std::string& ch);
};

class SceneManager_Rushi : public SceneManagerBase, public IGameUpdateHandler {
 public:
  static constexpr const char* kSleep = "睡";
  static constexpr const char* kHammer = "锤";
  static constexpr const char* kMend = "补";
  static constexpr int kBreakHelpTip = 106001, kMendHelpTip = 106002;
  static constexpr int kBrokenDialogue = 10603001, kWellDialogue = 10604001;
  static constexpr float kStandDelay = 0.8f, kInputBackDelay = 1;
  static constexpr float kMendFrom = 0.3f, kMendTime = 1;
  static constexpr float kWellSpeed = 4.5f, kClimbY = -4.59f, kClimbTime = 3, kClimbOut = 3.2f;
  static constexpr float kHeroFade = 0.2f, kWellTalkDelay = 0.5f;
  static inline const yl::Vec3 kWellExit{39.95f, -3.46f, 0};

  // Scene settings.
  yl::Ref<Interactable_DropObject> interactable_DropObject_Wall;
  yl::Ref<Interactable_DropObject> interactable_DropObject_Dog;
  yl::Ref<Interactable_Object> inter_Shui;
  yl::Ref<TriggerEvent> trigger_DialogWall;
  yl::Ref<TriggerEvent> trigger_well;
  yl::Ref<SceneUniversalMgr> sceneUniversalMgr;
  yl::Ref<yl::SkeletonAnimation> wallSkel;
  yl::Ref<NPC_Rushi_Shusheng> npc_shusheng;
  yl::Ref<NPC_Rushi_Dog> npc_dog;
  yl::Ref<yl::SpriteRenderer> jingzhezhao;
  yl::Ref<yl::GameObject> obstacleWallLeft, obstacleWallRight;
  std::shared_ptr<yl::AudioClip> audioClipQiangChui, audioClipQiangFix;
  yl::Ref<yl::Transform> jingPos1;
  yl::Ref<yl::GameObject> obstacleGang;
  yl::Ref<yl::SkeletonAnimation> skelPa;
  yl::Ref<yl::GameObject> wellShaft;  // the shaft drawn open while he climbs it
  std::shared_ptr<yl::AudioClip> clipPa;

  // Running state.
  yl::TrackEntryPtr track;
  bool isWallBroke = false;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}
  void OnUpdate(float dt) override;

  void OnWallDrop(const std::string& ch);
  void OnWallRefused(const std::string& ch);
  void OnShuiTaken();
  void OnDogFed();
  void WallZoneEntered();
  void WellEntered();
  void FollowWith(yl::Transform* t);

  // Scene fields; the driver also asks for "wall" (whole, broken, mended), "wallOpen", "climbing",
  // "climbed", "heroX" (the hero's local x), "farSide" (beyond the wall's far-side line).
  void DeclareFields(yl::Fields& f) override;
  void OnDestroy() override;

 private:
  void BreakWall();
  void MendWall();
  void SetWallCollider(bool on);
  bool mended_ = false, climbing_ = false, climbed_ = false;
};
