/*
 * Runs interactable objects through being hidden, shown, dragged and let go in a small loaded
 * scene. The tests call the object's methods directly, step frames so that fades and glides can
 * advance, and then compare its active flag, colliders, physics body, colour and lights. Two tests
 * share one scene text; the other two load a single object that starts out hidden in different
 * ways.
 */
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "game/world/Interactable_Object.h"
#include "game/world/SceneUniversalMgr.h"
#include "tests/game/world/WorldFixture.h"

namespace {

class InteractablesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The manager is a singleton, so it is reset to keep one from an earlier test's world from
    // being used here.
    SceneUniversalMgr::ResetSingleton();
  }
};

// The ground box is 2 high around y -3, so its surface is at -2. The three objects differ in what
// the tests depend on: Plain has no lights, Lit names its child Glow as a light, and Floaty starts
// without gravity and need not stand on ground.
const char* kObjects = R"({"objects": [
  {"id": "cam", "name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -3, 0], "components": [{"type": "BoxCollider2D", "size": [40, 2]}]},
  {"name": "Services", "components": [{"type": "SceneUniversalMgr", "groundCollider2D": ["ground"]}]},
  {"id": "plain", "name": "Plain", "layer": "InteractGo", "position": [-3, 0, 0], "components": [
    {"type": "SpriteRenderer"}, {"type": "BoxCollider2D"}, {"type": "Rigidbody2D"},
    {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "石"}]},
  {"id": "lit", "name": "Lit", "layer": "InteractGo", "position": [3, 0, 0], "components": [
    {"type": "SpriteRenderer"}, {"type": "BoxCollider2D"}, {"type": "Rigidbody2D"},
    {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
    {"type": "Interactable_Object", "charStr": "火", "childLights": ["lit/Glow"]}],
   "children": [{"name": "Glow", "components": [{"type": "Light2D", "intensity": 0.8}]}]},
  {"id": "floaty", "name": "Floaty", "layer": "InteractGo", "position": [8, 2, 0], "components": [
    {"type": "SpriteRenderer"}, {"type": "BoxCollider2D"}, {"type": "Rigidbody2D"}, {"type": "ColliderGroup"},
    {"type": "Interactable_Object", "charStr": "云", "useRigidGravity": false, "MustOnGround": false}]}
]})";

TEST_F(InteractablesTest, APlainObjectVanishesAtOnceALitOneFadesWithItsLights) {
  Load(kObjects);
  Step(2);
  auto* plain = On<Interactable_Object>("Plain");
  auto* lit = On<Interactable_Object>("Lit");
  auto* glow = On<yl::Light2D>("Lit/Glow");
  ASSERT_TRUE(plain && lit && glow);
  int hides = 0;
  lit->OnHide.AddListener([&](const std::vector<std::string>&) { ++hides; });
  // Without child lights the 0.5 seconds are not used: the object is off before a frame has run.
  plain->Hide(0.5f);
  EXPECT_FALSE(plain->gameObject()->activeSelf());
  EXPECT_FALSE(plain->IsActive);
  EXPECT_FALSE(plain->Rigidbody2d->simulated());
  lit->Hide(0.5f);
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(lit->gameObject()->activeSelf());
  // The colliders go off at the start of the fade, while the object itself stays active until the
  // fade has ended.
  EXPECT_FALSE(lit->colliderGroup->Enable());
  // At 60 frames a second this is 0.25 of the 0.5 seconds, so the light must be somewhere between
  // its two ends. The 20 frames after it bring the total to about 0.58 seconds, past the end.
  Step(15);
  EXPECT_TRUE(lit->gameObject()->activeSelf());
  EXPECT_LT(glow->intensity, 0.8f);
  EXPECT_GT(glow->intensity, 0.f);
  Step(20);
  EXPECT_FALSE(lit->gameObject()->activeSelf());
  EXPECT_NEAR(glow->intensity, 0, 1e-4f);
  // Hiding twice does nothing more; showing brings the light back to what it had at creation.
  lit->Hide(0.5f);
  EXPECT_EQ(hides, 1);
  // The argument decides whether the body is simulated once the object is shown.
  lit->Show(true);
  EXPECT_TRUE(lit->gameObject()->activeSelf());
  EXPECT_TRUE(lit->colliderGroup->Enable());
  EXPECT_TRUE(lit->Rigidbody2d->simulated());
  Step(40);
  EXPECT_NEAR(glow->intensity, 0.8f, 1e-4f);
  EXPECT_NEAR(lit->srGroup->Color().a, 1, 1e-4f);
  // Shown without physics it stays where it is put.
  plain->Show(false);
  EXPECT_FALSE(plain->Rigidbody2d->simulated());
}

TEST_F(InteractablesTest, PutBackObjectsFallOrGlideOutOfTheGround) {
  Load(kObjects);
  Step(2);
  auto* plain = On<Interactable_Object>("Plain");
  auto* floaty = On<Interactable_Object>("Floaty");
  ASSERT_TRUE(plain && floaty);
  // With useRigidGravity false the body starts with a gravity scale of 0; letting it go after a
  // drag sets it to 1, as checked at the end.
  EXPECT_EQ(floaty->Rigidbody2d->gravityScale(), 0);
  int ends = 0;
  plain->OnEndDragByUIEvent.Subscribe([&](Interactable_Object*) { ++ends; });
  // Dragged deep into the ground and let go: lifted to 0.2 above the surface at y -2 first.
  plain->Hide(0.5f);
  // Hiding and then showing without physics leaves the body unsimulated, so the drag starts from
  // an object at rest.
  plain->Show(false);
  plain->OnBeginDragFromUI();
  EXPECT_TRUE(plain->isDraging);
  plain->OnDragFromUI({-1, -3.5f, 4});
  // Only x and y follow the pointer; the z of 4 is dropped and the object keeps its own.
  EXPECT_EQ(plain->transform()->position(), yl::Vec3(-1, -3.5f, 0));
  EXPECT_FALSE(plain->colliderGroup->Enable());
  plain->OnEndDragFromUI();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(plain->isDraging);
  // During the lift the body is not simulated, as gravity would otherwise work against the glide.
  // The colliders are already back on.
  EXPECT_FALSE(plain->Rigidbody2d->simulated());
  EXPECT_TRUE(plain->colliderGroup->Enable());
  // 13 frames are about 0.22 seconds, by which time the lift has ended at -2 + 0.2 = -1.8 and
  // physics has taken over.
  Step(13);
  EXPECT_NEAR(plain->transform()->position().y, -1.8f, 1e-3f);
  EXPECT_TRUE(plain->Rigidbody2d->simulated());
  EXPECT_EQ(plain->Rigidbody2d->gravityScale(), 1);
  // Released in the air it simply falls.
  plain->OnBeginDragFromUI();
  plain->OnDragFromUI({-1, 3, 0});
  plain->OnEndDragFromUI();
  // At y 3 the object is above the surface, so there is no lift and the body is simulated in the
  // same call.
  EXPECT_TRUE(plain->Rigidbody2d->simulated());
  // One that need not stand on ground falls from inside the ground too.
  floaty->OnBeginDragFromUI();
  floaty->OnDragFromUI({8, -3.5f, 0});
  floaty->OnEndDragFromUI();
  EXPECT_TRUE(floaty->Rigidbody2d->simulated());
  EXPECT_EQ(floaty->Rigidbody2d->gravityScale(), 1);
  // No frame has run since the release, so the height is still exactly the one it was dropped at.
  EXPECT_EQ(floaty->transform()->position().y, -3.5f);
}

TEST_F(InteractablesTest, AnObjectCreatedHiddenSwitchesItselfOff) {
  Load(R"({"objects": [
    {"name": "Hidden", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"},
      {"type": "Interactable_Object", "charStr": "石", "IsActive": false}]}
  ]})");
  Step(1);
  // The second argument lets the search return an object that is switched off.
  yl::GameObject* go = yl::World::Get().Find("Hidden", true);
  ASSERT_NE(go, nullptr);
  EXPECT_FALSE(go->activeSelf());
  auto* obj = go->GetComponent<Interactable_Object>();
  // This object has no body and no colliders, so showing it with physics must also work without
  // them.
  obj->Show(true);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_TRUE(obj->IsActive);
}

TEST_F(InteractablesTest, AnObjectPlacedSwitchedOffIsShownWithItsFade) {
  Load(R"({"objects": [
    {"name": "Waiting", "active": false, "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D"},
      {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"}, {"type": "Interactable_Object", "charStr": "柴"}]}
  ]})");
  Step(1);
  yl::GameObject* go = yl::World::Get().Find("Waiting", true);
  ASSERT_NE(go, nullptr);
  auto* obj = go->GetComponent<Interactable_Object>();
  int shows = 0;
  obj->OnShow.AddListener([&](const std::vector<std::string>&) { ++shows; });
  // The object was switched off by the scene and not by Hide, yet Show must still activate it,
  // raise the event and start the fade.
  obj->Show(false);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(obj->colliderGroup->Enable());
  Step(2);
  EXPECT_LT(obj->srGroup->Color().a, 1.f);
  Step(40);
  EXPECT_NEAR(obj->srGroup->Color().a, 1, 1e-4f);
  // Showing an object that is already shown raises no second event.
  obj->Show(false);
  EXPECT_EQ(shows, 1);
}

}  // namespace
