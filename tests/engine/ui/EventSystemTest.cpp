#include "UIFixture.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/WorldRaycaster.h"

using namespace yl;

TEST_F(UITest, ClickNeedsDownAndUpOnTheSameObject) {
  auto* a = Box("A", {-300, 0}, {200, 200});
  auto* b = Box("B", {300, 0}, {200, 200});
  Logged(a);
  Logged(b);

  // Down on A, up on B: A hears down and up, nobody a click.
  MouseMove(Screen({-300, 0}));
  MouseDown(Screen({-300, 0}));
  Step();
  MouseMove(Screen({300, 0}));
  MouseUp(Screen({300, 0}));
  Step();
  EXPECT_TRUE(Logged("A down"));
  EXPECT_TRUE(Logged("A up"));
  EXPECT_FALSE(Logged("A click"));
  EXPECT_FALSE(Logged("B click"));
  EXPECT_FALSE(Logged("B up"));

  log.clear();
  Tap(Screen({-300, 0}));
  EXPECT_EQ(CountOf("A click"), 1);
  EXPECT_FALSE(Logged("B click"));
}

TEST_F(UITest, ButtonClicksOnlyWhenInteractable) {
  auto* go = Box("Button", {0, 0}, {300, 100});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick += [&] { ++clicks; };
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);

  button->SetInteractable(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);

  // A canvas group above that is not interactable switches it off too.
  button->SetInteractable(true);
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
  group->interactable = true;
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UITest, NoClickAfterADrag) {
  // The same object takes clicks and drags: a drag is not also a click.
  auto* a = Box("A", {0, 0}, {600, 600});
  Logged(a);
  MouseDrag(Screen({-100, 0}), Screen({100, 0}));
  EXPECT_TRUE(Logged("A begindrag"));
  EXPECT_TRUE(Logged("A enddrag"));
  EXPECT_FALSE(Logged("A click"));

  // A click-only child of a dragged parent: the drag ends its press (up, no click).
  log.clear();
  auto* child = Box("Child", {0, 0}, {100, 100}, a);
  child->AddComponent<ClickLog>()->log = &log;
  MouseDrag(Screen({0, 0}), Screen({0, 200}));
  EXPECT_TRUE(Logged("A begindrag"));
  EXPECT_FALSE(Logged("Child click"));
  EXPECT_FALSE(Logged("A click"));
}

TEST_F(UITest, DragBeginsOnlyPastTheThreshold) {
  auto* a = Box("A", {0, 0}, {600, 600});
  Logged(a);
  Vec2 start = Screen({0, 0});
  MouseMove(start);
  MouseDown(start);
  Step();
  MouseMove(start + Vec2{6, 6});  // 8.5 px: under 10
  Step();
  EXPECT_FALSE(Logged("A begindrag"));
  EXPECT_FALSE(Logged("A drag"));
  MouseMove(start + Vec2{8, 8});  // 11.3 px
  Step();
  EXPECT_EQ(CountOf("A begindrag"), 1);
  EXPECT_EQ(CountOf("A drag"), 1);
  MouseUp(start + Vec2{8, 8});
  Step();
  EXPECT_FALSE(Logged("A click"));
}

TEST_F(UITest, DragThresholdScalesWithTheScreen) {
  UIScreen::SetSizeOverride({1280, 720});  // 10 px at 1080 high is 6.7 px here
  Step();
  auto* a = Box("A", {0, 0}, {600, 600});
  Logged(a);
  Vec2 start{640, 360};
  MouseMove(start);
  MouseDown(start);
  Step();
  MouseMove(start + Vec2{7, 0});
  Step();
  EXPECT_TRUE(Logged("A begindrag"));
}

TEST_F(UITest, DropGoesToTheObjectUnderThePointerAtRelease) {
  auto* dragged = Box("Dragged", {-400, 0}, {200, 200});
  auto* target = Box("Target", {400, 0}, {300, 300});
  auto* other = Box("Other", {0, 300}, {200, 200});
  Logged(dragged);
  Logged(target);
  Logged(other);
  // The drop lands on a plain picture inside the target: it bubbles up to the target.
  Box("TargetPicture", {0, 0}, {100, 100}, target);

  MouseDrag(Screen({-400, 0}), Screen({400, 0}), 6);
  EXPECT_EQ(CountOf("Target drop"), 1);
  EXPECT_FALSE(Logged("Other drop"));
  EXPECT_FALSE(Logged("Dragged drop"));
  EXPECT_EQ(CountOf("Dragged enddrag"), 1);
  // The drop comes before the end of the drag.
  auto drop = std::find(log.begin(), log.end(), "Target drop");
  auto end = std::find(log.begin(), log.end(), "Dragged enddrag");
  EXPECT_LT(drop, end);
}

TEST_F(UITest, EventsGoToTheNearestHandlerUpTheHierarchy) {
  auto* top = Box("Top", {0, 0}, {800, 800});
  auto* middle = Box("Middle", {0, 0}, {400, 400}, top);
  auto* leaf = Box("Leaf", {0, 0}, {100, 100}, middle);
  (void)leaf;
  top->AddComponent<ClickLog>()->log = &log;
  middle->AddComponent<ClickLog>()->log = &log;
  Tap(Screen({0, 0}));  // hits the leaf, which handles nothing
  EXPECT_EQ(log, (std::vector<std::string>{"Middle click"}));

  log.clear();
  Tap(Screen({300, 300}));  // only the top is there
  EXPECT_EQ(log, (std::vector<std::string>{"Top click"}));
}

TEST_F(UITest, GroupsThatDoNotBlockLetRaysThrough) {
  auto* below = Box("Below", {0, 0}, {400, 400});
  auto* cover = Box("Cover", {0, 0}, {400, 400});  // later sibling: in front
  below->AddComponent<ClickLog>()->log = &log;
  cover->AddComponent<ClickLog>()->log = &log;
  Tap(Screen({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Cover click"}));

  log.clear();
  auto* g = cover->AddComponent<CanvasGroup>();
  g->blocksRaycasts = false;
  Tap(Screen({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Below click"}));

  // A group below ignoring its parents blocks again, whatever the parent says.
  log.clear();
  auto* inner = Box("Inner", {0, 0}, {100, 100}, cover);
  inner->AddComponent<ClickLog>()->log = &log;
  inner->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  Tap(Screen({0, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Inner click"}));

  // raycastTarget off on the cover's picture has the same effect as the group.
  log.clear();
  g->blocksRaycasts = true;
  cover->GetComponent<Image>()->raycastTarget = false;
  Tap(Screen({150, 150}));
  EXPECT_EQ(log, (std::vector<std::string>{"Below click"}));
}

TEST_F(UITest, ASwitchedOffEventSystemDeliversNothing) {
  auto* a = Box("A", {0, 0}, {400, 400});
  Logged(a);
  es->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), es);  // still reachable to switch it back on
  Tap(Screen({0, 0}));
  MouseDrag(Screen({0, 0}), Screen({100, 0}));
  EXPECT_TRUE(log.empty());

  // A press made while on and released after a switch off and on is no click.
  es->SetEnabled(true);
  Step();
  log.clear();
  MouseDown(Screen({0, 0}));
  Step();
  es->SetEnabled(false);
  Step();
  es->SetEnabled(true);
  MouseUp(Screen({0, 0}));
  Step();
  EXPECT_FALSE(Logged("A click"));
  Tap(Screen({0, 0}));
  EXPECT_TRUE(Logged("A click"));
}

TEST_F(UITest, TwoFingersAreTwoPointers) {
  auto* a = Box("A", {-400, 0}, {200, 200});
  auto* b = Box("B", {400, 0}, {200, 200});
  auto* la = Logged(a);
  auto* lb = Logged(b);
  Finger(InputEventType::FingerDown, 501, Screen({-400, 0}));
  Finger(InputEventType::FingerDown, 502, Screen({400, 0}));
  Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Logged("A down"));
  EXPECT_TRUE(Logged("B down"));
  // Lifting one finger leaves the other pressed.
  Finger(InputEventType::FingerUp, 501, Screen({-400, 0}));
  Step();
  EXPECT_TRUE(Logged("A click"));
  EXPECT_FALSE(Logged("B up"));
  Finger(InputEventType::FingerUp, 502, Screen({400, 0}));
  Step();
  EXPECT_TRUE(Logged("B click"));
  ASSERT_FALSE(la->pointerIds.empty());
  ASSERT_FALSE(lb->pointerIds.empty());
  EXPECT_NE(la->pointerIds.front(), lb->pointerIds.front());
  EXPECT_EQ(la->pointerIds.front(), 0);
  EXPECT_EQ(lb->pointerIds.front(), 1);
}

TEST_F(UITest, MasksClipHits) {
  auto* viewport = Box("Viewport", {0, 0}, {200, 200});
  viewport->GetComponent<Image>()->raycastTarget = false;
  viewport->AddComponent<RectMask2D>();
  auto* wide = Box("Wide", {0, 0}, {1000, 100}, viewport);
  wide->AddComponent<ClickLog>()->log = &log;
  Tap(Screen({50, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Wide click"}));
  log.clear();
  Tap(Screen({400, 0}));  // on the child but outside the mask
  EXPECT_TRUE(log.empty());
  // A graphic that is not maskable is hit outside too.
  wide->GetComponent<Image>()->maskable = false;
  Tap(Screen({400, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"Wide click"}));
}

TEST_F(UITest, EnterAndExitFollowThePointer) {
  auto* outer = Box("Outer", {0, 0}, {400, 400});
  auto* inner = Box("Inner", {0, 0}, {100, 100}, outer);
  Logged(outer);
  Logged(inner);
  MouseMove(Screen({150, 150}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Outer enter"}));
  log.clear();
  MouseMove(Screen({0, 0}));  // into the child: the parent stays entered
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Inner enter"}));
  log.clear();
  MouseMove(Screen({600, 0}));
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Inner exit", "Outer exit"}));
}

// Reports one world hit everywhere, standing in for the world's colliders.
class EverywhereCaster : public IRaycaster {
 public:
  GameObject* target = nullptr;
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override {
    RaycastResult r;
    r.gameObject = target;
    r.module = this;
    r.screenPosition = e.position;
    out.push_back(r);
  }
};

TEST_F(UITest, UIHitsComeBeforeWorldHits) {
  auto* ui = Box("UI", {0, 0}, {200, 200});
  ui->AddComponent<ClickLog>()->log = &log;
  auto* world = GameObject::Create("World");
  world->AddComponent<ClickLog>()->log = &log;
  EverywhereCaster caster;
  caster.target = world;
  EventSystem::AddRaycaster(&caster);
  auto hits = es->RaycastAt(Screen({0, 0}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].go(), ui);
  EXPECT_TRUE(hits[0].isUI);
  EXPECT_EQ(hits[1].go(), world);

  Tap(Screen({0, 0}));
  Tap(Screen({600, 0}));  // no UI there: the world takes it
  EXPECT_EQ(log, (std::vector<std::string>{"UI click", "World click"}));
  EXPECT_FALSE(es->IsPointerOverUI());
  MouseMove(Screen({0, 0}));
  Step();
  EXPECT_TRUE(es->IsPointerOverUI());
  EventSystem::RemoveRaycaster(&caster);
}

TEST_F(UITest, WorldCollidersTakePointerEventsThroughTheCamera) {
  Physics2D::ResetSettings();
  auto* camGo = GameObject::Create("Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 0, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographicSize = 5.4f;  // 100 pixels per unit on 1080
  cam->SetScreenSize({1920, 1080});
  camGo->AddComponent<Physics2DRaycaster>();
  auto* thing = GameObject::Create("Thing");
  thing->transform()->SetPosition({3, 2, 0});
  thing->AddComponent<BoxCollider2D>();
  thing->AddComponent<ClickLog>()->log = &log;
  Physics2D::SyncTransforms();
  Step();

  Vec2 at = cam->WorldToScreenPoint({3, 2, 0});
  EXPECT_NEAR(at.x, 1260, 0.5f);
  EXPECT_NEAR(at.y, 340, 0.5f);
  Tap(at);
  EXPECT_EQ(log, (std::vector<std::string>{"Thing click"}));
  auto hits = es->RaycastAt(at);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].worldPosition.x, 3, 1e-3f);
  EXPECT_NEAR(hits[0].worldPosition.y, 2, 1e-3f);

  // A UI picture over the thing takes the press first.
  log.clear();
  auto* cover = Box("Cover", {300, 200}, {100, 100});
  cover->AddComponent<ClickLog>()->log = &log;
  Tap(at);
  EXPECT_EQ(log, (std::vector<std::string>{"Cover click"}));
}

TEST_F(UITest, SubmitPressesTheSelectedButton) {
  auto* go = Box("Button", {0, 0}, {300, 100});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick += [&] { ++clicks; };
  Tap(Screen({0, 0}));
  ASSERT_EQ(es->currentSelectedGameObject(), go);
  input->Inject({InputEventType::KeyDown, SDLK_RETURN});
  Step();
  input->Inject({InputEventType::KeyUp, SDLK_RETURN});
  Step();
  EXPECT_EQ(clicks, 2);
  // Pressing empty space drops the selection.
  Tap(Screen({700, 400}));
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
}

namespace {
// Switches the event system off from inside its own delivery, as a fade that blocks input does.
class SwitchOffOnClick : public yl::Component, public yl::IPointerClickHandler, public yl::IDragHandler,
                         public yl::IEndDragHandler, public yl::IDropHandler {
 public:
  int clicks = 0, drops = 0, endDrags = 0;
  void OnPointerClick(yl::PointerEventData&) override {
    ++clicks;
    EventSystem::current()->SetEnabled(false);
  }
  void OnDrag(yl::PointerEventData&) override {}
  void OnDrop(yl::PointerEventData&) override {
    ++drops;
    EventSystem::current()->SetEnabled(false);
  }
  void OnEndDrag(yl::PointerEventData&) override { ++endDrags; }
};
}  // namespace

TEST_F(UITest, AHandlerThatSwitchesTheSystemOffEndsTheDeliveryCleanly) {
  auto* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  auto* target = Box("Target", {0, 0}, {300, 300})->AddComponent<SwitchOffOnClick>();
  Tap(Screen({0, 0}));
  EXPECT_EQ(target->clicks, 1);
  EXPECT_FALSE(es->enabled());
  es->SetEnabled(true);
  // A drag that ends in a drop whose handler switches the system off: no end-of-drag afterwards.
  MouseDrag(Screen({-100, 0}), Screen({100, 0}));
  EXPECT_EQ(target->drops, 1);
  EXPECT_EQ(target->endDrags, 0);
  es->SetEnabled(true);
  Tap(Screen({0, 0}));
  EXPECT_EQ(target->clicks, 2) << "the system works again once switched back on";
}
