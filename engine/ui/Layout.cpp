/*
 * Measures UI rectangles and places them. RebuildLayouts fits sizes from the leaves up, arranges
 * groups from the top down, then fits again. PreferredSizeOf and MinSizeOf ask an object's group,
 * which may measure its own children through the same functions, so a question about an outer
 * rectangle runs down through nested groups. Nothing measured is stored; results go into the
 * children's RectTransforms through Place, or into a fitter's own through
 * SetSizeWithCurrentAnchors.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/ui/Graphic.h"

namespace yl {

static float Comp(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
static void SetComp(Vec2& v, int axis, float f) { (axis == 0 ? v.x : v.y) = f; }

// A disabled element counts as absent, so neither its sizes nor its ignoreLayout apply.
static LayoutElement* ElementOf(const GameObject* go) {
  auto* le = go->GetComponent<LayoutElement>();
  return le && le->enabled() ? le : nullptr;
}
static LayoutGroup* GroupOf(const GameObject* go) {
  for (auto* g : go->ComponentsOf<LayoutGroup>())
    if (g->IsAlive() && g->enabled()) return g;
  return nullptr;
}

// A group rules out the graphics; without one the largest graphic counts on each axis. A negative
// result falls back to the current size. The element's minimum comes last and can only raise:
// preferred 50 with minimum 80 gives 80.
Vec2 PreferredSizeOf(const RectTransform* rt) {
  const GameObject* go = rt->gameObject();
  Vec2 s{-1, -1};
  if (auto* g = GroupOf(go)) s = g->PreferredSize();
  else {
    for (auto* gr : go->ComponentsOf<Graphic>()) {
      if (!gr->IsAlive() || !gr->enabled()) continue;
      Vec2 p = gr->PreferredSize();
      s.x = std::max(s.x, p.x);
      s.y = std::max(s.y, p.y);
    }
  }
  Vec2 cur = rt->Size();
  if (s.x < 0) s.x = cur.x;
  if (s.y < 0) s.y = cur.y;
  if (auto* le = ElementOf(go)) {
    if (le->preferredWidth >= 0) s.x = le->preferredWidth;
    if (le->preferredHeight >= 0) s.y = le->preferredHeight;
    if (le->minWidth >= 0) s.x = std::max(s.x, le->minWidth);
    if (le->minHeight >= 0) s.y = std::max(s.y, le->minHeight);
  }
  return s;
}

// Graphics and the current size play no part here, so without a group or element the minimum is
// zero. The element's minimum replaces the group's, even when smaller.
Vec2 MinSizeOf(const RectTransform* rt) {
  const GameObject* go = rt->gameObject();
  Vec2 s{0, 0};
  if (auto* g = GroupOf(go)) s = g->MinSize();
  if (auto* le = ElementOf(go)) {
    if (le->minWidth >= 0) s.x = le->minWidth;
    if (le->minHeight >= 0) s.y = le->minHeight;
  }
  return s;
}

void LayoutElement::DeclareFields(yl::Fields& f) {
  f.Value("ignoreLayout", ignoreLayout);
  f.Value("minWidth", minWidth);
  f.Value("minHeight", minHeight);
  f.Value("preferredWidth", preferredWidth);
  f.Value("preferredHeight", preferredHeight);
  f.Value("flexibleWidth", flexibleWidth);
  f.Value("flexibleHeight", flexibleHeight);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* c : transform()->children()) {
    GameObject* go = c->gameObject();
    if (!go->activeSelf()) continue;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* le = ElementOf(go); le && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

// TextAnchor runs row by row through a 3x3 table, so its order matters. MiddleRight is 5: 5 % 3 =
// 2 gives 1 across, 5 / 3 = 1 gives 0.5 down.
float LayoutGroup::AlignFraction(int axis) const {
  int a = int(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Both anchors go to the parent's top-left corner, so sizeDelta is the whole size and y changes
// sign. The pivot's offset is added: x 10, y 20, size 100 by 40 and a centred pivot give (60,
// -40).
void LayoutGroup::Place(RectTransform* child, float x, float y, float w, float h) const {
  child->anchorMin = child->anchorMax = {0, 1};
  child->sizeDelta = {w, h};
  child->anchoredPosition = {x + child->pivot.x * w, -(y + (1 - child->pivot.y) * h)};
  child->Sync();
}

static void ReadAnchor(const SettingsReader& r, const char* key, TextAnchor& a) {
  std::string s;
  if (!r.Read(key, s)) return;
  // In the enum's order, since the index is cast to TextAnchor. An unknown name leaves the value
  // as it was.
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  for (int i = 0; i < 9; ++i)
    if (s == names[i]) a = TextAnchor(i);
}

void LayoutGroup::ReadSettings(SettingsReader& r) {
  if (r.Has("padding")) {
    auto p = r.Sub("padding");
    p.Read("left", padding.left);
    p.Read("right", padding.right);
    p.Read("top", padding.top);
    p.Read("bottom", padding.bottom);
  }
  ReadAnchor(r, "childAlignment", childAlignment);
}

// ---- horizontal / vertical ----

Vec2 HorizontalOrVerticalLayoutGroup::Measure(bool min) const {
  // Adds sizes along the axis and takes the largest across it; an uncontrolled child counts with
  // its current size. Widths 100 and 50, spacing 10 and side paddings of 5 give 170.
  auto kids = LayoutChildren();
  int a = axis_, c = 1 - axis_;
  bool controlA = a == 0 ? childControlWidth : childControlHeight;
  bool controlC = c == 0 ? childControlWidth : childControlHeight;
  float along = 0, across = 0;
  for (auto* k : kids) {
    Vec2 s = k->Size();
    Vec2 want = min ? MinSizeOf(k) : PreferredSizeOf(k);
    along += controlA ? Comp(want, a) : Comp(s, a);
    across = std::max(across, controlC ? Comp(want, c) : Comp(s, c));
  }
  // Gaps lie only between children; the empty test keeps the unsigned size() - 1 from wrapping
  // round.
  if (!kids.empty()) along += spacing * float(kids.size() - 1);
  Vec2 out;
  float padA = a == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  float padC = c == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  SetComp(out, a, along + padA);
  SetComp(out, c, across + padC);
  return out;
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  auto* self = gameObject()->GetComponent<RectTransform>();
  if (!self) return;
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  int a = axis_, c = 1 - axis_;
  bool controlA = a == 0 ? childControlWidth : childControlHeight;
  bool controlC = c == 0 ? childControlWidth : childControlHeight;
  bool expandA = a == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandC = c == 0 ? childForceExpandWidth : childForceExpandHeight;
  Vec2 size = self->Size();
  // Start paddings and available space, both axes measured from the top-left, y down.
  float startA = a == 0 ? padding.left : padding.top, startC = c == 0 ? padding.left : padding.top;
  float availA = Comp(size, a) - (a == 0 ? padding.left + padding.right : padding.top + padding.bottom);
  float availC = Comp(size, c) - (c == 0 ? padding.left + padding.right : padding.top + padding.bottom);

  // sa and sc are a child's size along and across the axis; slot is the length set aside for it
  // along the axis, which may exceed the child.
  std::vector<float> sa(kids.size()), sc(kids.size()), slot(kids.size());
  float total = spacing * float(kids.size() - 1);
  for (size_t i = 0; i < kids.size(); ++i) {
    Vec2 s = kids[i]->Size(), p = PreferredSizeOf(kids[i]);
    sa[i] = controlA ? Comp(p, a) : Comp(s, a);
    sc[i] = controlC ? (expandC ? availC : Comp(p, c)) : Comp(s, c);
    slot[i] = sa[i];
    total += sa[i];
  }
  float extra = availA - total;
  // Spare room is split evenly: 300 available, two children of 100 and spacing 20 leave 80, so
  // each slot grows to 140. Controlled children fill their slot, others are aligned inside it.
  if (expandA && extra > 0) {
    float each = extra / float(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
      slot[i] += each;
      if (controlA) sa[i] += each;
    }
    total = availA;
  }
  // Children too long for the room start at the padding and run over the far end. Across the axis
  // nothing is clamped: a centred child of 80 in 50 starts at -15.
  float pos = startA + std::max(0.f, availA - total) * AlignFraction(a);
  for (size_t i = 0; i < kids.size(); ++i) {
    float inSlot = (slot[i] - sa[i]) * AlignFraction(a);
    float cpos = startC + (availC - sc[i]) * AlignFraction(c);
    float x = a == 0 ? pos + inSlot : cpos, y = a == 0 ? cpos : pos + inSlot;
    float w = a == 0 ? sa[i] : sc[i], h = a == 0 ? sc[i] : sa[i];
    Place(kids[i], x, y, w, h);
    pos += slot[i] + spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::ReadSettings(SettingsReader& r) {
  LayoutGroup::ReadSettings(r);
  r.Read("spacing", spacing);
  r.Read("childControlWidth", childControlWidth);
  r.Read("childControlHeight", childControlHeight);
  r.Read("childForceExpandWidth", childForceExpandWidth);
  r.Read("childForceExpandHeight", childForceExpandHeight);
  r.Read("reverseArrangement", reverseArrangement);
}

// ---- grid ----

void GridLayoutGroup::Grid(int n, int& cols, int& rows) const {
  // The second count is rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows. Taking n as
  // at least 1 keeps cols, a divisor below, above zero.
  n = std::max(n, 1);
  if (constraint == GridConstraint::FixedColumnCount) {
    cols = std::max(1, constraintCount);
    rows = (n + cols - 1) / cols;
  } else if (constraint == GridConstraint::FixedRowCount) {
    rows = std::max(1, constraintCount);
    cols = (n + rows - 1) / rows;
  } else {
    auto* self = gameObject()->GetComponent<RectTransform>();
    float w = self ? self->Size().x - padding.left - padding.right : 0;
    // One spacing is added to the width because the last column has no gap after it: width 320,
    // cells of 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a
    // column that just fits.
    cols = std::max(1, int(std::floor((w + spacing.x + 0.001f) / std::max(1e-3f, cellSize.x + spacing.x))));
    cols = std::min(cols, n);
    rows = (n + cols - 1) / cols;
  }
}

Vec2 GridLayoutGroup::PreferredSize() const {
  int n = int(LayoutChildren().size());
  if (n == 0) return {padding.left + padding.right, padding.top + padding.bottom};
  int cols = 1, rows = 1;
  Grid(n, cols, rows);
  return {padding.left + padding.right + cols * cellSize.x + (cols - 1) * spacing.x,
          padding.top + padding.bottom + rows * cellSize.y + (rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange() {
  auto* self = gameObject()->GetComponent<RectTransform>();
  auto kids = LayoutChildren();
  if (!self || kids.empty()) return;
  int cols = 1, rows = 1;
  Grid(int(kids.size()), cols, rows);
  Vec2 size = self->Size();
  float blockW = cols * cellSize.x + (cols - 1) * spacing.x, blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float x0 = padding.left + (size.x - padding.left - padding.right - blockW) * AlignFraction(0);
  float y0 = padding.top + (size.y - padding.top - padding.bottom - blockH) * AlignFraction(1);
  for (size_t i = 0; i < kids.size(); ++i) {
    // Filling rows first with 3 columns, index 4 lands in column 1, row 1; filling columns first
    // with 2 rows, it lands in column 2, row 0.
    int col = startAxis == 0 ? int(i) % cols : int(i) / rows;
    int row = startAxis == 0 ? int(i) / cols : int(i) % rows;
    Place(kids[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
}

void GridLayoutGroup::ReadSettings(SettingsReader& r) {
  LayoutGroup::ReadSettings(r);
  r.Read("cellSize", cellSize);
  r.Read("spacing", spacing);
  r.Read("startAxis", startAxis);
  std::string c;
  if (r.Read("constraint", c))
    constraint = c == "FixedColumnCount" ? GridConstraint::FixedColumnCount
                 : c == "FixedRowCount"  ? GridConstraint::FixedRowCount
                                         : GridConstraint::Flexible;
  r.Read("constraintCount", constraintCount);
}

// ---- fitter ----

void ContentSizeFitter::Fit() {
  // Width goes first and each axis is measured afresh, so a flexible grid's height follows the
  // width just set.
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  for (int axis = 0; axis < 2; ++axis) {
    FitMode m = axis == 0 ? horizontalFit : verticalFit;
    if (m == FitMode::Unconstrained) continue;
    Vec2 s = m == FitMode::PreferredSize ? PreferredSizeOf(rt) : MinSizeOf(rt);
    rt->SetSizeWithCurrentAnchors(axis, Comp(s, axis));
  }
}

static FitMode ParseFit(const std::string& s) {
  return s == "PreferredSize" || s == "preferred" ? FitMode::PreferredSize
         : s == "MinSize" || s == "min"          ? FitMode::MinSize
                                                 : FitMode::Unconstrained;
}

void ContentSizeFitter::ReadSettings(SettingsReader& r) {
  std::string s;
  if (r.Read("horizontalFit", s)) horizontalFit = ParseFit(s);
  if (r.Read("verticalFit", s)) verticalFit = ParseFit(s);
}

// ---- rebuild ----

static void FitUp(Transform* t) {
  // An inactive object stops the walk for everything below it. Children go first because a
  // parent's size may be measured from theirs.
  if (!t->gameObject()->activeSelf()) return;
  for (Transform* c : t->children()) FitUp(c);
  for (auto* f : t->gameObject()->ComponentsOf<ContentSizeFitter>())
    if (f->IsAlive() && f->enabled()) f->Fit();
}

// Parents go first because a group may set the size in which a child group then arranges its own
// children.
static void ArrangeDown(Transform* t) {
  if (!t->gameObject()->activeSelf()) return;
  if (auto* g = GroupOf(t->gameObject())) g->Arrange();
  for (Transform* c : t->children()) ArrangeDown(c);
}

void RebuildLayouts(Transform* root) {
  if (!root) return;
  FitUp(root);
  ArrangeDown(root);
  // A fitter below a group may have been resized by the group's arrangement: fit once more.
  FitUp(root);
}

// Rebuilds rt and what lies below it; groups above keep their arrangement. Null does nothing.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (rt) RebuildLayouts(rt->transform());
}

YL_REGISTER_COMPONENT(LayoutElement);
YL_REGISTER_COMPONENT(HorizontalLayoutGroup);
YL_REGISTER_COMPONENT(VerticalLayoutGroup);
YL_REGISTER_COMPONENT(GridLayoutGroup);
YL_REGISTER_COMPONENT(ContentSizeFitter);

}  // namespace yl
