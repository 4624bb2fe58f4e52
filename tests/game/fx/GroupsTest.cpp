/*
 * Checks the group components that pass one call on to many sprites, colliders or skeleton meshes,
 * and two small helpers that swap a material and set a collider's width. Each test loads a scene
 * from text, looks up the group by its object's path, calls it and then reads the members
 * directly, often with an object outside the group as a control. Fades and colour changes run over
 * time, so those tests step past the duration before comparing final values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "FxFixture.h"
#include "game/fx/MiscComponents.h"
#include "game/fx/RendererGroups.h"

namespace {

class GroupsTest : public FxTest {};

// A bush of three sprites (one on an inactive twig) and a stone beside it that is not part of it.
const char* kBush = R"({"objects": [
  {"id": "bush", "name": "Bush", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}],
   "children": [
     {"name": "Leaf", "components": [{"type": "SpriteRenderer"}]},
     {"name": "Twig", "active": false, "children": [
       {"name": "Bud", "components": [{"type": "SpriteRenderer"}]}]}]},
  {"name": "Stone", "components": [{"type": "SpriteRenderer"}]}]})";

TEST_F(GroupsTest, SpriteFadeReachesEveryMemberIncludingLateChildren) {
  Load(kBush);
  auto* group = On<SpriteRendererGroup>("Bush");
  ASSERT_NE(group, nullptr);
  // Created after the scene was loaded, so the group has to notice a child that was not there at
  // the start.
  yl::GameObject* fruit = yl::GameObject::Create("Fruit", yl::World::Get().Find("Bush")->transform());
  auto* fruitSprite = fruit->AddComponent<yl::SpriteRenderer>();

  group->DoFade(0, 0.5f);
  Step(15);  // a quarter second in: on the way down
  float mid = On<yl::SpriteRenderer>("Bush/Leaf")->color.a;
  EXPECT_GT(mid, 0.f);
  EXPECT_LT(mid, 1.f);
  // Together with the 15 steps above this makes 0.75 seconds, past the end of the 0.5 second fade.
  Step(30);
  // Bud sits under the inactive Twig, so the fade must not skip inactive children.
  for (const char* path : {"Bush", "Bush/Leaf", "Bush/Twig/Bud"}) {
    auto* s = On<yl::SpriteRenderer>(path);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->color.a, 0.f) << path;
  }
  EXPECT_FLOAT_EQ(fruitSprite->color.a, 0.f);
  EXPECT_FLOAT_EQ(group->Color().a, 0.f);
  // Stone is a sibling and not a child of Bush, so its alpha must stay at 1.
  EXPECT_FLOAT_EQ(On<yl::SpriteRenderer>("Stone")->color.a, 1.f);
}

TEST_F(GroupsTest, SpriteColourEnableAndOwnSpriteOnly) {
  Load(kBush);
  auto* group = On<SpriteRendererGroup>("Bush");
  ASSERT_NE(group, nullptr);
  const yl::Color red{1, 0, 0, 1};
  group->SetColor(red);
  EXPECT_EQ(On<yl::SpriteRenderer>("Bush/Twig/Bud")->color, red);
  group->SetEnable(false);
  EXPECT_FALSE(On<yl::SpriteRenderer>("Bush/Leaf")->enabled());
  EXPECT_TRUE(On<yl::SpriteRenderer>("Stone")->enabled());

  // From here the group consists of the sprite on its own object. Leaf keeps the red it was given
  // before, which shows that leaving the group does not reset a member.
  group->SetIncludeChild(false);
  ASSERT_EQ(group->Members().size(), 1u);
  group->SetColor(yl::Color::White());
  EXPECT_EQ(On<yl::SpriteRenderer>("Bush")->color, yl::Color::White());
  EXPECT_EQ(On<yl::SpriteRenderer>("Bush/Leaf")->color, red);

  const yl::Color blue{0, 0, 1, 0.5f};
  group->DoColor(blue, 0.2f);
  // A third of a second, enough for the 0.2 second change. The comparison includes alpha, so the
  // 0.5 in blue has to arrive too.
  Step(20);
  EXPECT_EQ(On<yl::SpriteRenderer>("Bush")->color, blue);
}

TEST_F(GroupsTest, AListFromTheSceneStandsUntilTheChildrenChange) {
  // The scene lists only sprite a, although b is a child as well. The first SetColor therefore
  // reaches A and leaves B white.
  Load(R"({"objects": [
    {"id": "g", "name": "G", "components": [{"type": "SpriteRendererGroup", "spriteRenderers": ["a"]}],
     "children": [
       {"id": "a", "name": "A", "components": [{"type": "SpriteRenderer"}]},
       {"id": "b", "name": "B", "components": [{"type": "SpriteRenderer"}]}]}]})");
  auto* group = On<SpriteRendererGroup>("G");
  ASSERT_NE(group, nullptr);
  group->SetColor({0, 1, 0, 1});
  EXPECT_EQ(On<yl::SpriteRenderer>("G/A")->color, yl::Color(0, 1, 0, 1));
  EXPECT_EQ(On<yl::SpriteRenderer>("G/B")->color, yl::Color::White());

  // Adding a child makes the group drop the scene's list and gather its children afresh, so B,
  // left out until now, is coloured along with the new C.
  yl::GameObject::Create("C", yl::World::Get().Find("G")->transform())->AddComponent<yl::SpriteRenderer>();
  group->SetColor({0, 0, 0, 1});
  for (const char* path : {"G/A", "G/B", "G/C"}) EXPECT_EQ(On<yl::SpriteRenderer>(path)->color, yl::Color::Black()) << path;
}

// This is a printf format: the one %d takes the collider type, and any other percent sign added to
// the text would have to be doubled.
const char* kGate = R"({"objects": [
  {"name": "Gate", "components": [{"type": "BoxCollider2D"}, {"type": "ColliderGroup", "colliderType": %d}],
   "children": [{"name": "Bar", "components": [{"type": "CircleCollider2D"}]}]}]})";

// Fills in the collider type. The text must fit in 512 bytes including the terminator; snprintf
// would cut a longer one short, and the scene would no longer be valid JSON.
std::string Gate(int type) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kGate, type);
  return buf;
}

TEST_F(GroupsTest, ColliderGroupSwitchesItsTwoDimensionalMembers) {
  // Type 0 makes the group act on 2D colliders, both on its own object and on the child. The two
  // differ in shape, so they are looked up through their common base type.
  Load(Gate(0));
  auto* group = On<ColliderGroup>("Gate");
  ASSERT_NE(group, nullptr);
  group->SetEnable(false);
  group->SetIsTrigger(true);
  for (const char* path : {"Gate", "Gate/Bar"}) {
    auto* c = On<yl::Collider2D>(path);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->enabled()) << path;
    EXPECT_TRUE(c->isTrigger()) << path;
  }
  group->SetEnable(true);
  EXPECT_TRUE(On<yl::Collider2D>("Gate/Bar")->enabled());
}

TEST_F(GroupsTest, AThreeDimensionalColliderGroupLeavesTwoDimensionalCollidersAlone) {
  Load(Gate(1));
  auto* group = On<ColliderGroup>("Gate");
  ASSERT_NE(group, nullptr);
  group->SetEnable(false);
  group->SetIsTrigger(true);
  // The group records its own state as off even though it has no 2D collider to switch.
  EXPECT_FALSE(group->Enable());
  for (const char* path : {"Gate", "Gate/Bar"}) {
    EXPECT_TRUE(On<yl::Collider2D>(path)->enabled()) << path;
    EXPECT_FALSE(On<yl::Collider2D>(path)->isTrigger()) << path;
  }
}

TEST_F(GroupsTest, MeshGroupTintsThroughPropertyBlocks) {
  Load(R"({"objects": [
    {"name": "Puppet", "components": [{"type": "SkeletonAnimation"}, {"type": "MeshRendererGroup"}],
     "children": [{"name": "Arm", "components": [{"type": "SkeletonAnimation"}]}]}]})");
  auto* group = On<MeshRendererGroup>("Puppet");
  auto* arm = On<yl::SkeletonAnimation>("Puppet/Arm");
  ASSERT_TRUE(group && arm);
  yl::MaterialPropertyBlock keep;
  // Set before the fade so the test can tell whether the group adds its colour to the existing
  // block or replaces the block.
  keep.SetFloat("_Alpha", 0.25f);
  arm->SetPropertyBlock(keep);
  // Kept for comparison: tinting must neither exchange the shared material nor give the arm a
  // private copy.
  auto shared = arm->sharedMaterial();

  group->DoFade(0.5f, 0.1f);
  Step(10);
  yl::MaterialPropertyBlock b;
  arm->GetPropertyBlock(b);
  // The count is checked first because operator[] on the map would insert a missing entry and hide
  // its absence.
  ASSERT_EQ(b.colors.count("_Color"), 1u);
  EXPECT_FLOAT_EQ(b.colors["_Color"].a, 0.5f);
  EXPECT_FLOAT_EQ(b.floats["_Alpha"], 0.25f);  // the block's other values stay
  EXPECT_EQ(arm->sharedMaterial(), shared);
  EXPECT_FALSE(arm->HasOwnMaterial());
}

TEST_F(GroupsTest, MaterialSwapAndColliderWidth) {
  Load(R"({"objects": [
    {"name": "Ghost", "components": [{"type": "SkeletonAnimation"}, {"type": "SkelMatSwap"}]},
    {"name": "Plank", "components": [{"type": "BoxCollider2D", "size": [2, 0.5]}, {"type": "Misc_SetCollider"}]}]})");
  auto* swap = On<SkelMatSwap>("Ghost");
  auto* skel = On<yl::SkeletonAnimation>("Ghost");
  ASSERT_TRUE(swap && skel);
  auto base = skel->sharedMaterial();
  auto glow = std::make_shared<yl::Material>("glow");
  // The first swap stores the material that was in place as baseMat; passing null later puts that
  // one back.
  swap->ChangeToMat(glow);
  EXPECT_EQ(skel->sharedMaterial(), glow);
  EXPECT_EQ(swap->baseMat, base);
  swap->ChangeToMat(nullptr);
  EXPECT_EQ(skel->sharedMaterial(), base);

  auto* setter = On<Misc_SetCollider>("Plank");
  ASSERT_NE(setter, nullptr);
  // Only the width changes, from 2 to 5; the height of 0.5 from the scene has to survive.
  setter->SetSizeWidth(5);
  EXPECT_EQ(On<yl::BoxCollider2D>("Plank")->size(), yl::Vec2(5, 0.5f));
}

}  // namespace
