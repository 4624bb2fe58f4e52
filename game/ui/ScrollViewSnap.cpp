#include "game/ui/ScrollViewSnap.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"

namespace {
// How far a page-by-page drag must travel before it turns the page.
constexpr float kPageDragPixels = 50;
// Pause after a drag ends before the glide starts, so the list settles under the finger first.
constexpr float kSnapAfterDrag = 0.1f;
}  // namespace

yl::ScrollRect* ScrollViewSnap::Scrollrect() {
  if (!scrollrect) scrollrect = yl::Ref<yl::ScrollRect>(GetComponent<yl::ScrollRect>());
  return scrollrect.Get();
}

yl::RectTransform* ScrollViewSnap::Content() {
  auto* sr = Scrollrect();
  return sr ? sr->content.Get() : nullptr;
}

float ScrollViewSnap::ScrollHorNormalPos() {
  auto* sr = Scrollrect();
  return sr ? sr->horizontalNormalizedPosition() : 0.f;
}

void ScrollViewSnap::SetScrollHorNormalPos(float v) {
  if (auto* sr = Scrollrect()) {
    // A glide owns the position; any fling left over from the drag would fight it.
    sr->StopMovement();
    sr->SetHorizontalNormalizedPosition(v);
  }
}

void ScrollViewSnap::Init() {
  yl::RectTransform* content = Content();
  if (!content) {
    yl::LogWarn("ScrollViewSnap {}: 没有滚动视图或内容，无法初始化", name());
    return;
  }
  itemsCount = content->transform()->childCount();
  itemPrecents.assign(size_t(itemsCount), 0.f);
  // A single item sits at the start: there is no span to divide by.
  for (int i = 0; i < itemsCount; ++i) itemPrecents[size_t(i)] = itemsCount > 1 ? float(i) / float(itemsCount - 1) : 0.f;
  targetMoveIndex = 0;
  snapTimeInverse = 1.f / std::max(snapTime, 1e-4f);
  fittedViewWidth = -1;
  FitPadding();
  Measure();
  tempScrollHorPos = ScrollHorNormalPos();
  targetCurve = scaleCurveNormal;
  if (isUpdateScale) UpdateScale();
}

void ScrollViewSnap::Measure() {
  yl::RectTransform* content = Content();
  if (!content) return;
  yl::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  if (itemsCount > 0 && content->transform()->childCount() >= itemsCount) {
    centerPosX = content->transform()->GetChild(0)->position().x;
    itemPosXLength = content->transform()->GetChild(itemsCount - 1)->position().x - centerPosX;
  }
}

float ScrollViewSnap::ViewWidth() {
  yl::ScrollRect* sr = Scrollrect();
  yl::RectTransform* view = sr && sr->viewport ? sr->viewport.Get() : GetComponent<yl::RectTransform>();
  return view ? view->rect().w : 0.f;
}

bool ScrollViewSnap::FitPadding() {
  yl::RectTransform* content = Content();
  if (!centerItems || !content || content->transform()->childCount() == 0) return false;
  auto* group = content->GetComponent<yl::HorizontalLayoutGroup>();
  auto* first = content->transform()->GetChild(0)->gameObject()->GetComponent<yl::RectTransform>();
  if (!group || !first) return false;
  float view = ViewWidth();
  if (view == fittedViewWidth) return false;
  fittedViewWidth = view;
  group->padding.left = group->padding.right = std::max(0.f, (view - first->rect().w) * 0.5f);
  return true;
}

bool ScrollViewSnap::LiveMeasure(float& centre, float& span) {
  // Measured now, in the view's middle: a resize changes what a world unit is on screen.
  yl::RectTransform* content = Content();
  yl::ScrollRect* sr = Scrollrect();
  yl::RectTransform* view = sr && sr->viewport ? sr->viewport.Get() : GetComponent<yl::RectTransform>();
  if (!content || !view || itemsCount <= 0 || content->transform()->childCount() < itemsCount) return false;
  yl::Vec2 w[4];
  view->GetWorldCorners(w);
  centre = (w[0].x + w[2].x) * 0.5f;
  yl::Transform* items = content->transform();
  span = std::fabs(items->GetChild(itemsCount - 1)->position().x - items->GetChild(0)->position().x);
  return true;
}

void ScrollViewSnap::UpdateScale() {
  yl::RectTransform* content = Content();
  if (!content || targetCurve.keys.empty()) return;
  float centre = centerPosX, span = std::fabs(itemPosXLength);
  if (centerItems) LiveMeasure(centre, span);
  scaledCentre = centre;
  scaledSpan = span;
  yl::Transform* items = content->transform();
  // With one item (or all in one place) every item is at the centre.
  for (yl::Transform* ch : items->children()) {
    float d = span > 1e-4f ? std::fabs(ch->position().x - centre) / span : 0.f;
    float s = targetCurve.Evaluate(d);
    ch->SetLocalScale({s, s, s});
  }
}

int ScrollViewSnap::ClampIndex(int n) const { return std::clamp(n - 1, 0, std::max(itemsCount - 1, 0)); }

int ScrollViewSnap::NearestIndex(float pos) const {
  int best = 0;
  float bestD = 0;
  for (int i = 0; i < int(itemPrecents.size()); ++i) {
    float d = std::fabs(itemPrecents[size_t(i)] - pos);
    if (i == 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

void ScrollViewSnap::NavigationIndex(int n) {
  targetMoveIndex = ClampIndex(n);
  currPageIndex = targetMoveIndex + 1;
  snapTimer = 1;
  currScrollPos = ScrollHorNormalPos();
  if (auto* sr = Scrollrect()) sr->StopMovement();
  OnNavgationEvent.Invoke(targetMoveIndex);
}

void ScrollViewSnap::NavigationIndexImmediate(int n) {
  targetMoveIndex = ClampIndex(n);
  currPageIndex = targetMoveIndex + 1;
  snapTimer = 0;
  SetScrollHorNormalPos(itemPrecents.empty() ? 0.f : itemPrecents[size_t(targetMoveIndex)]);
}

void ScrollViewSnap::Step(int by) {
  if (itemsCount <= 0) return;
  // From where the list is headed, or where it rests after a drag that has not snapped yet.
  int at = IsSnapping() ? targetMoveIndex : NearestIndex(ScrollHorNormalPos());
  NavigationIndex(at + 1 + by);
}

void ScrollViewSnap::OnScroll(yl::PointerEventData& e) {
  // Wheel down, or a sideways push to the right, shows the next item.
  yl::Vec2 d = e.scrollDelta;
  float v = std::fabs(d.x) > std::fabs(d.y) ? d.x : -d.y;
  if (v == 0 || itemsCount <= 0) return;
  if (timer) timer->Cancel();
  Step(v > 0 ? 1 : -1);
}

void ScrollViewSnap::OnBeginDrag(yl::PointerEventData& e) {
  if (isCustom) beginPos = e.position;
  StopSnap();
  if (timer) timer->Cancel();
}

void ScrollViewSnap::OnEndDrag(yl::PointerEventData& e) {
  if (timer) timer->Cancel();
  // Page by page: a short drag stays on its page rather than turning it.
  int step = 0;
  if (isCustom) {
    float dx = e.position.x - beginPos.x;
    if (dx > kPageDragPixels) step = -1;
    else if (dx < -kPageDragPixels) step = 1;
  }
  yl::Ref<ScrollViewSnap> self(this);
  timer = yl::AttachTimer(this, kSnapAfterDrag, [self, step] {
    if (!self) return;
    if (self->itemsCount <= 0) return;
    if (self->isCustom) {
      self->currPageIndex = std::clamp(self->currPageIndex + step, 1, self->itemsCount);
      self->NavigationIndex(self->currPageIndex);
    } else {
      self->NavigationIndex(self->NearestIndex(self->ScrollHorNormalPos()) + 1);
    }
  });
}

void ScrollViewSnap::Update() {
  if (!Scrollrect()) return;
  // The view changed width (a window resize): pad again and put the same item in the middle.
  if (centerItems && itemsCount > 0 && ViewWidth() != fittedViewWidth) {
    int at = IsSnapping() ? targetMoveIndex : NearestIndex(ScrollHorNormalPos());
    FitPadding();
    Measure();
    if (!IsSnapping() && !Scrollrect()->isDragging()) SetScrollHorNormalPos(itemPrecents[size_t(at)]);
  }
  // The canvas takes a new size over a frame or two: scale again until the measure holds still.
  float centre = 0, span = 0;
  if (centerItems && isUpdateScale && LiveMeasure(centre, span) && (centre != scaledCentre || span != scaledSpan))
    UpdateScale();
  if (snapTimer > 0 && !itemPrecents.empty()) {
    snapTimer -= yl::Time::deltaTime * snapTimeInverse;
    float k = std::clamp(1 - snapTimer, 0.f, 1.f);
    SetScrollHorNormalPos(currScrollPos + k * (itemPrecents[size_t(targetMoveIndex)] - currScrollPos));
  }
  float p = ScrollHorNormalPos();
  if (p != tempScrollHorPos) {
    if (isUpdateScale) UpdateScale();
    tempScrollHorPos = p;
  }
}

void ScrollViewSnap::OnDestroy() {
  if (timer) timer->Cancel();
}

bool ScrollViewSnap::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "Init") {
    Init();
    return true;
  }
  if (action == "StopSnap") {
    StopSnap();
    return true;
  }
  if ((action == "NavigationIndex" || action == "NavigationIndexImmediate") && args.size() == 1) {
    int n = 0;
    try {
      n = std::stoi(args[0]);
    } catch (...) {
      yl::LogWarn("ScrollViewSnap {}: {} 的参数不是整数: {}", name(), action, args[0]);
      return true;
    }
    if (action == "NavigationIndex") NavigationIndex(n);
    else NavigationIndexImmediate(n);
    return true;
  }
  return false;
}

void ScrollViewSnap::DeclareFields(yl::Fields& f) {
  f.Value("snapTime", snapTime)
      .Value("isUpdateScale", isUpdateScale)
      .Custom("scaleCurveNormal",
              [this](const yl::SettingsReader& r, const char* key) {
                if (r.Has(key) && !scaleCurveNormal.Read(r.Raw(key)))
                  r.Error(key, "not a curve");
              })
      .Value("isCustom", isCustom)
      .Value("centerItems", centerItems)
      .State("targetMoveIndex", targetMoveIndex)
      .State("itemsCount", itemsCount)
      .State("currPageIndex", currPageIndex)
      .State("snapping", [this] { return snapTimer > 0; });
}

void ScrollViewSnap::ReadSettings(yl::SettingsReader&) {
  if (snapTime <= 0) {
    yl::LogWarn("ScrollViewSnap {}: snapTime 必须大于 0，改用 0.5", name());
    snapTime = 0.5f;
  }
}

YL_REGISTER_COMPONENT(ScrollViewSnap);
