#pragma once
// The farming chapter by the river: grain from the field is hulled in the mortar, the tree is cut
// for firewood, fire, wood and rice go into the stove, and the cooked rice given to the old man
// opens the way to the ferry. The stove's three flags are the chapter's own rule; the rest is
// wired in the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class NPC_Shuifu_Chuanfu;

// Which of the stove's three are in; cooking starts when all are.
struct StoveState {
  bool isFireOK = false, isRiceOk = false, isChaiOk = false;
  bool Ready() const { return isFireOK && isRiceOk && isChaiOk; }
};

class SceneManager_ShuiFu : public SceneManagerBase {
 public:
  static constexpr float kCutDelay = 0.45f;
  static constexpr float kCookDelay = 2.3f;
  static constexpr int kStrokes = 4;

  yl::Ref<Interactable_DropObject> inter_DropChongmiji, inter_DropMu, inter_DropChai, inter_DropZao, inter_DropOldMan;
  yl::Ref<Interactable_Object> inter_Chai, inter_Mi, inter_Fire, inter_Rice;
  yl::Ref<TriggerEvent> trigger_Boat;
  yl::Ref<NPC_Shuifu_Chuanfu> npc_chuanfu;
  yl::Ref<yl::Transform> cmjChuizi;
  yl::Ref<yl::GameObject> triggerDialog2, triggerDialog3, obstalcleBoat;
  std::shared_ptr<yl::AudioClip> audioclipChuimj, audioclipWandown, audioclipCutWood;
  yl::Ref<yl::AudioSource> audioSourceWoodFire;
  yl::Ref<yl::SpriteRenderer> sr_rice;
  StoveState stove;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void CutTree();
  void Hull();
  void FireOnWood();
  void Stove(const std::string& ch);
  void ProcessRice();
  void GiveOldMan();
  void Board();
  // The firewood shown or hidden (wired from its OnShow / OnHide): the fire on it sounds along.
  void WoodShown(bool shown);

  void ReadSettings(yl::SettingsReader& r) override;
  // "WoodShown" / "WoodHidden".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Besides the base's: isFireOK, isRiceOk, isChaiOk, cooked, hulled, cut, boarded.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  void Withdraw(int tipID);
  void IntoStove(Interactable_Object* o, yl::Vec3 local, float dur);
  bool cut_ = false, hulled_ = false, cooked_ = false, boarded_ = false, hulling_ = false;
};
