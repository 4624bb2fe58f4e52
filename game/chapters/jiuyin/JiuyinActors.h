#pragma once
// The zither pavilion's two actors: the panel that shows the pages of the old score the player has
// found, and the apricot tree that grows when watered and lets its apricots fall.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

class Interactable_DropObject;
class Interactable_Object;

// The score panel, on the scene canvas with its own close button.
class AI_JIuyin_Qingpu : public yl::Component {
 public:
  static constexpr int kScoreAchievement = 109;
  static constexpr float kShowTime = 0.3f, kBodyFrom = 0.4f;

  yl::Ref<yl::CanvasGroup> canvasGroup;
  std::vector<yl::Ref<yl::Image>> imgs;  // four, one per page, in the order of the four digits
  yl::Ref<yl::Transform> otherTrans;
  bool isInit = false;
  yl::Ref<yl::Button> btnClose;

  // The whole score has been found.
  bool isBoolFull() const;
  // Which page images a progress of the score's achievement shows: digit k of the four-digit
  // number (leading zeros) is "1".
  static std::array<bool, 4> PagesShown(int progress);

  void Show();
  void Hide();
  bool IsShown() const { return shown_; }

  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void Prepare();
  bool shown_ = false;
  yl::Subscription closeSub_;
};

// The apricot tree: water dropped on it runs it through its growth pictures, then its apricots
// appear and fall.
class AI_JIuyin_xingshu : public yl::Component {
 public:
  static constexpr float kApricotHide = 0.5f, kGrowStep = 1, kGrowFrom = 0.4f;

  yl::Ref<Interactable_DropObject> inter_dropWater;
  std::vector<yl::Ref<Interactable_Object>> xings;
  std::vector<yl::Sprite> spritesTree;
  yl::Ref<yl::SpriteRenderer> spriteRenderer;

  void Start() override;
  void OnDestroy() override { dropSub_.Reset(); }
  void Watered();
  // Growth pictures shown so far, and whether the apricots are out.
  int Stage() const { return stage_; }
  bool Fruited() const { return fruited_; }

  void DeclareFields(yl::Fields& f) override;

 private:
  int stage_ = 0;
  bool watered_ = false, fruited_ = false;
  yl::Subscription dropSub_;
};
