/*
 * Scales root canvases to the screen, lays out their hierarchies and draws them with group alpha
 * and mask clipping applied. UpdateLayout compares hierarchy digests to decide whether to fit and
 * lay out again, and Draw walks the tree through VisitCanvas, using the alpha and clip rectangle
 * found for each graphic. That walk carries group and mask state downwards, whereas
 * GroupState::For and ClipFor gather it upwards for a single object. Nested canvases are walked as
 * part of their root.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace yl {

// Starts at the parent, so the canvas's own enabled flag is not tested. A disabled canvas above
// does not stop this one from being a root.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  // The floor keeps the scale positive, because FitToScreen divides by it.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(constantScaleFactor, 1e-4f);
  Vec2 s = UIScreen::Size();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1;
  // Blending in log space keeps the halfway match symmetric between wide and tall screens.
  float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // With reference 1920x1080, a 3840x540 screen gives logs 1 and -1. At m 0.5 they cancel and the
  // scale is 1, where averaging the ratios 2 and 0.5 would give 1.25.
  return std::pow(2.f, Lerp(lw, lh, m));
}

void Canvas::FitToScreen() {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  Vec2 s = UIScreen::Size();
  float k = scaleFactor();
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  // A 1280x720 screen at k 2/3 gets a 1920x1080 rectangle, which the local scale brings back to
  // the screen's size.
  rt->sizeDelta = {s.x / k, s.y / k};
  Transform* t = transform();
  t->SetLocalScale({k, k, 1});
  t->SetLocalEulerAngles({0, 0, 0});
  // The canvas's world position is the screen centre (bottom-left pixels, y up).
  Vec2 centre{s.x * 0.5f, s.y * 0.5f};
  Vec2 local = t->parent() ? t->parent()->InverseTransformPoint(centre) : centre;
  rt->anchoredPosition = local;  // the rectangle's sync writes it to the Transform
}

bool Canvas::UpdateLayout() {
  uint64_t before = CanvasDigest(this);
  // Say the first pass goes from digest A to B: not settled. The second starts and ends at B and
  // settles, so the third call returns here until something changes.
  if (settled_ && before == digest_) return false;
  FitToScreen();
  RebuildLayouts(transform());
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->SyncTree();
  // A pass that moved something may not be the last one needed (fitters inside groups): only a
  // pass that changed nothing lets the next ones be skipped.
  digest_ = CanvasDigest(this);
  settled_ = digest_ == before;
  return true;
}

void Canvas::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  if (isRootCanvas()) FitToScreen();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : World::Get().FindObjectsOfType<Canvas>())
    if (c->enabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::ReadSettings(SettingsReader& r) {
  r.Read("sortingOrder", sortingOrder);
  r.Read("referenceResolution", referenceResolution);
  r.Read("matchWidthOrHeight", matchWidthOrHeight);
  std::string mode;
  if (r.Read("scaleMode", mode))
    scaleMode = mode == "constant" || mode == "ConstantPixelSize" ? CanvasScaleMode::ConstantPixelSize
                                                                  : CanvasScaleMode::ScaleWithScreenSize;
  r.Read("scaleFactor", constantScaleFactor);
}

void CanvasGroup::DeclareFields(yl::Fields& f) {
  f.Value("alpha", alpha);
  f.Value("interactable", interactable);
  f.Value("blocksRaycasts", blocksRaycasts);
  f.Value("ignoreParentGroups", ignoreParentGroups);
}

void Mask::ReadSettings(SettingsReader& r) { r.Read("showMaskGraphic", showMaskGraphic); }
void RectMask2D::ReadSettings(SettingsReader& r) { r.Read("padding", padding); }

GroupState GroupState::For(const GameObject* go) {
  GroupState s;
  for (Transform* t = go->transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto* g : t->gameObject()->ComponentsOf<CanvasGroup>()) {
      if (!g->IsAlive() || !g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      if (g->ignoreParentGroups) stop = true;
    }
    // The break waits until the groups on this object are counted, so one that ignores its parents
    // still applies itself: alpha 0.5 under a parent's 0.8 gives 0.4, or 0.5 with the flag set.
    if (stop) break;
  }
  return s;
}

static Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Disjoint rectangles get size 0 rather than a negative one: spans 0..10 and 20..25 give x0 20,
  // x1 10, width 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect MaskScreenRect(const GameObject* go) {
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->ScreenRect();
  if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
    // Padding is in canvas pixels and r in screen pixels, so k converts: a rectangle 300 wide
    // shown 600 wide has k 2, and padding 10 leaves 560.
    float k = r.w > 0 && rt->Size().x > 0 ? r.w / rt->Size().x : 1;
    r = {r.x + m->padding.x * k, r.y + m->padding.y * k, std::max(0.f, r.w - 2 * m->padding.x * k),
         std::max(0.f, r.h - 2 * m->padding.y * k)};
  }
  return r;
}

static bool IsMask(const GameObject* go, Mask* m) {
  auto* m2 = go->GetComponent<RectMask2D>();
  return (m && m->enabled()) || (m2 && m2->enabled());
}
static bool IsMask(const GameObject* go) { return IsMask(go, go->GetComponent<Mask>()); }

bool ClipFor(const GameObject* go, Rect& clip) {
  bool any = false;
  // Begins at the parent, since a mask does not clip its own object. Without a mask above, clip is
  // left as the caller passed it.
  for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
    if (!IsMask(t->gameObject())) continue;
    Rect r = MaskScreenRect(t->gameObject());
    clip = any ? Intersect(clip, r) : r;
    any = true;
  }
  return any;
}

namespace {
struct VisitState {
  float alpha;
  bool blocks;
  bool clipped;
  Rect clip;
};

// st is passed by value, so what one branch adds does not reach its siblings. depth is shared by
// reference and numbers the enabled graphics, parent before child, across the whole canvas.
void Visit(Transform* t, VisitState st, int& depth, const std::function<void(const CanvasVisit&)>& fn) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf()) return;
  for (auto* g : go->ComponentsOf<CanvasGroup>()) {
    if (!g->IsAlive() || !g->enabled()) continue;
    if (g->ignoreParentGroups) {
      st.alpha = g->alpha;
      st.blocks = g->blocksRaycasts;
    } else {
      st.alpha *= g->alpha;
      st.blocks = st.blocks && g->blocksRaycasts;
    }
  }
  auto* mask = go->GetComponent<Mask>();
  bool masking = IsMask(go, mask);
  const auto& graphics = go->ComponentsOf<Graphic>();
  for (size_t i = 0; i < graphics.size(); ++i) {
    Graphic* gr = graphics[i];
    if (!gr->IsAlive() || !gr->enabled()) continue;
    CanvasVisit v{gr, depth++, st.alpha, st.blocks, st.clipped && gr->maskable, st.clip};
    if (mask && mask->enabled() && !mask->showMaskGraphic) v.alpha = -1;  // hit-testable, not drawn
    fn(v);
  }
  if (masking) {
    // Done after the object's own graphics were visited, so the mask limits only the children.
    Rect r = MaskScreenRect(go);
    st.clip = st.clipped ? Intersect(st.clip, r) : r;
    st.clipped = true;
  }
  // By index: a visitor that reparents would only shift the walk, never leave it on freed memory.
  const auto& kids = t->children();
  for (size_t i = 0; i < kids.size(); ++i) Visit(kids[i], st, depth, fn);
}
}  // namespace

void VisitCanvas(Canvas* c, const std::function<void(const CanvasVisit&)>& fn) {
  // Visit tests activeSelf from the canvas down, so inactive ancestors have to be caught here.
  if (!c || !c->gameObject()->activeInHierarchy()) return;
  int depth = 0;
  if (auto* rt = c->gameObject()->GetComponent<RectTransform>()) rt->Sync();
  Visit(c->transform(), {1, true, false, {}}, depth, fn);
}

static bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void Canvas::Draw(DrawList& dl) {
  UIDrawContext ctx;
  ctx.list = &dl;
  ctx.time = Time::time;
  VisitCanvas(this, [&](const CanvasVisit& v) {
    if (v.alpha <= 0 || v.graphic->cull) return;
    ctx.alpha = v.alpha;
    if (v.clipped) {
      if (v.clip.w <= 0 || v.clip.h <= 0) return;
      // Only a graphic that reports drawing inside its rectangle can be skipped by that rectangle;
      // another might still reach into the clip.
      if (v.graphic->DrawsInsideRect() && !Overlaps(v.graphic->rectTransform()->ScreenRect(), v.clip)) return;
      dl.PushClip(v.clip);
      v.graphic->Draw(ctx);
      dl.PopClip();
    } else {
      v.graphic->Draw(ctx);
    }
  });
}

YL_REGISTER_COMPONENT(Canvas);
YL_REGISTER_COMPONENT(CanvasGroup);
YL_REGISTER_COMPONENT(Mask);
YL_REGISTER_COMPONENT(RectMask2D);

}  // namespace yl
