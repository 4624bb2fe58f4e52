#pragma once
// Automatic layout. Groups place their active children (left to right, top to bottom, or in a
// grid) and report a preferred size made of the children's; a ContentSizeFitter sizes its own
// rectangle to that preferred size, so a scroll view's content grows with what it holds.
// The UI system rebuilds every canvas before input and before drawing; ForceRebuild does it
// at once for code that needs the sizes in the same frame.
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace yl {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

// Overrides the sizes a child reports to its group.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  void DeclareFields(yl::Fields& f) override;
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Children whose layout counts (active, not ignoring layout), in sibling order.
  std::vector<RectTransform*> LayoutChildren() const;
  virtual Vec2 PreferredSize() const = 0;
  virtual Vec2 MinSize() const { return PreferredSize(); }
  // Places the children inside this object's rectangle.
  virtual void Arrange() = 0;
  void ReadSettings(SettingsReader& r) override;

 protected:
  float AlignFraction(int axis) const;  // 0 start, 0.5 middle, 1 end (x left->right, y top->bottom)
  // Puts a child at (x, y) from this rectangle's top-left (y down) with the given size.
  void Place(RectTransform* child, float x, float y, float w, float h) const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  bool reverseArrangement = false;
  Vec2 PreferredSize() const override { return Measure(false); }
  Vec2 MinSize() const override { return Measure(true); }
  void Arrange() override;
  void ReadSettings(SettingsReader& r) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
  Vec2 Measure(bool min) const;
  int axis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  int startAxis = 0;  // 0: fill rows first, 1: fill columns first
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  Vec2 PreferredSize() const override;
  void Arrange() override;
  void ReadSettings(SettingsReader& r) override;

 private:
  void Grid(int n, int& cols, int& rows) const;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fit();
  void ReadSettings(SettingsReader& r) override;
};

// What a rectangle would like to be: its LayoutElement, else its group, else its graphic
// (sprite or text size), else its current size.
Vec2 PreferredSizeOf(const RectTransform* rt);
Vec2 MinSizeOf(const RectTransform* rt);

// Fitters from the leaves up, then groups from the top down.
void RebuildLayouts(Transform* root);
struct LayoutRebuilder {
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
};

}  // namespace yl
