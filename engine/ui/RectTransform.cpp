/*
 * Turns anchors, pivot, anchoredPosition and sizeDelta into a rectangle and a Transform position.
 * rect() finds the size by asking up the chain of parents; SyncSelf writes the position and
 * compares the Transform with the last written value to take in outside moves. Corner and screen
 * queries sync first, so they see fields changed just before. UIScreen supplies the output size
 * and the camera conversions.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"

namespace yl {

Vec2 UIScreen::Size() {
  if (override_.x > 0 && override_.y > 0) return override_;
  if (RenderSystem* rs = RenderSystem::Instance()) {
    Vec2 s = rs->OutputSize();
    if (s.x > 0 && s.y > 0) return s;
  }
  auto& o = Engine::Get().Options();
  return {float(o.width), float(o.height)};
}

bool UIScreen::WorldToScreen(Vec3 world, Vec2& screen, const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam) return false;
  screen = cam->WorldToScreenPoint(world);
  return true;
}

bool UIScreen::ScreenToWorld(Vec2 screen, Vec3& world, float z, const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam) return false;
  world = cam->ScreenToWorldPoint(screen, z);
  return true;
}

bool UIScreen::WorldToLocalInRect(Vec3 world, RectTransform* rt, Vec2& local, const Camera* cam) {
  Vec2 s;
  if (!rt || !WorldToScreen(world, s, cam)) return false;
  return rt->ScreenPointToLocal(s, local);
}

RectTransform* RectTransform::ParentRect() const {
  Transform* p = transform() ? transform()->parent() : nullptr;
  if (!p) return nullptr;
  // The cache counts only while the parent is the same and the reference is set. After a search
  // that found nothing the next call searches again, so a rectangle added later is picked up.
  if (p == parentSeen_ && parentRect_) return parentRect_.Get();
  RectTransform* r = p->gameObject()->GetComponent<RectTransform>();
  parentSeen_ = p;
  parentRect_ = Ref<RectTransform>(r);
  return r;
}

Rect RectTransform::ParentLocalRect() const {
  RectTransform* p = ParentRect();
  return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
  Rect P = ParentLocalRect();
  Vec2 amin{P.x + anchorMin.x * P.w, P.y + anchorMin.y * P.h};
  Vec2 amax{P.x + anchorMax.x * P.w, P.y + anchorMax.y * P.h};
  // A parent 800 wide with anchors 0 and 1 and a sizeDelta of -20 gives 780; with the pivot at 0.5
  // the rectangle starts at -390.
  Vec2 size = (amax - amin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Works in the parent's local space, going the pivot's fraction of the way between the anchors:
// anchors at -200 and 200 with pivot 0 give -200.
Vec2 RectTransform::AnchorReference(const Rect& P) const {
  Vec2 amin{P.x + anchorMin.x * P.w, P.y + anchorMin.y * P.h};
  Vec2 amax{P.x + anchorMax.x * P.w, P.y + anchorMax.y * P.h};
  return {amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect P = ParentLocalRect();
  // Solves rect()'s size for sizeDelta: a size of 300 with anchors spanning a parent of 800 needs
  // -500.
  if (axis == 0) sizeDelta.x = size - P.w * (anchorMax.x - anchorMin.x);
  else sizeDelta.y = size - P.h * (anchorMax.y - anchorMin.y);
  Sync();
}

// written_ is false until the first write, so a position the Transform had before that is
// replaced, not taken as a move. z is kept.
void RectTransform::SyncSelf() {
  Transform* t = transform();
  if (!t) return;
  Vec3 lp = t->localPosition();
  if (Canvas* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    c->FitToScreen();  // the screen places a root canvas, nothing else
  } else if (written_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y)) {
    // A move of the Transform itself (a tween, game code) shifts the rectangle with it.
    anchoredPosition += lp.xy() - lastWritten_;
  }
  Vec2 want = AnchorReference(ParentLocalRect()) + anchoredPosition;
  t->SetLocalPosition({want, lp.z});
  lastWritten_ = want;
  written_ = true;
}

void RectTransform::Sync() {
  // Parents first, from the top.
  std::vector<RectTransform*> chain;
  // The chain ends at the first parent without a RectTransform.
  for (RectTransform* r = this; r; r = r->ParentRect()) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncSelf();
}

void RectTransform::SyncTree() {
  Sync();
  std::vector<Transform*> stack(transform()->children().begin(), transform()->children().end());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    // SyncSelf is enough here: an object is popped and synced before its children are pushed.
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) r->SyncSelf();
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

Affine RectTransform::LocalToScreenMatrix() const {
  const_cast<RectTransform*>(this)->Sync();
  // World y counts up from the bottom, so with a height of 600 a y of 100 becomes 500. The flip
  // stands on the left to act after the world matrix.
  Affine flip{1, 0, 0, -1, 0, UIScreen::Size().y};
  return flip * transform()->WorldMatrix();
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const_cast<RectTransform*>(this)->Sync();
  Affine m = transform()->WorldMatrix();
  Rect r = rect();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.h});
  out[2] = m.Apply({r.x + r.w, r.y + r.h});
  out[3] = m.Apply({r.x + r.w, r.y});
}

Rect RectTransform::ScreenRect() const {
  Affine m = LocalToScreenMatrix();
  Rect r = rect();
  Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
               m.Apply({r.x + r.w, r.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& v : c) {
    x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
  Affine m = LocalToScreenMatrix();
  // A zero scale, for example, leaves no inverse; local is then not written.
  if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
  local = m.Inverse().Apply(screen);
  return true;
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const { return LocalToScreenMatrix().Apply(local); }

// Tests in local space, so a rotated rectangle is hit by its true shape, not by the bounds
// ScreenRect gives.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 l;
  if (!ScreenPointToLocal(screen, l)) return false;
  return rect().Contains(l);
}

void RectTransform::ReadSettings(SettingsReader& r) {
  r.Read("anchorMin", anchorMin);
  r.Read("anchorMax", anchorMax);
  Vec2 a;
  if (r.Read("anchor", a)) anchorMin = anchorMax = a;  // one point for both
  r.Read("pivot", pivot);
  r.Read("anchoredPosition", anchoredPosition);
  r.Read("sizeDelta", sizeDelta);
  // Read after sizeDelta, so it wins when both are given.
  r.Read("size", sizeDelta);
  bool stretch = false;
  // Applied last, over any anchors read above. A size given as well acts as a margin: -20 leaves
  // the rectangle 20 smaller than its parent.
  if (r.Read("stretch", stretch) && stretch) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    if (!r.Has("sizeDelta") && !r.Has("size")) sizeDelta = {0, 0};
  }
}

YL_REGISTER_COMPONENT(RectTransform);

}  // namespace yl
