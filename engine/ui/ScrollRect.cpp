/*
 * Scrolls by moving the content's anchoredPosition behind a view rectangle. The drag handlers
 * place it relative to where the drag began; LateUpdate measures velocity during a drag, and
 * afterwards glides or springs the content and reports the new normalized position. Bounds gives
 * both rectangles in the view's local space, and CalculateOffset turns them into the correction
 * that the drag, wheel and glide code use to respect the edges.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"

namespace yl {

namespace {
// Damps an overshoot so that it stays below viewSize, keeping its sign: 100 past the edge of a
// view of 100 becomes (1 - 1 / 1.55) * 100, about 35.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// Critically damped spring towards target (the usual SmoothDamp).
float SmoothDamp(float cur, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime, x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = cur - target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - cur > 0) == (out > target)) {
    out = target;
    vel = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}
}  // namespace

RectTransform* ScrollRect::View() {
  if (viewport) return viewport.Get();
  return gameObject()->GetComponent<RectTransform>();
}

void ScrollRect::Bounds(Rect& view, Rect& cb) {
  RectTransform* v = View();
  RectTransform* c = content.Get();
  view = v ? v->rect() : Rect{};
  // With the view or content missing, both rectangles are the same, so no gap or hidden part is
  // found.
  cb = view;
  if (!v || !c) return;
  // Content corners through world space into the view's local space.
  Vec2 w[4];
  c->GetWorldCorners(w);
  Affine inv = v->transform()->WorldMatrix().Inverse();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : w) {
    Vec2 l = inv.Apply(p);
    x0 = std::min(x0, l.x); x1 = std::max(x1, l.x);
    y0 = std::min(y0, l.y); y1 = std::max(y1, l.y);
  }
  cb = {x0, y0, x1 - x0, y1 - y0};
  // Content smaller than the view keeps its place by its pivot.
  Vec2 pv = c->pivot;
  if (cb.w < view.w) {
    float d = view.w - cb.w;
    cb.x -= d * pv.x;
    cb.w = view.w;
  }
  // In a view 400 high, content 100 high with its pivot at the top is extended 300 downwards, so
  // its top edge is the one held to the view's.
  if (cb.h < view.h) {
    float d = view.h - cb.h;
    cb.y -= d * pv.y;
    cb.h = view.h;
  }
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
  Vec2 off{};
  if (movementType == MovementType::Unrestricted) return off;
  Rect view, cb;
  Bounds(view, cb);
  if (horizontal) {
    // mn and mx are the edges after the move; a left edge 30 inside the view gives -30. Bounds
    // made the content at least as large as the view, so only one side can show a gap.
    float mn = cb.x + delta.x, mx = cb.x + cb.w + delta.x;
    if (mn > view.x) off.x = view.x - mn;
    else if (mx < view.x + view.w) off.x = view.x + view.w - mx;
  }
  if (vertical) {
    float mn = cb.y + delta.y, mx = cb.y + cb.h + delta.y;
    if (mx < view.y + view.h) off.y = view.y + view.h - mx;
    else if (mn > view.y) off.y = view.y - mn;
  }
  return off;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition;
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  c->SetAnchoredPosition(p);
}

// 0 is the left or bottom end, 1 the right or top: content 1000 wide, a view of 400 and 150 hidden
// on the left give 150 / 600 = 0.25. Nothing is clamped, so an overshoot reads below 0 or above 1.
Vec2 ScrollRect::normalizedPosition() {
  Rect view, cb;
  Bounds(view, cb);
  Vec2 n{0, 0};
  if (cb.w > view.w + 1e-3f) n.x = (view.x - cb.x) / (cb.w - view.w);
  else n.x = view.x > cb.x + 0.01f ? 1.f : 0.f;
  if (cb.h > view.h + 1e-3f) n.y = (view.y - cb.y) / (cb.h - view.h);
  else n.y = view.y > cb.y + 0.01f ? 1.f : 0.f;
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalizedPosition(p.x, 0);
  SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float v, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  // Brings the content's size up to date before it is measured.
  if (auto* rt = c) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  Rect view, cb;
  Bounds(view, cb);
  float hidden = axis == 0 ? cb.w - view.w : cb.h - view.h;
  float contentMin = axis == 0 ? cb.x : cb.y, viewMin = axis == 0 ? view.x : view.y;
  // With 600 hidden, v = 1 puts the content's minimum 600 below the view's, so the far ends meet.
  float want = viewMin - v * hidden;  // where the content's minimum should be
  float d = want - contentMin;
  if (std::fabs(d) < 1e-4f) return;
  Vec2 p = c->anchoredPosition;
  (axis == 0 ? p.x : p.y) += d;
  c->SetAnchoredPosition(p);
  velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !content) return;
  RectTransform* v = View();
  if (!v || !v->ScreenPointToLocal(e.position, startCursor_)) return;
  // OnDrag measures from this pair, not from the last event, so corrections at the edge don't add
  // up over a drag.
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !IsActiveAndEnabled() || !content) return;
  RectTransform* v = View();
  Vec2 local;
  if (!v || !v->ScreenPointToLocal(e.position, local)) return;
  Vec2 pos = contentStart_ + (local - startCursor_);
  Vec2 off = CalculateOffset(pos - content->anchoredPosition);
  pos += off;
  if (movementType == MovementType::Elastic) {
    Rect view, cb;
    Bounds(view, cb);
    // off has brought the content back to the edge; this gives back part of the overshoot. 30 too
    // far in a view of 400 shows as about 16.
    if (off.x != 0) pos.x -= RubberDelta(off.x, view.w);
    if (off.y != 0) pos.y -= RubberDelta(off.y, view.h);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActiveAndEnabled() || !content) return;
  Vec2 d = e.scrollDelta;
  d.y = -d.y;  // wheel up shows what is above
  // With one axis free, the stronger wheel component drives it.
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vec2 pos = content->anchoredPosition + d * (scrollSensitivity * 20.f);
  // Elastic content may pass the edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition);
  SetContentPosition(pos);
}

// The stored position may be out of date by now; dropping it keeps a false jump out of the
// velocity.
void ScrollRect::OnEnable() { havePrev_ = false; }

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime;
  Vec2 off = CalculateOffset({0, 0});
  if (!dragging_ && (off.x != 0 || off.y != 0 || velocity.x != 0 || velocity.y != 0)) {
    Vec2 pos = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? pos.x : pos.y;
      float& v = axis == 0 ? velocity.x : velocity.y;
      float o = axis == 0 ? off.x : off.y;
      if (movementType == MovementType::Elastic && o != 0) {
        p = SmoothDamp(p, p + o, v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // decelerationRate is the share of velocity left after one second, whatever the frame
        // rate: 0.25 leaves half after 0.5 s. The cut below 1 ends the long tail of the decay.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition);
    SetContentPosition(pos);
  }
  if (dragging_ && inertia && dt > 0 && havePrev_) {
    Vec2 nv = (c->anchoredPosition - prevPosition_) / dt;
    // Smooths the drag's speed: a frame of 0.02 s takes in 20 percent of the new value, one of 0.1
    // s or more all of it. Holding still lets the velocity fade.
    velocity = Vec2::Lerp(velocity, nv, std::min(1.f, dt * 10));
  }
  prevPosition_ = c->anchoredPosition;
  havePrev_ = true;
  Vec2 n = normalizedPosition();
  if (n != lastNormalized_) {
    // A negative stored x holds the event back; the new value is stored all the same.
    if (lastNormalized_.x >= 0) onValueChanged.Invoke(n);
    lastNormalized_ = n;
  }
}

void ScrollRect::ReadSettings(SettingsReader& r) {
  r.ReadRef("content", content);
  r.ReadRef("viewport", viewport);
  r.Read("horizontal", horizontal);
  r.Read("vertical", vertical);
  std::string m;
  // Any other name, known or not, selects Elastic; without the setting the current type stays.
  if (r.Read("movementType", m))
    movementType = m == "Unrestricted" ? MovementType::Unrestricted : m == "Clamped" ? MovementType::Clamped
                                                                                     : MovementType::Elastic;
  r.Read("elasticity", elasticity);
  r.Read("inertia", inertia);
  r.Read("decelerationRate", decelerationRate);
  r.Read("scrollSensitivity", scrollSensitivity);
}

YL_REGISTER_COMPONENT(ScrollRect);

}  // namespace yl
