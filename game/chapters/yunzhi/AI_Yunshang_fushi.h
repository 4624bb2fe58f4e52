#pragma once
// The floating stones over the clouds. Each stone hangs at one of three steps (0 low, 1, 2 high);
// a layout chosen once per visit sets where they start. "上" dropped on a stone raises it one
// step, any other character it accepts lowers it one step; a stone already at the end of its
// range ignores the drop. The number of stones at the lowest step is kept in the chapter store
// (`storeKey`), so a gate in the scene can open the way when they are all down.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class Interactable_DropObject;

class AI_Yunshang_fushi : public yl::Component {
 public:
  static constexpr int kTopStep = 2;
  static constexpr const char* kRaise = "上";
  static constexpr float kLayoutTime = 0.2f, kStepTime = 1.0f;
  static constexpr float kStepBob = 0.05f;
  using Layout = std::array<int, 4>;
  static constexpr std::array<Layout, 4> kLayouts{{{1, 0, 2, 0}, {2, 0, 1, 0}, {1, 2, 1, 0}, {1, 1, 2, 0}}};

  // The step stone `index` starts at under layout `layout`: a stone past the layout's four (or a
  // layout that does not exist) stays at step 0.
  static int LayoutStep(int layout, size_t index);
  // The step after `ch` is dropped on a stone at `step`; the same step when the stone ignores it.
  static int StepAfter(int step, const std::string& ch);

  // Scene settings, in this order.
  std::shared_ptr<yl::AudioClip> audioFushi;
  std::vector<yl::Ref<Interactable_DropObject>> interDrop_fushis;
  float offsetY = 1.99f;
  std::map<Interactable_DropObject*, int> dictStone;
  std::string storeKey;  // store name counting the stones at step 0 (none: not counted)
  int forceLayout = -1;  // a fixed layout (tests); -1 chooses at random

  int LayoutIndex() const { return layout_; }
  int StepOf(size_t index) const;
  int LowCount() const;
  bool Moving(size_t index) const;
  int Sounds() const { return sounds_; }

  void DeclareFields(yl::Fields& f) override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnDrop(Interactable_DropObject* stone, const std::string& ch);
  void MoveStone(Interactable_DropObject* stone, int to, float duration, float bob, bool sound);
  void Count();

  int layout_ = -1;
  int moves_ = 0;   // arrivals (the layout's included), for the driver
  int sounds_ = 0;  // moves that played the stone's sound
  std::map<Interactable_DropObject*, bool> moving_;
  std::vector<yl::Subscription> subs_;
};
