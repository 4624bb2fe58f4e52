/*
 * Glides a horizontal list to one of its items and scales the items by their distance from a
 * centre line. Init measures the children, so it has to run after they are in place and again when
 * their number changes. Navigation and the end of a drag pick a target, and Update moves the
 * scroll position there over snapTime. Navigation takes item numbers from 1; the stored target and
 * NearestIndex count from 0.
 */
#include "game/flow/StageSelectSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"

YL_REGISTER_COMPONENT(StageSelectSnap);

yl::ScrollRect* StageSelectSnap::Scroll() { return GetComponent<yl::ScrollRect>(); }

void StageSelectSnap::Init() {
  auto* sr = Scroll();
  if (!sr || !sr->content) return;
  yl::RectTransform* content = sr->content.Get();
  itemsCount_ = content->transform()->childCount();
  // Items are spread evenly over the scroll range: five of them stand at 0, 0.25, 0.5, 0.75 and 1.
  itemPrecents_.assign(size_t(std::max(itemsCount_, 0)), 0.f);
  // A single item sits at the start; there is nothing to divide.
  for (int i = 0; i < itemsCount_; ++i) itemPrecents_[size_t(i)] = itemsCount_ > 1 ? float(i) / float(itemsCount_ - 1) : 0.f;
  targetMoveIndex_ = 0;
  // Forces the layout now, because the child positions read below are not settled until it has
  // run.
  yl::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  if (itemsCount_ > 0) {
    centerPosX_ = content->transform()->GetChild(0)->position().x;
    float last = content->transform()->GetChild(itemsCount_ - 1)->position().x;
    // The lower bound keeps UpdateScale from dividing by zero when there is a single item.
    itemPosXLength_ = std::max(std::fabs(last - centerPosX_), 1e-3f);
  }
  lastPos_ = sr->horizontalNormalizedPosition();
  if (isUpdateScale) UpdateScale();
}

float StageSelectSnap::ItemPosition(int index) const {
  if (itemPrecents_.empty()) return 0;
  return itemPrecents_[size_t(std::clamp(index, 0, int(itemPrecents_.size()) - 1))];
}

// With five items, position 0.6 is 0.1 from item 2 and 0.15 from item 3, so it gives 2. A tie goes
// to the lower index, and an empty list gives 0.
int StageSelectSnap::NearestIndex(float pos) const {
  int best = 0;
  float bestD = 1e9f;
  for (int i = 0; i < int(itemPrecents_.size()); ++i) {
    float d = std::fabs(itemPrecents_[size_t(i)] - pos);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

void StageSelectSnap::NavigationIndex(int n) {
  targetMoveIndex_ = std::clamp(n - 1, 0, std::max(itemsCount_ - 1, 0));
  // The timer is the share of the glide still to go, from 1 down to 0, whatever snapTime is.
  snapTimer_ = 1;
  if (auto* sr = Scroll()) {
    sr->StopMovement();
    currScrollPos_ = sr->horizontalNormalizedPosition();
  }
  OnNavgationEvent.Invoke(targetMoveIndex_);
}

void StageSelectSnap::NavigationIndexImmediate(int n) {
  targetMoveIndex_ = std::clamp(n - 1, 0, std::max(itemsCount_ - 1, 0));
  // Ends a glide under way, which would otherwise drag the list off again in Update. Unlike
  // NavigationIndex, this raises no event.
  snapTimer_ = 0;
  if (auto* sr = Scroll()) {
    sr->StopMovement();
    sr->SetHorizontalNormalizedPosition(ItemPosition(targetMoveIndex_));
  }
}

void StageSelectSnap::OnBeginDrag(yl::PointerEventData&) {
  StopSnap();
  if (timer_) timer_->Cancel();
}

void StageSelectSnap::OnEndDrag(yl::PointerEventData&) {
  if (timer_) timer_->Cancel();
  yl::Ref<StageSelectSnap> self(this);
  // The nearest item is chosen 0.1 s after the release, from where the list is by then. A new drag
  // cancels the wait.
  timer_ = yl::AttachTimer(this, 0.1f, [self] {
    if (!self) return;
    auto* sr = self->Scroll();
    if (!sr) return;
    self->NavigationIndex(self->NearestIndex(sr->horizontalNormalizedPosition()) + 1);
  });
}

void StageSelectSnap::Update() {
  auto* sr = Scroll();
  if (!sr) return;
  if (snapTimer_ > 0) {
    snapTimer_ -= yl::Time::deltaTime / std::max(snapTime, 1e-3f);
    // Clamped so that a long last frame lands exactly on the target: a timer of -0.2 would
    // otherwise give 1.2 and overshoot.
    float k = std::clamp(1 - snapTimer_, 0.f, 1.f);
    sr->StopMovement();
    sr->SetHorizontalNormalizedPosition(currScrollPos_ + k * (ItemPosition(targetMoveIndex_) - currScrollPos_));
  }
  float p = sr->horizontalNormalizedPosition();
  if (p != lastPos_) {
    if (isUpdateScale) UpdateScale();
    lastPos_ = p;
  }
}

void StageSelectSnap::UpdateScale() {
  auto* sr = Scroll();
  if (!sr || !sr->content || scaleCurveNormal.keys.empty()) return;
  // Distances are measured from where the first item stood at Init: the list's centre line.
  for (yl::Transform* ch : sr->content->transform()->children()) {
    // The curve's input is 0 on the centre line and 1 at the first-to-last distance; with five
    // evenly spaced items, a neighbour of the centred one gets 0.25.
    float s = scaleCurveNormal.Evaluate(std::fabs(ch->position().x - centerPosX_) / itemPosXLength_);
    ch->SetLocalScale({s, s, 1});
  }
}

void StageSelectSnap::ReadSettings(yl::SettingsReader& r) {
  r.Read("snapTime", snapTime);
  r.Read("isUpdateScale", isUpdateScale);
  if (r.Has("scaleCurveNormal")) scaleCurveNormal.Read(r.Json()["scaleCurveNormal"]);
}

bool StageSelectSnap::DriverGet(const std::string& name, std::string& out) const {
  if (name == "targetMoveIndex") out = std::to_string(targetMoveIndex_);
  else if (name == "itemsCount") out = std::to_string(itemsCount_);
  else if (name == "snapping") out = snapTimer_ > 0 ? "true" : "false";
  else return false;
  return true;
}
