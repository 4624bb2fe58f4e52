/*
 * Tests the Yunzhi chapter's floating stones and its pond, each in a scene of its own built from
 * JSON. The stone rules are first checked as plain functions, then through drops on five stones
 * whose steps, heights, sounds and stored low count have to agree. The pond tests raise zone, drag
 * and drop events by hand and look at the leaves, the shrimp and the tablet before and after each
 * delay. Positions are compared within small margins, because stones and leaves keep bobbing once
 * they are in place.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Particles.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/kit/ChapterStore.h"
#include "game/chapters/yunzhi/AI_Yunshang_fushi.h"
#include "game/chapters/yunzhi/SceneManager_Yunzhi.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/FloatComponents.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

TEST(YunzhiStones, EveryLayoutHasFourStepsAndStonesPastThemStayLow) {
  using L = AI_Yunshang_fushi::Layout;
  const L want[] = {{1, 0, 2, 0}, {2, 0, 1, 0}, {1, 2, 1, 0}, {1, 1, 2, 0}};
  for (int layout = 0; layout < 4; ++layout) {
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(AI_Yunshang_fushi::LayoutStep(layout, i), want[layout][i]) << layout << "/" << i;
    // A fifth stone (or any further one) reads no value past the layout.
    EXPECT_EQ(AI_Yunshang_fushi::LayoutStep(layout, 4), 0) << layout;
    EXPECT_EQ(AI_Yunshang_fushi::LayoutStep(layout, 40), 0) << layout;
  }
  // A layout index on either side of 0 to 3 also reads as step 0, so it leaves the stones low.
  EXPECT_EQ(AI_Yunshang_fushi::LayoutStep(-1, 0), 0);
  EXPECT_EQ(AI_Yunshang_fushi::LayoutStep(4, 0), 0);
}

TEST(YunzhiStones, RaiseAndLowerStopAtTheEndsOfTheRange) {
  struct Case {
    int step;
    const char* ch;
    int after;
  } cases[] = {
      {0, "上", 1}, {1, "上", 2}, {2, "上", 2},  // the top step ignores 上
      {2, "下", 1}, {1, "石", 0}, {0, "下", 0},  // any other accepted character lowers; 0 ignores it
  };
  for (const auto& c : cases) EXPECT_EQ(AI_Yunshang_fushi::StepAfter(c.step, c.ch), c.after) << c.step << " " << c.ch;
}

// Five stones in a row at y 0 (one more than a layout has values), each a drop target with a bob,
// and the chapter store that counts the low ones.
class YunzhiStonesTest : public KitTest {
 protected:
  // Places the stones at x 0, 3, 6, 9 and 12, which leaves a gap of 1 between boxes 2 wide. Each
  // stone's JSON ends with a comma because the Stones object follows, while refs puts commas only
  // between ids. forceLayout fixes the layout, so the expected steps are known in advance.
  void LoadStones(int layout) {
    std::string stones, refs;
    for (int i = 0; i < 5; ++i) {
      std::string id = "s" + std::to_string(i);
      stones += R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(i * 3) +
                R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [2, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["上", "下"]}, {"type": "TransformFloat", "isAutoPlay": false}]},)";
      refs += std::string(i ? ", " : "") + "\"" + id + "\"";
    }
    Load(R"({"objects": [{"id": "store", "name": "Store", "components": [{"type": "ChapterStore"}]},)" + stones +
         R"({"name": "Stones", "components": [{"type": "AI_Yunshang_fushi", "interDrop_fushis": [)" + refs +
         R"(], "storeKey": "low", "forceLayout": )" + std::to_string(layout) + "}]}]}");
    ai = On<AI_Yunshang_fushi>("Stones");
    ASSERT_TRUE(ai);
  }
  float Y(int i) { return On<yl::Transform>("s" + std::to_string(i))->position().y; }
  Interactable_DropObject* Stone(int i) { return On<Interactable_DropObject>("s" + std::to_string(i)); }
  AI_Yunshang_fushi* ai = nullptr;
};

TEST_F(YunzhiStonesTest, TheLayoutLiftsEachStoneToItsStepAndTheFifthStaysDown) {
  const int want[4][5] = {{1, 0, 2, 0, 0}, {2, 0, 1, 0, 0}, {1, 2, 1, 0, 0}, {1, 1, 2, 0, 0}};
  for (int layout = 0; layout < 4; ++layout) {
    LoadStones(layout);
    Step(1);
    EXPECT_EQ(ai->LayoutIndex(), layout);
    // One step after loading the stones are still on their way, and -1 marks a step not yet known;
    // 0.3 seconds later all five are recorded.
    EXPECT_EQ(ai->StepOf(0), -1) << "a step is recorded only once the stone is there";
    Seconds(0.3f);
    int low = 0;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(ai->StepOf(size_t(i)), want[layout][i]) << layout << "/" << i;
      // The bob starts from the reached height and rises at most 0.12 above it.
      EXPECT_NEAR(Y(i), 1.99f * float(want[layout][i]), 0.13f) << layout << "/" << i;
      EXPECT_GE(Y(i), 1.99f * float(want[layout][i]) - 1e-4f) << layout << "/" << i;
      float bob = Stone(i)->GetComponent<TransformFloat>()->duration;
      EXPECT_TRUE(bob >= 3 && bob <= 4) << bob;
      // Counts the stones at step 0, the fifth included: layout 0 is 1 0 2 0 0 and gives 3, layout
      // 2 is 1 2 1 0 0 and gives 2. The script's own count and the stored one must both match.
      if (want[layout][i] == 0) ++low;
    }
    EXPECT_EQ(ai->LowCount(), low);
    EXPECT_EQ(ChapterStore::Ins()->Get("low"), low);
    EXPECT_EQ(ai->Sounds(), 0) << "laying the stones out is silent";
  }
}

TEST_F(YunzhiStonesTest, DropsMoveAStoneOneStepAndTheEndsIgnoreThem) {
  LoadStones(1);  // 2 0 1 0 (0)
  Seconds(0.3f);
  // Ignored at the ends: no move, no sound.
  Stone(0)->ForceSuccessDrop("上");
  Stone(1)->ForceSuccessDrop("下");
  // Longer than a whole move, so a stone that had wrongly started would have arrived and changed
  // its step by now.
  Seconds(1.2f);
  EXPECT_EQ(ai->StepOf(0), 2);
  EXPECT_EQ(ai->StepOf(1), 0);
  EXPECT_EQ(ai->Sounds(), 0);

  // Lowered: closed while it moves (a glyph dropped then goes back), one step down when done.
  float from = Y(0);
  Stone(0)->ForceSuccessDrop("下");
  Seconds(0.5f);
  EXPECT_TRUE(ai->Moving(0));
  EXPECT_EQ(Stone(0)->Accepts("下"), DropAnswer::Closed);
  EXPECT_EQ(ai->StepOf(0), 2) << "the step changes when the move ends";
  Stone(0)->ForceSuccessDrop("下");  // forced through while it moves: not a second step
  Seconds(0.7f);
  EXPECT_FALSE(ai->Moving(0));
  EXPECT_EQ(Stone(0)->Accepts("下"), DropAnswer::Accept);
  EXPECT_EQ(ai->StepOf(0), 1);
  // Measured from the height the stone had at the drop, bob included, and not from the nominal
  // 3.98 of step 2. A second step taken by the forced drop would show here as twice the distance.
  EXPECT_NEAR(Y(0), from - 1.99f, 0.01f);
  EXPECT_EQ(ai->Sounds(), 1);

  // Raised: the stone at step 0 goes up one step; the fifth stone takes part like the others.
  Stone(4)->ForceSuccessDrop("上");
  Seconds(1.2f);
  EXPECT_EQ(ai->StepOf(4), 1);
  EXPECT_NEAR(Y(4), 1.99f, 0.13f) << "from where its bob had taken it";
  EXPECT_EQ(ai->Sounds(), 2);
  // Three stones were low at the start, numbers 1, 3 and 4. Stone 0 going from 2 to 1 changes
  // nothing, and stone 4 rising leaves two.
  EXPECT_EQ(ChapterStore::Ins()->Get("low"), 2);
}

// The pond: three leaves on the water (one already taken), the outflow zone, the shrimp, the
// cage with its bubble and drop target, and the tablet.
class YunzhiPondTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Builds one item that can be taken. Both more and kids are pasted in after existing text and
    // so begin with a comma, and each object ends with one because another always follows it in
    // the scene.
    auto held = [](const char* id, const char* ch, float x, float y, const std::string& more,
                   const std::string& kids = "") {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
             ", " + std::to_string(y) + R"(, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false})" +
             more + "]" + kids + "},";
    };
    std::string leafFloat = R"(, {"type": "TransformFloat", "isAutoPlay": false})";
    // With no play on awake and no steady rate, the splash is a single burst that runs only when
    // something starts it, so isPlaying shows whether the script did.
    std::string splash = R"(, "children": [{"name": "Splash", "components": [{"type": "ParticleSystem",
        "looping": false, "playOnAwake": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]}]}])";
    Load(R"({"objects": [)" + held("leaf1", "女", 10, -3, leafFloat, splash) + held("leaf2", "女", 12, -3, leafFloat, splash) +
         held("leaf3", "荷", 40, -3, leafFloat, splash) + held("xia", "虾", 5, -3, "") + held("tablet", "下", -5, -3, "") +
         held("cage", "笼", 20, -3, R"(, {"type": "Interactable_DropObject", "dropStrs": ["虾"]})",
              R"(, "children": [{"id": "tip", "name": "Tip", "components": [{"type": "MiscTip", "tipSR": "tip/Bubble", "IsShow": true}],
                  "children": [{"name": "Bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]}])") +
         R"({"id": "outflow", "name": "Outflow", "position": [30, -3, 0], "components": [
        {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": true}, {"type": "MiscTriggerOrCollision", "isZoneEnter": true}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Yunzhi", "stageIndex": 18,
        "openFadeDuartion": 0.1, "inter_dropXia": "cage", "inter_xia": "xia", "inter_longzi": "cage",
        "inter_heye": ["leaf1", "leaf2", "leaf3"], "triggerOrCollision": "outflow", "tip_longzi": "tip",
        "inter_shibei": "tablet"}]}]})");
    mgr = On<SceneManager_Yunzhi>("Chapter");
    ASSERT_TRUE(mgr);
    // The cage starts out locked, so that the shrimp test can see it become available once the
    // shrimp is inside.
    On<Interactable_Object>("cage")->SetInteractAble(false);
    Seconds(0.3f);
  }
  Interactable_Object* Obj(const std::string& n) { return On<Interactable_Object>(n); }
  // Returns a copy of the world position, so a value kept by a test does not follow the object
  // when it moves.
  yl::Vec3 At(const std::string& n) { return On<yl::Transform>(n)->position(); }
  SceneManager_Yunzhi* mgr = nullptr;
};

TEST_F(YunzhiPondTest, AnythingAtTheOutflowCarriesEveryLeafOnTheWaterUpstream) {
  Obj("leaf2")->Hide(0.1f);  // taken: in the strip, not on the water
  Seconds(0.2f);
  yl::Vec3 taken = At("leaf2");
  for (int round = 0; round < 3; ++round) {
    // Whatever enters (here not a leaf at all) sends the leaves back, not only what came.
    On<MiscTriggerOrCollision>("Outflow")->OnZoneEnterEvent.Invoke(nullptr);
    // The leaves are looked at twice, hidden after 0.3 seconds and back after 0.7. Leaf1 starts at
    // x 10 and leaf3 at 40, on both sides of the outflow at 30, yet both must come back between 23
    // and 27.5.
    Seconds(0.3f);
    EXPECT_FALSE(Obj("leaf1")->IsActive) << "hidden while it drifts back";
    Seconds(0.4f);
    for (const char* leaf : {"leaf1", "leaf3"}) {
      yl::Vec3 p = At(leaf);
      EXPECT_TRUE(Obj(leaf)->IsActive) << leaf;
      EXPECT_TRUE(p.x >= 23 && p.x <= 27.5f) << leaf << " x " << p.x;
      EXPECT_TRUE(p.y >= -3.4f && p.y <= -2 + 0.06f) << leaf << " y " << p.y;
      EXPECT_FLOAT_EQ(Obj(leaf)->Rigidbody2d->gravityScale(), 0) << leaf << " floats, it does not sink";
    }
    // Counts once per entry into the zone, not once per leaf moved.
    EXPECT_EQ(mgr->Respawns(), round + 1);
    EXPECT_FALSE(Obj("leaf2")->IsActive);
    EXPECT_EQ(At("leaf2"), taken) << "a leaf in the strip stays where it was";
  }
  Seconds(1);
  EXPECT_TRUE(At("leaf1").y >= -3.4f && At("leaf1").y <= -2 + 0.06f) << "bobbing, not falling";
}

TEST_F(YunzhiPondTest, ALeafSetBackOnTheWaterSplashesAndFloats) {
  Interactable_Object* leaf = Obj("leaf1");
  // Acts out a leaf being taken and put back: hidden, moved to a new place, shown, then told that
  // the drag has ended. The splash is counted within that last call, before any step.
  leaf->Hide(0.1f);
  Seconds(0.2f);
  leaf->transform()->SetPosition({11, -2.5f, 0});
  leaf->Show(true);
  leaf->OnEndDragFromUI();
  EXPECT_EQ(mgr->Splashes(), 1);
  EXPECT_TRUE(On<yl::ParticleSystem>("leaf1/Splash")->isPlaying());
  EXPECT_FALSE(On<yl::ParticleSystem>("leaf2/Splash")->isPlaying()) << "only the leaf put back splashes";
  Seconds(1.5f);
  EXPECT_NEAR(At("leaf1").y, -2.5f, 0.06f) << "it bobs where it was put";
}

TEST_F(YunzhiPondTest, TheShrimpDroppedInTheCageBecomesPartOfItAndLeavesItWhenLifted) {
  Interactable_Object* xia = Obj("xia");
  Interactable_Object* cage = Obj("cage");
  xia->Hide(0.1f);
  EXPECT_FALSE(cage->CanInteractable);
  On<Interactable_DropObject>("cage")->ForceSuccessDrop("虾");
  // The shrimp is parented about a second after the drop, so it is still loose at 0.5 seconds and
  // inside by 1.2. Its place, size, angle and drawing order in the cage are then fixed values.
  Seconds(0.5f);
  EXPECT_EQ(xia->transform()->parent(), nullptr) << "it goes in a second later";
  Seconds(0.7f);
  yl::Transform* t = xia->transform();
  ASSERT_EQ(t->parent(), cage->transform());
  EXPECT_NEAR(t->localPosition().x, -0.085f, 1e-5);
  EXPECT_NEAR(t->localPosition().y, -0.186f, 1e-5);
  EXPECT_NEAR(t->localScale().x, 0.7928443f, 1e-6);
  EXPECT_NEAR(t->localEulerAngles().z, -61.998f, 1e-3);
  EXPECT_EQ(xia->GetComponent<yl::SpriteRenderer>()->sortingOrder, 4);
  EXPECT_EQ(xia->GetComponent<yl::BoxCollider2D>()->size(), (yl::Vec2{3.31f, 2.4f}));
  EXPECT_TRUE(xia->IsActive && xia->CanInteractable);
  EXPECT_TRUE(cage->CanInteractable);
  EXPECT_TRUE(mgr->ShrimpInCage());
  Seconds(1);
  // Find also looks at switched-off objects here, so a null result means that the bubble is
  // destroyed and not merely hidden.
  EXPECT_EQ(yl::World::Get().Find("cage/Tip/Bubble", true), nullptr) << "the bubble is hidden and destroyed";
  EXPECT_EQ(t->parent(), cage->transform());
  EXPECT_NEAR(t->localPosition().y, -0.186f, 1e-3) << "held in the cage, not falling out of it";

  // Lifting undoes the cage's settings within the call: the shrimp is detached and its scale,
  // angle, drawing order and box go to their values outside the cage, without waiting for a step.
  xia->OnBeginDragFromUI();
  EXPECT_EQ(t->parent(), nullptr);
  EXPECT_NEAR(t->localScale().x, 0.8493f, 1e-6);
  EXPECT_NEAR(t->localEulerAngles().z, 0, 1e-6);
  EXPECT_EQ(xia->GetComponent<yl::SpriteRenderer>()->sortingOrder, 1);
  EXPECT_EQ(xia->GetComponent<yl::BoxCollider2D>()->size(), (yl::Vec2{1.18f, 1.19f}));
  EXPECT_FALSE(xia->GetComponent<yl::BoxCollider2D>()->isTrigger()) << "out of the cage it is solid again";
}

TEST_F(YunzhiPondTest, TheTabletsCharacterComesBackHomeOnlyOnceItsGlyphIsUsed) {
  Interactable_Object* tablet = Obj("tablet");
  yl::Vec3 home = At("tablet");
  tablet->Hide(0.1f);  // taken
  // Being taken does not bring the character back, however long it is held. Only OnDropFromUI
  // starts the return, which comes between 0.5 and 1 second later.
  Seconds(1.5f);
  EXPECT_FALSE(tablet->IsActive) << "taken and still held: it stays away";
  tablet->transform()->SetPosition({3, 2, 0});  // dragged off over a stone
  tablet->OnDropFromUI();                       // and used there
  Seconds(0.5f);
  EXPECT_FALSE(tablet->IsActive);
  Seconds(0.5f);
  EXPECT_TRUE(tablet->IsActive);
  Seconds(1);
  // It was last set down at (3, 2), so matching the saved home shows that it was moved back and
  // not just shown again.
  EXPECT_NEAR(At("tablet").x, home.x, 1e-3);
  EXPECT_NEAR(At("tablet").y, home.y, 1e-3) << "it stands, it does not fall";
}

}  // namespace
