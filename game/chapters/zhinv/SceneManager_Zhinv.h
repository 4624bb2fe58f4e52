#pragma once
// The weaver girl's chapter: she names the colours her loom lacks, a bubble floats over the loom
// for each, and every colour character dropped on the loom is woven and pops its bubble; with all
// five woven a rainbow bridge fades in over the river and the way on opens. Around it: a cat that
// starts its patrol when its dried fish is taken, a carved fish that becomes a block, a vat that
// keeps whatever is dropped in it, a bar whose taking lets the oranges fall, a bell that swings.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/SceneManagerBase.h"

class Interactable_DropObject;
class Interactable_Object;
class MiscTip;
class Npc_zhinv;
class SpriteAnimation;
class TapReaction;

// The colours the loom still lacks, in the order the weaver girl names them.
struct LoomColours {
  static inline const std::vector<std::string> kAll{"青", "橙", "紫", "红", "绿"};
  std::vector<std::string> missing = kAll;

  // True when `c` was still missing (it is woven now).
  bool Weave(const std::string& c);
  bool Missing(const std::string& c) const;
  bool Done() const { return missing.empty(); }
};

class SceneManager_Zhinv : public SceneManagerBase {
 public:
  static constexpr float kXuY = -0.498f, kXuTime = 0.3f;
  static constexpr float kBridgeFade = 3.5f;
  static constexpr int kBridgeDialogue = 11402001, kColourHelpTip = 114001;
  static constexpr float kFishHide = 0.5f;
  static constexpr float kVatMove = 0.2f, kVatSettle = 0.05f;
  static inline const yl::Vec2 kVatOffset{-0.1f, 0.55f};
  static constexpr float kCatSpeed = 0.75f, kCatLeg = 5;
  static constexpr float kCatWestX = -1, kCatEastX = -3.543f;
  static constexpr float kCatRestWest = 5, kCatRestEast = 4;
  static constexpr int kBellReveal = 3;

  // Scene settings, in order.
  yl::Ref<Interactable_Object> interXu, interKuai, interDaoyu, interGang, interKui;
  yl::Ref<Interactable_DropObject> interDrop_zhibuji, interDrop_fish, interDrop_gang;
  std::vector<yl::Ref<MiscTip>> miscTips;
  yl::Ref<yl::GameObject> obstacle;
  yl::Ref<yl::SpriteRenderer> bridgeSr;
  std::shared_ptr<yl::AudioClip> audioCaihong;
  yl::Ref<yl::SkeletonAnimation> skelCat;
  yl::Ref<yl::SkeletonAnimation> skel_lingdang;  // its TapReaction swings it and rings audio_Dang
  yl::Ref<SpriteAnimation> animator_qingpu;
  yl::Ref<Npc_zhinv> npc_zhinv;

  // Running state.
  LoomColours listTargetStr;
  int dangCount = 0;
  bool isCatWalk = false;

  void OnInitLoadScene() override;
  void OnStartSkipFrame() override {}

  void WeaveColour(const std::string& c);
  // The weaver girl's "TipColor": the bubbles of the colours still to weave come up.
  void ShowColourTips();
  void Rainbow();
  void FishCarved();
  void IntoVat();
  void CatWalk();
  void BellRang(int taps);

  // Scene fields; the driver also asks for "missing" (the colours still to weave, joined),
  // "rainbow" (begun), "bridgeOpen" (the blocker gone), "catX", "heroX", "qingpuOn" (the bell's animation revealed).
  void DeclareFields(yl::Fields& f) override;

 private:
  void CatLap();
  void Tip(const std::string& c, bool show);
  bool rainbow_ = false, bridgeOpen_ = false;
};
