/*
 * Tests the floating bridge, the tree and the repeating lift of one chapter. The bridge rule is
 * first checked as plain arithmetic on lists of bones, then through the scene manager with a real
 * puppet, a plank that follows a bone and a hero with a rigid body. The tree tests force a drop
 * and follow the ending it starts through the manager's state strings and the objects left in the
 * world. The lift tests let time run past its ticks with and without a crate aboard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/chongguang/ChongguangActors.h"
#include "game/chapters/chongguang/SceneManager_Chongguang.h"
#include "game/chapters/kit/BoneFollower.h"
#include "game/chapters/kit/TweenLift.h"
#include "game/fx/ShaderParamUtility.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// Eight bones a unit and a quarter apart, the last one as long; the frame's y is the water line.
std::vector<BridgeBone> Flat(float y = 0) {
  // The first two numbers are the bone's present x and its set-up x, equal here; a test that needs
  // a drifted bone changes x afterwards.
  std::vector<BridgeBone> b;
  for (int i = 0; i < 8; ++i) b.push_back({i * 1.25f, i * 1.25f, y, 1.25f});
  return b;
}

TEST(FloatBridgeRule, TheHeightComesFromTheBoneUnderTheHeroOrTheLastBoneToItsTip) {
  auto bones = Flat();
  // Each bone is 0.1 higher than the one before, so the height returned tells which bone was
  // chosen: 1.2 less the offset of 1 is 0.2, the third bone.
  for (int i = 0; i < 8; ++i) bones[size_t(i)].y = 0.1f * float(i);
  // The drift separates the two ends of the last span. It still begins at the set-up x of 8.75,
  // but its tip is 9.0 + 1.25 = 10.25, where an undrifted bone would end at 10.
  bones[7].x = 9.0f;  // the last float has drifted right of where it was set up
  struct Case {
    const char* what;
    float a;
    std::optional<float> height;
  } cases[] = {
      {"on the first span", 0.6f, 1.0f},
      {"at a bone's own x the span starting there", 2.5f, 1.2f},
      {"just before the next bone", 3.74f, 1.2f},
      {"from the last bone's setup x", 8.75f, 1.7f},
      {"out to its tip, the end included", 10.25f, 1.7f},
      {"past the tip", 10.3f, std::nullopt},
      {"before the first bone", -0.2f, std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = FloatBridgeRule::Height(bones, c.a, 1);
    ASSERT_EQ(h.has_value(), c.height.has_value()) << c.what;
    if (h) EXPECT_NEAR(*h, *c.height, 1e-5) << c.what;
  }
  EXPECT_FALSE(FloatBridgeRule::Height({}, 1, 1)) << "no bones, no height";
  // Bones out of order: every span that holds the point matches and the last one wins.
  std::vector<BridgeBone> crossed = {{0, 0, 0, 1}, {0, 4, 0.5f, 1}, {0, 1, 0.9f, 1}, {0, 5, 0.2f, 1}, {20, 20, 0, 1}};
  // At 2 the spans 0 to 4 and 1 to 5 both match, while 4 to 1 can hold nothing. The later match
  // gives 0.9 and the earlier would give 0.
  EXPECT_NEAR(*FloatBridgeRule::Height(crossed, 2, 0), 0.9f, 1e-5);
}

// The hero is 0.5 above the target of 1.0. Standing still takes away 95 % of that gap and leaves
// him at 1.025; walking takes 30 % and leaves him at 1.35.
TEST(FloatBridgeRule, StandingStillPullsTheHeroAlmostFullyWalkingByAThird) {
  yl::Vec3 at{2, 1.5f, 0};
  EXPECT_NEAR(FloatBridgeRule::Step(at, 1.0f, false).y, 1.5f - 0.95f * 0.5f, 1e-5);
  EXPECT_NEAR(FloatBridgeRule::Step(at, 1.0f, true).y, 1.5f - 0.3f * 0.5f, 1e-5);
  EXPECT_NEAR(FloatBridgeRule::Step(at, 1.0f, true).x, 2, 1e-6) << "the walk goes on as it was";
  EXPECT_NEAR(FloatBridgeRule::Step(at, std::nullopt, false).y, 1.5f, 1e-6) << "off the bones it keeps its height";
}

// The chapter over small stand-ins: a tree with its trunk, crown, flames and blocker, a floating
// bridge on an eight-bone puppet with a plank, a hero.
class ChongguangTest : public KitTest {
 protected:
  // Writes the puppet before loading the scene that names it. The bridge and the flames start
  // inactive, so the manager has to reach them through its references while they are hidden.
  void SetUp() override {
    KitTest::SetUp();
    std::string bones = R"({"name": "root"})";
    // The first bone is plain "shui" and the rest run from "shui2" to "shui8". Positions are in
    // puppet units, a hundred to one world unit: "shui3" at 250 lies 2.5 to the right of the
    // puppet.
    for (int i = 1; i <= 8; ++i)
      bones += R"(, {"name": ")" + std::string(i == 1 ? "shui" : "shui" + std::to_string(i)) +
               R"(", "parent": "root", "x": )" + std::to_string((i - 1) * 125) + R"(, "length": 125})";
    Write("data/puppets/bridge.json", R"({"name": "bridge", "bones": [)" + bones + R"(], "slots": []})");
    Load(R"({"objects": [
      {"id": "tree", "name": "Tree", "position": [2, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [3, 6], "isTrigger": true}, {"type": "SpriteRendererGroup"},
        {"type": "Interactable_DropObject", "dropStrs": ["火", "砍"], "isDropEndHideGo": false}],
       "children": [
        {"name": "Trunk", "components": [{"type": "SpriteRenderer"}]},
        {"name": "Crown", "position": [0, 4, 0], "components": [{"type": "SpriteRenderer"}]},
        {"name": "Flames", "active": false, "position": [0, 1.5, 0], "components": [{"type": "SpriteRenderer"}]},
        {"name": "Block", "components": [{"type": "BoxCollider2D", "size": [1, 4]}]}]},
      {"id": "fuqiao", "name": "Bridge", "position": [10, -3, 0], "active": false, "children": [
        {"id": "puppet", "name": "Puppet", "position": [0, 1, 0], "components": [
          {"type": "SkeletonAnimation", "skeletonData": "puppets/bridge.json"}]},
        {"id": "plank", "name": "Plank", "layer": "Ground", "components": [{"type": "BoxCollider2D", "size": [1.25, 0.2]},
          {"type": "BoneFollower", "skeleton": "puppet", "bone": "shui3", "offset": [0.6, 0.9]}]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Chongguang", "stageIndex": 3,
        "openFadeDuartion": 0.1, "treeDrop": "tree", "fuqiaoGo": "fuqiao", "trans_fuqiaoParent": "puppet",
        "skele_fuqian_anima": "puppet", "offY": 1}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-6, 0).substr(1) + R"(]})");
    mgr = On<SceneManager_Chongguang>("Chapter");
    tree = On<Interactable_DropObject>("Tree");
    hero = TakeHero();
    ASSERT_TRUE(mgr && tree && hero);
    // Twenty frames carry the scene past its 0.1 s opening fade before a test touches anything.
    Step(20);
  }
  // Reads the manager's state by name. The result of DriverGet is dropped, so a name that writes
  // nothing gives an empty string and fails the comparison.
  std::string Field(const std::string& n) {
    std::string out;
    mgr->DriverGet(n, out);
    return out;
  }
  // The second argument includes hidden objects, so a null result means the object is gone and not
  // merely switched off.
  yl::GameObject* Find(const std::string& path) { return yl::World::Get().Find(path, true); }
  SceneManager_Chongguang* mgr = nullptr;
  Interactable_DropObject* tree = nullptr;
  PlayerCtrl* hero = nullptr;
};

TEST_F(ChongguangTest, FireBurnsTheTreeAwayAndItsFlamesBurnOnWhereItStood) {
  EXPECT_EQ(Field("bones"), "8") << "found in the hidden bridge's puppet";
  // Going through the tree's drop object, and not the manager's handler, also tests that the two
  // are connected.
  tree->ForceSuccessDrop("火");
  Step(1);
  EXPECT_EQ(Field("tree"), "burning");
  yl::GameObject* flames = Find("Flames");
  ASSERT_TRUE(flames);
  EXPECT_TRUE(flames->activeInHierarchy());
  EXPECT_NEAR(flames->transform()->position().y, 1.5f, 1e-4) << "where they were shown";
  // The trunk and the crown dissolve through the per-object fade.
  auto* trunk = On<yl::SpriteRenderer>("Tree/Trunk");
  ASSERT_TRUE(trunk);
  Seconds(1);
  // Halfway through the two seconds the amount must lie strictly between -0.1 and 0.75. The lookup
  // throws if the property was never set on this renderer.
  float mid = trunk->propertyBlock().floats.at(ShaderParamUtility::FadeAmount);
  EXPECT_GT(mid, -0.1f);
  EXPECT_LT(mid, 0.75f);
  Seconds(0.9f);
  // 1.9 s and one frame have passed here; the next 0.2 s crosses the two-second mark.
  EXPECT_NE(Find("Tree"), nullptr) << "burns for two seconds";
  Seconds(0.2f);
  EXPECT_EQ(Find("Tree"), nullptr);
  EXPECT_EQ(Field("tree"), "gone");
  // The flames were the tree's child: they are shown still, after the tree is gone.
  flames = Find("Flames");
  ASSERT_NE(flames, nullptr);
  EXPECT_TRUE(flames->activeInHierarchy());
  EXPECT_EQ(Field("flames"), "true");
}

TEST_F(ChongguangTest, AnAxeStrokeFellsTheTreeInASecondAndOtherCharactersDoNothing) {
  // This character is not in the tree's dropStrs, so the handler is called directly. The wait of
  // 1.2 s is longer than a felling, so an ending started by mistake would have removed the tree.
  mgr->OnTreeDrop("木");
  Seconds(1.2f);
  EXPECT_EQ(Field("tree"), "standing");
  ASSERT_NE(Find("Tree"), nullptr);

  tree->ForceSuccessDrop("砍");
  Step(1);
  EXPECT_EQ(Field("tree"), "felling");
  // This pointer belongs to a child of the tree and is valid only while the tree stands, hence the
  // check that the tree still exists before it is read at 0.8 s.
  yl::Transform* trunk = On<yl::Transform>("Tree/Trunk");
  Seconds(0.8f);
  ASSERT_NE(Find("Tree"), nullptr);
  EXPECT_LT(trunk->localEulerAngles().z, -20);
  EXPECT_GT(trunk->localPosition().x, 1.5f);
  // Fire on a falling tree does not start a second ending.
  mgr->OnTreeDrop("火");
  EXPECT_EQ(Field("tree"), "felling");
  // That makes 1.1 s since the stroke. Had the second drop begun a two-second burning, the tree
  // would still be here.
  Seconds(0.3f);
  EXPECT_EQ(Find("Tree"), nullptr);
  EXPECT_EQ(Find("Flames"), nullptr) << "felled, the unlit flames go with it";
}

TEST_F(ChongguangTest, OnTheBridgeTheHeroIsPulledToItsBoneHeightHarderWhenStandingStill) {
  Find("Bridge")->SetActive(true);
  // Gives the newly shown bridge time to start and the plank time to take its place on the bone.
  Step(2);
  yl::GameObject* plank = Find("Bridge/Plank");
  ASSERT_TRUE(plank);
  // The plank rides the third float: one unit above it, from its start on.
  EXPECT_NEAR(plank->transform()->position().x, 10 + 2.5f + 0.6f, 1e-3);
  // The height adds up from the bridge at -3, the puppet 1 above it and the follower's offset of
  // 0.9, giving -1.1.
  EXPECT_NEAR(plank->transform()->position().y, -3 + 1 + 0.9f, 1e-3);

  auto* rb = hero->rigidbody2d.Get();
  ASSERT_TRUE(rb);
  // Over the third float (frame x 2.5 .. 3.75): the bone's height plus one.
  auto place = [&](float localY, float vx) {
    // localY is measured from the puppet, whose origin is at world y -2. The downward speed of 2
    // is there so that a ride has a fall to cancel.
    hero->transform()->SetPosition({10 + 3.0f, -3 + 1 + localY, 0});
    rb->SetVelocity({vx, -2});
  };
  place(1.5f, 0);
  // The bones lie at 0 and offY is 1, so the target is 1 in the puppet's frame. From 1.5 the hero
  // comes to 1.025, which is -0.975 in the world.
  mgr->RideBridge(plank);
  EXPECT_NEAR(hero->transform()->position().y, -2 + 1.5f - 0.95f * 0.5f, 1e-4);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-6) << "no fall on the bridge";
  EXPECT_EQ(Field("onBridge"), "true");

  // The first ride moved the hero and stopped his fall, so both are set again before the walking
  // case.
  place(1.5f, 3);
  mgr->RideBridge(plank);
  EXPECT_NEAR(hero->transform()->position().y, -2 + 1.5f - 0.3f * 0.5f, 1e-4);
  EXPECT_NEAR(rb->velocity().x, 3, 1e-6);

  // Any other ground leaves him alone.
  yl::GameObject* elsewhere = Find("Tree/Block");
  place(1.5f, 0);
  mgr->RideBridge(elsewhere);
  EXPECT_NEAR(hero->transform()->position().y, -2 + 1.5f, 1e-4);
  // The fall speed set by place is still there, which shows that the ride left the body alone as
  // well as the position.
  EXPECT_NEAR(rb->velocity().y, -2, 1e-6);
  EXPECT_EQ(Field("onBridge"), "false");
}

// The repeating lift over its shared lift and carrier.
class DiantiTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    Write("data/audio/sfx/hum.wav", std::string());
    // The lift's collider is shifted down by half its thickness, so its top surface is exactly at
    // the object's y. One round takes 3 s down, 4 s waiting and 3 s up, 10 s in all, and so fits
    // inside the 13 s between ticks.
    Load(R"({"objects": [
      {"id": "lift", "name": "Lift", "layer": "Ground", "position": [0, -0.662, 0], "components": [
        {"type": "BoxCollider2D", "size": [3.6, 0.3], "offset": [0, -0.15]},
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "RideCarrier", "carryContacts": true},
        {"type": "TweenLift", "repeatInterval": 13, "whenRidden": "lift", "stops": [
          {"name": "down", "y": -7.62, "world": true, "duration": 3, "ease": "Linear"},
          {"name": "up", "y": -0.662, "world": true, "delay": 4, "duration": 3}], "route": ["down", "up"]},
        {"type": "AI_Chongguang_Dianti", "audioSource": "lift"}]},
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody2D", "fixedRotation": true},
        {"type": "BoxCollider2D", "size": [0.8, 0.8]}]},
      {"name": "Far", "position": [20, -30, 0]}]})");
    dianti = On<AI_Chongguang_Dianti>("Lift");
    lift = On<TweenLift>("Lift");
    ASSERT_TRUE(dianti && lift);
  }
  AI_Chongguang_Dianti* dianti = nullptr;
  TweenLift* lift = nullptr;
};

TEST_F(DiantiTest, ATickRidesOnlyWithSomethingAboardAndEachLegPlaysTheSoundAtItsPitch) {
  auto* crate = yl::World::Get().Find("Crate");
  ASSERT_TRUE(crate);
  // Off the lift: the first tick does nothing.
  crate->GetComponent<yl::Rigidbody2D>()->SetSimulated(false);
  // With its simulation off the crate stays where it is put and cannot fall or touch the lift
  // while the first tick passes at 13 s.
  crate->transform()->SetPosition({20, 5, 0});
  Seconds(13.2f);
  EXPECT_FALSE(lift->IsMoving());
  EXPECT_NEAR(On<yl::Transform>("Lift")->position().y, -0.662f, 1e-4);

  // On it: counted, and the next tick takes it down with the sound a little low.
  crate->transform()->SetPosition({0, 0, 0});
  // Simulation returns only after the move. The crate's underside is then at -0.4, so it drops
  // about a quarter of a unit onto the lift.
  crate->GetComponent<yl::Rigidbody2D>()->SetSimulated(true);
  Seconds(1);
  std::string count, names, pitch;
  dianti->DriverGet("objCount", count);
  dianti->DriverGet("listGos", names);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(names, "Crate");
  // 27.2 s have now passed: the second tick came at 26 s and the lift is 1.2 s into its
  // three-second way down.
  Seconds(13);
  EXPECT_EQ(lift->Heading(), "down");
  dianti->DriverGet("pitch", pitch);
  EXPECT_NEAR(std::stof(pitch), AI_Chongguang_Dianti::kDownPitch, 1e-4);
  Seconds(3);
  EXPECT_NEAR(On<yl::Transform>("Lift")->position().y, -7.62f, 0.05f);
  // The lift's top is at -7.62 and the crate's centre rests 0.4 above it, near -7.22.
  EXPECT_LT(crate->transform()->position().y, -6.5f) << "carried down";
  // Four seconds at the bottom, then back up at the usual pitch.
  Seconds(4.2f);
  EXPECT_EQ(lift->Heading(), "up");
  dianti->DriverGet("pitch", pitch);
  EXPECT_NEAR(std::stof(pitch), AI_Chongguang_Dianti::kUpPitch, 1e-4);
}

}  // namespace
