/*
 * Turns the frame's touch or mouse state into UI events. Process fills one PointerEventData per
 * pointer id, raycasts at its position and takes the first sorted hit as the target; the press,
 * move, drag and release steps compare that hit with what the same record remembers from earlier
 * frames. Records live in pointers_ between frames. Handlers can switch the system off in the
 * middle of a delivery, so the steps recheck IsActiveAndEnabled after running them. UISystem lays
 * out the canvases before events are processed, so raycasts meet current rectangles, and again
 * before drawing.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace yl {

GameObject* BaseEventData::selectedObject() const {
  return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

namespace {

// Enabled order, latest at the back. The list is built on the first call, so it does not depend on
// the order in which source files initialise their statics.
std::vector<Ref<EventSystem>>& Systems() {
  static std::vector<Ref<EventSystem>> v;
  return v;
}
std::vector<IRaycaster*>& Casters() {
  static std::vector<IRaycaster*> v;
  return v;
}

// Canvas graphics: every root canvas, front to back.
class GraphicCaster : public IRaycaster {
 public:
  int SortPriority() const override { return 0; }
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override {
    Vec2 p = e.position;
    for (Canvas* c : Canvas::RootCanvases()) {
      VisitCanvas(c, [&](const CanvasVisit& v) {
        Graphic* g = v.graphic;
        // Tests narrow step by step: flags, then the clip area, then the rectangle, and only then
        // the graphic's own shape test.
        if (!g->raycastTarget || !v.blocksRaycasts) return;
        if (v.clipped && !v.clip.Contains(p)) return;
        RectTransform* rt = g->rectTransform();
        Vec2 local;
        if (!rt->ScreenPointToLocal(p, local) || !rt->rect().Contains(local)) return;
        if (!g->IsRaycastLocationValid(p)) return;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = this;
        r.isUI = true;
        r.sortingOrder = c->sortingOrder;
        r.depth = v.depth;
        r.worldPosition = Vec3(UIScreen::ScreenToCanvasWorld(p), 0);
        r.screenPosition = p;
        out.push_back(r);
      });
    }
  }
};
// Kept out of Casters(), so RemoveRaycaster cannot drop it; RaycastAll calls it directly.
GraphicCaster g_graphicCaster;

// Sort order for hits, frontmost first. The canvas order outranks depth: a graphic at sortingOrder
// 5, depth 1 comes before one at sortingOrder 2, depth 9. World hits compare layer, then order,
// then the smaller distance. A hit without a module counts as priority 1000.
bool Before(const RaycastResult& a, const RaycastResult& b) {
  int pa = a.module ? a.module->SortPriority() : 1000, pb = b.module ? b.module->SortPriority() : 1000;
  if (pa != pb) return pa < pb;
  if (a.isUI != b.isUI) return a.isUI;
  if (a.isUI) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  }
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  return a.distance < b.distance;
}

}  // namespace

// Walks from the latest enabled system backwards. With A enabled and then B, B is returned; if B
// is switched off, A is; if both are off, B is again. The result may therefore be disabled, and a
// caller that delivers events has to check.
EventSystem* EventSystem::current() {
  auto& v = Systems();
  std::erase_if(v, [](const Ref<EventSystem>& r) { return !r; });
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->IsActiveAndEnabled()) return it->Get();
  return v.empty() ? nullptr : v.back().Get();
}

void EventSystem::OnEnable() {
  auto& v = Systems();
  // Removing an earlier entry first moves this system to the back on re-enabling, instead of
  // listing it twice.
  std::erase_if(v, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
  v.push_back(Ref<EventSystem>(this));
}

void EventSystem::OnDisable() {
  // Hovered objects hear that the pointer left; presses and drags are forgotten, so nothing
  // arrives late when the system is switched on again.
  for (auto& [id, e] : pointers_) {
    HandleEnterExit(*e, nullptr);
  }
  // Moving the unique_ptr leaves the record at the same address, so a reference held by a Process
  // step further up the call stack stays valid.
  for (auto& [id, e] : pointers_) retired_.push_back(std::move(e));
  pointers_.clear();
  SetSelectedGameObject(nullptr);
}

// OnDisable leaves the entry in the list so that current() can still hand out a disabled system;
// destruction is what removes it.
void EventSystem::OnDestroy() {
  std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

void EventSystem::DeclareFields(yl::Fields& f) {
  f.Value("pixelDragThreshold", pixelDragThreshold);
  f.Value("scaleDragThreshold", scaleDragThreshold);
  f.Value("sendNavigationEvents", sendNavigationEvents);
  f.Value("doubleClickTime", doubleClickTime);
}

// Null and duplicates are ignored; a caster listed twice would report each of its hits twice. The
// list holds plain pointers, so a caster must be removed before it is destroyed.
void EventSystem::AddRaycaster(IRaycaster* r) {
  if (r && std::find(Casters().begin(), Casters().end(), r) == Casters().end()) Casters().push_back(r);
}
void EventSystem::RemoveRaycaster(IRaycaster* r) { std::erase(Casters(), r); }

// With the default 10 pixels, a 2160-pixel-high screen gives 20. The factor stops at 0.25, so a
// 200-pixel-high window gives 2.5 and not 1.85.
float EventSystem::DragThreshold() const {
  float t = float(pixelDragThreshold);
  if (scaleDragThreshold) t *= std::max(0.25f, UIScreen::Size().y / 1080.f);
  return t;
}

void EventSystem::RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) const {
  out.clear();
  g_graphicCaster.Raycast(e, out);
  // Iterates over a copy, since a caster that adds or removes casters while running would
  // invalidate iterators into the real list.
  for (IRaycaster* c : std::vector<IRaycaster*>(Casters())) c->Raycast(e, out);
  // Stable, so hits that compare equal keep the order in which the casters appended them.
  std::stable_sort(out.begin(), out.end(), Before);
  for (size_t i = 0; i < out.size(); ++i) out[i].index = int(i);
}

// Uses a temporary record that never enters pointers_, so the query leaves hover, press and drag
// state alone. The cast is needed because the record takes a non-const system while this method is
// const.
std::vector<RaycastResult> EventSystem::RaycastAt(Vec2 screen) const {
  PointerEventData e(const_cast<EventSystem*>(this));
  e.position = screen;
  std::vector<RaycastResult> out;
  RaycastAll(e, out);
  return out;
}

PointerEventData* EventSystem::GetPointerData(int id) {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// Answers from the hit stored when the pointer was last processed, without casting again. An
// untracked pointer gives false.
bool EventSystem::IsPointerOverGameObject(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second->pointerCurrentRaycast.isValid();
}

bool EventSystem::IsPointerOverUI(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second->pointerCurrentRaycast.isValid() && it->second->pointerCurrentRaycast.isUI;
}

// The deselect handler still sees the old object as the current selection, while the select
// handler already sees the new one. Null clears the selection, and passing the object already
// selected sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* go) {
  if (selecting_) return;  // a select handler selecting again would recurse
  if (go == selected_.Get()) return;
  selecting_ = true;
  BaseEventData d(this);
  if (GameObject* old = selected_.Get()) ExecuteEvents::Execute(old, d, ExecuteEvents::deselectHandler);
  selected_ = Ref<GameObject>(go);
  if (go) ExecuteEvents::Execute(go, d, ExecuteEvents::selectHandler);
  selecting_ = false;
}

// Finds or creates the record for a pointer. A new one has no earlier position, so callers use
// created to start with a zero delta instead of a jump from the default position.
PointerEventData& EventSystem::Data(int id, bool& created) {
  auto& p = pointers_[id];
  created = !p;
  if (!p) {
    p = std::make_unique<PointerEventData>(this);
    p->pointerId = id;
  }
  return *p;
}

// Moves the hover from the old target to newEnter, including their ancestors. For buttons A and B
// under one panel, going from A to B sends exit to A and enter to B, while the panel hears
// nothing. Null ends the hover altogether.
void EventSystem::HandleEnterExit(PointerEventData& e, GameObject* newEnter) {
  GameObject* old = e.pointerEnter.Get();
  // The old target may have been destroyed while its ancestors are still listed in hovered. They
  // get their exit here before the new chain enters.
  if (!newEnter || !old) {
    // Innermost first.
    std::vector<Ref<GameObject>> hov(e.hovered.rbegin(), e.hovered.rend());
    for (auto& h : hov)
      if (h) ExecuteEvents::Execute(h.Get(), e, ExecuteEvents::pointerExitHandler);
    e.hovered.clear();
    if (!newEnter) {
      e.pointerEnter.Reset();
      return;
    }
  }
  if (old == newEnter && newEnter) return;
  // The nearest common ancestor keeps its hover; below it the old chain exits, the new enters.
  Transform* common = nullptr;
  // Climbs from the old target until an object contains the new one. If the new target is a child
  // of the old, nothing exits; if it is an ancestor, nothing enters.
  for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent())
    if (newEnter->transform() == t || newEnter->transform()->IsChildOf(t)) {
      common = t;
      break;
    }
  if (old) {
    for (Transform* t = old->transform(); t && t != common; t = t->parent()) {
      ExecuteEvents::Execute(t->gameObject(), e, ExecuteEvents::pointerExitHandler);
      GameObject* g = t->gameObject();
      std::erase_if(e.hovered, [g](const Ref<GameObject>& r) { return r.Get() == g || !r; });
    }
  }
  // Set before the enter events go out, so their handlers already see the new target.
  e.pointerEnter = Ref<GameObject>(newEnter);
  for (Transform* t = newEnter->transform(); t && t != common; t = t->parent()) {
    ExecuteEvents::Execute(t->gameObject(), e, ExecuteEvents::pointerEnterHandler);
    e.hovered.push_back(Ref<GameObject>(t->gameObject()));
  }
}

void EventSystem::ProcessPress(PointerEventData& e) {
  e.eligibleForClick = true;
  e.delta = {};
  e.dragging = false;
  // Set again on each press, so a handler that wants drags to start at once has to clear it every
  // time.
  e.useDragThreshold = true;
  e.pressPosition = e.position;
  e.pointerPressRaycast = e.pointerCurrentRaycast;
  GameObject* cur = e.pointerCurrentRaycast.go();

  // Pressing elsewhere drops the selection.
  GameObject* sel = ExecuteEvents::GetEventHandler<ISelectHandler>(cur);
  // Pressing a child of the selected object finds the same select handler and keeps the selection.
  // Nothing here selects the pressed object; this step only clears.
  if (sel != selected_.Get()) SetSelectedGameObject(nullptr);

  // A new touch arrives without a move step before it, so the enter events have to be sent here,
  // ahead of the down event.
  if (e.pointerEnter.Get() != cur) HandleEnterExit(e, cur);

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy(cur, e, ExecuteEvents::pointerDownHandler);
  if (!IsActiveAndEnabled()) return;  // switched off by the handler: this press is forgotten
  // An object that handles clicks but not the down event still has to become pointerPress, because
  // ProcessRelease clicks only when the two match.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(cur);
  float now = Time::unscaledTime;
  if (pressed && pressed == e.lastPress.Get()) {
    // The time runs from press to press. At the default 0.3 seconds, presses on one object at 1.0,
    // 1.2 and 1.6 count 1, 2 and 1.
    e.clickCount = now - e.clickTime < doubleClickTime ? e.clickCount + 1 : 1;
  } else {
    e.clickCount = 1;
  }
  e.clickTime = now;
  e.pointerPress = Ref<GameObject>(pressed);
  e.rawPointerPress = Ref<GameObject>(cur);
  e.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(cur));
  if (e.pointerDrag) ExecuteEvents::Execute(e.pointerDrag.Get(), e, ExecuteEvents::initializePotentialDrag);
}

// Delivers up, click, drop and end-drag in that order, then settles the hover. The press and drag
// fields are cleared between these steps, so moving one changes what the handlers can read.
void EventSystem::ProcessRelease(PointerEventData& e, bool isTouch) {
  GameObject* cur = e.pointerCurrentRaycast.go();
  GameObject* pressed = e.pointerPress.Get();
  if (pressed) ExecuteEvents::Execute(pressed, e, ExecuteEvents::pointerUpHandler);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(cur);
  if (pressed && pressed == clickHandler && e.eligibleForClick)
    ExecuteEvents::Execute(pressed, e, ExecuteEvents::pointerClickHandler);
  // A handler may switch the system off (a fade blocks input): the press and drag are forgotten.
  if (!IsActiveAndEnabled()) return;
  // Runs while dragging and pointerDrag are still set, so the drop target can find out what is
  // being dropped on it.
  if (e.pointerDrag && e.dragging) ExecuteEvents::ExecuteHierarchy(cur, e, ExecuteEvents::dropHandler);
  if (!IsActiveAndEnabled()) return;
  e.eligibleForClick = false;
  // Has to be saved before the reset below; the next ProcessPress compares against it to count
  // repeated clicks.
  e.lastPress = e.pointerPress;
  e.pointerPress.Reset();
  e.rawPointerPress.Reset();
  if (e.pointerDrag && e.dragging) ExecuteEvents::Execute(e.pointerDrag.Get(), e, ExecuteEvents::endDragHandler);
  e.dragging = false;
  e.pointerDrag.Reset();
  // A lifted finger hovers over nothing, whereas the mouse stays where it is and keeps its hover.
  if (isTouch) HandleEnterExit(e, nullptr);
  else if (cur != e.pointerEnter.Get()) HandleEnterExit(e, cur);
}

void EventSystem::ProcessMove(PointerEventData& e) { HandleEnterExit(e, e.pointerCurrentRaycast.go()); }

// Starts a drag or continues one. The distance is compared squared: with a threshold of 10, a move
// of (6, 8) gives 36 + 64 = 100 and is just enough. The first drag event follows the begin event
// in the same call.
void EventSystem::ProcessDrag(PointerEventData& e) {
  if (!e.pointerDrag || !e.IsPointerMoving()) return;
  if (!e.dragging) {
    bool past = !e.useDragThreshold ||
                (e.position - e.pressPosition).SqrLength() >= DragThreshold() * DragThreshold();
    if (!past) return;
    ExecuteEvents::Execute(e.pointerDrag.Get(), e, ExecuteEvents::beginDragHandler);
    e.dragging = true;
  }
  if (!e.pointerDrag) return;  // the begin handler destroyed it
  // Once dragging, the press is over: no click follows.
  if (e.pointerPress.Get() != e.pointerDrag.Get()) {
    if (e.pointerPress) ExecuteEvents::Execute(e.pointerPress.Get(), e, ExecuteEvents::pointerUpHandler);
    e.pointerPress.Reset();
    e.rawPointerPress.Reset();
  }
  e.eligibleForClick = false;
  ExecuteEvents::Execute(e.pointerDrag.Get(), e, ExecuteEvents::dragHandler);
}

void EventSystem::ClearPointer(PointerEventData& e) {
  e.pointerPress.Reset();
  e.rawPointerPress.Reset();
  e.pointerDrag.Reset();
  e.dragging = false;
  e.eligibleForClick = false;
}

// The touch path. A press updates the hover itself, so the move step is skipped for it, and a
// release is left to ProcessTouches.
void EventSystem::ProcessPointer(PointerEventData& e, bool pressed, bool released) {
  if (pressed) ProcessPress(e);
  if (released) return;
  if (!pressed) ProcessMove(e);
  ProcessDrag(e);
}

void EventSystem::ProcessTouches() {
  auto* in = InputSystem::Instance();
  for (const Touch& t : in->Touches()) {
    bool created = false;
    PointerEventData& e = Data(t.fingerId, created);
    bool pressed = t.phase == TouchPhase::Began;
    bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    e.delta = created || pressed ? Vec2{} : t.position - e.position;
    e.position = t.position;
    e.button = PointerButton::Left;
    e.scrollDelta = {};
    RaycastAll(e, raycastBuffer_);
    e.pointerCurrentRaycast = raycastBuffer_.empty() ? RaycastResult{} : raycastBuffer_.front();
    ProcessPointer(e, pressed, released);
    if (released) {
      ProcessRelease(e, true);
      // Destroys the record e refers to, so it must come after the last use. If a handler switched
      // the system off, the map is already empty and this does nothing.
      pointers_.erase(t.fingerId);
    }
    if (!IsActiveAndEnabled()) return;  // a handler switched the system off
  }
}

void EventSystem::ProcessMouse() {
  auto* in = InputSystem::Instance();
  Vec2 pos = in->MousePosition();
  RaycastResult hit;
  bool haveHit = false;
  const int ids[3] = {PointerEventData::kMouseLeft, PointerEventData::kMouseRight, PointerEventData::kMouseMiddle};
  for (int b = 0; b < 3; ++b) {
    bool pressed = in->MouseDown(b), released = in->MouseUp(b);
    // Right and middle only matter while in use; the left pointer also tracks hovering.
    if (b > 0 && !pressed && !released && !in->Mouse(b) && !pointers_.count(ids[b])) continue;
    bool created = false;
    PointerEventData& e = Data(ids[b], created);
    e.delta = created ? Vec2{} : pos - e.position;
    e.position = pos;
    e.button = PointerButton(b);
    e.scrollDelta = b == 0 ? in->MouseScroll() : Vec2{};
    // The three buttons share one position, so a single raycast serves them all.
    if (!haveHit) {
      RaycastAll(e, raycastBuffer_);
      hit = raycastBuffer_.empty() ? RaycastResult{} : raycastBuffer_.front();
      haveHit = true;
    }
    e.pointerCurrentRaycast = hit;
    // A press and a release seen in the same frame run in this order, so a quick click still
    // delivers down, up and click.
    if (pressed) ProcessPress(e);
    if (released) ProcessRelease(e, false);
    if (b == 0 && !pressed && !released) ProcessMove(e);
    if (!released) ProcessDrag(e);
    if (b == 0 && e.IsScrolling()) {
      GameObject* h = ExecuteEvents::GetEventHandler<IScrollHandler>(hit.go());
      if (h) ExecuteEvents::Execute(h, e, ExecuteEvents::scrollHandler);
    }
    // The left record is kept, since it carries the hover from frame to frame.
    if (b > 0 && released) pointers_.erase(ids[b]);
    if (!IsActiveAndEnabled()) return;
  }
}

void EventSystem::ProcessNavigation() {
  auto* in = InputSystem::Instance();
  GameObject* sel = selected_.Get();
  if (!sel || !sendNavigationEvents) return;
  BaseEventData d(this);
  ExecuteEvents::Execute(sel, d, ExecuteEvents::updateSelectedHandler);
  // The selection is read again after each event, because the handler may have changed it or
  // destroyed the object; later events go to whatever is selected now.
  if (!(sel = selected_.Get())) return;
  float h = in->AxisRaw("Horizontal"), v = in->AxisRaw("Vertical");
  // A move is sent only when an axis leaves zero. Holding a key gives one event, and the axis must
  // return to zero before it gives another.
  bool hNew = h != 0 && lastMoveX_ == 0, vNew = v != 0 && lastMoveY_ == 0;
  lastMoveX_ = h;
  lastMoveY_ = v;
  if (hNew || vNew) {
    AxisEventData a(this);
    a.moveVector = {h, v};
    // The larger axis decides and a tie goes to the horizontal: (1, 1) is Right, (0.5, -1) is
    // Down.
    a.moveDir = std::fabs(h) >= std::fabs(v) && h != 0 ? (h > 0 ? MoveDirection::Right : MoveDirection::Left)
                                                        : (v > 0 ? MoveDirection::Up : MoveDirection::Down);
    ExecuteEvents::Execute(sel, a, ExecuteEvents::moveHandler);
  }
  if (!(sel = selected_.Get())) return;
  if (in->ButtonDown("Submit")) ExecuteEvents::Execute(sel, d, ExecuteEvents::submitHandler);
  if (!(sel = selected_.Get())) return;
  if (in->ButtonDown("Cancel")) ExecuteEvents::Execute(sel, d, ExecuteEvents::cancelHandler);
}

void EventSystem::Process() {
  retired_.clear();
  if (!IsActiveAndEnabled()) return;
  auto* in = InputSystem::Instance();
  if (!in) return;
  // Touches take the place of the mouse for the frame, and a mouse position that comes from touch
  // is skipped, so one finger is not handled as two pointers.
  bool touching = !in->Touches().empty();
  if (touching) ProcessTouches();
  else if (!in->MouseFromTouch() && in->MousePresent()) ProcessMouse();
  if (!IsActiveAndEnabled()) return;
  ProcessNavigation();
}

// ---- UISystem ----

void UISystem::UpdateLayout() {
  for (Canvas* c : Canvas::RootCanvases()) c->UpdateLayout();
}

void UISystem::Init() {
  if (RenderSystem* rs = RenderSystem::Instance()) {
    // Lays out once more just before drawing. Passing this tags the overlay with its owner, which
    // is how Shutdown finds it.
    overlay_ = rs->AddOverlay(overlayOrder, [](DrawList& dl) {
      UpdateLayout();
      for (Canvas* c : Canvas::RootCanvases()) c->Draw(dl);
    }, this);
  }
}

// Layout comes first so that raycasts test up-to-date rectangles. current() can return a disabled
// system, hence the second check.
void UISystem::BeginFrame() {
  UpdateLayout();
  if (EventSystem* es = EventSystem::current(); es && es->IsActiveAndEnabled()) es->Process();
}

// Repeats the layout to pick up what event handlers and other code changed since BeginFrame.
void UISystem::LateUpdate() { UpdateLayout(); }

void UISystem::Shutdown() {
  if (RenderSystem* rs = RenderSystem::Instance()) rs->RemoveOverlaysOf(this);
  overlay_ = -1;
}

YL_REGISTER_COMPONENT(EventSystem);
YL_REGISTER_SYSTEM(UISystem, 30);

}  // namespace yl
