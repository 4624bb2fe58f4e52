#include <gtest/gtest.h>

#include <string>

#include "game/chapters/kit/TapReaction.h"
#include "game/chapters/shuifu/SceneManager_ShuiFu.h"
#include "game/chapters/shuifu/ShuifuActors.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"
#include "tests/engine/audio/WavFixture.h"

namespace {

TEST(ShuifuBoat, TheCallbackIsDueOnceFromNinetyFivePercentOn) {
  // The flag is the caller's and is passed by reference: Due sets it when it answers true, and
  // that is what keeps the later calls from answering true again.
  bool fired = false;
  EXPECT_FALSE(AI_Shuifu_Boat::Due(0.5f, fired));
  EXPECT_FALSE(AI_Shuifu_Boat::Due(0.949f, fired));
  EXPECT_TRUE(AI_Shuifu_Boat::Due(0.97f, fired)) << "the first update past the mark, not exactly at it";
  EXPECT_FALSE(AI_Shuifu_Boat::Due(0.99f, fired));
  EXPECT_FALSE(AI_Shuifu_Boat::Due(1.0f, fired)) << "arriving does not run it again";
}

// Builds a thing that can be taken, as one JSON object. The character is quoted here, so it is
// passed bare.
std::string Item(const char* id, const char* name, const char* ch, float x, bool active = true) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "tag": "InterableObj", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false}]})";
}

// Builds a place that takes drops. Its characters are pasted into the list as they stand, so the
// caller writes the quotes and the commas between them.
std::string Target(const char* id, const char* name, const char* chars, float x) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
          {"type": "Interactable_DropObject", "dropStrs": [)" + chars + R"(], "isDropEndHideGo": false}]})";
}

// The stove, the tree, the mortar and what they give, the rice field with its grain, the cow and
// the ferry, over small stand-ins.
class ShuifuTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The sound and the puppet are written before Load, since the scene names both. The tone is
    // copied byte by byte into a string, which may hold zeros.
    auto wav = yltest::SineWav(2.0);
    Write("data/sfx/fire.wav", std::string(wav.begin(), wav.end()));
    Write("data/puppets/cow.json", R"({"name": "cow", "bones": [{"name": "root"}], "slots": [],
      "animations": {"idle": {}, "idle2": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 5}]}}}}})");
    // The wood is written out rather than made by Item, as it needs its show and hide events,
    // which call the manager, and a drop place as its child. While the wood is switched off that
    // child is inactive with it.
    std::string objs = Target("stove", "Stove", R"("米", "柴", "火")", 10) + "," + Target("tree", "Tree", R"("斤")", 4) + "," +
                       Target("mortar", "Mortar", R"("禾")", -4) + "," + Target("oldman", "OldMan", R"("饭")", 14) + "," +
                       Item("fire", "Fire", "火", 7) + "," + Item("mi", "Mi", "米", -4) + "," + Item("rice", "Rice", "饭", 10) + "," +
                       Item("grain", "Grain", "禾", -8) + "," +
                       R"({"id": "chai", "name": "Chai", "active": false, "tag": "InterableObj", "position": [0, 0, 0],
          "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": "柴", "useRigidGravity": false, "MustOnGround": false,
           "OnShow": [{"target": "mgr", "action": "WoodShown"}], "OnHide": [{"target": "mgr", "action": "WoodHidden"}]}],
          "children": [)" + Target("woodDrop", "WoodDrop", R"("火")", 0) + R"(]},
      {"id": "field", "name": "Field", "tag": "InterableObj", "position": [-8, 0, 0], "components": [
        {"type": "BoxCollider2D", "size": [6, 2], "isTrigger": true}, {"type": "AI_Shuifu_RiceField", "Interactable_Object_He": "grain"}]},
      {"id": "cow", "name": "Cow", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/cow.json", "animation": "idle"},
        {"type": "TapReaction", "animation": "idle2", "restAnimation": "idle"}, {"type": "AI_Shuifu_Cow"}]},
      {"id": "fireSound", "name": "FireSound", "components": [{"type": "AudioSource", "clip": "sfx/fire.wav", "loop": true, "playOnAwake": false}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_ShuiFu", "stageIndex": 7, "openFadeDuartion": 0.1,
        "inter_DropChongmiji": "mortar", "inter_DropMu": "tree", "inter_DropChai": "woodDrop", "inter_DropZao": "stove",
        "inter_DropOldMan": "oldman", "inter_Chai": "chai", "inter_Mi": "mi", "inter_Fire": "fire", "inter_Rice": "rice",
        "audioSourceWoodFire": "fireSound"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "hero", )" + HeroJson(-12, 0).substr(1);
    Load(R"({"objects": [)" + objs + "]}");
    mgr = On<SceneManager_ShuiFu>("Chapter");
    stove = On<Interactable_DropObject>("Stove");
    fire = On<Interactable_Object>("Fire");
    chai = On<Interactable_Object>("Chai");
    mi = On<Interactable_Object>("Mi");
    ASSERT_TRUE(mgr && stove && fire && chai && mi);
    // Twenty frames are a third of a second, longer than the opening fade of 0.1 s.
    Step(20);
  }
  std::string Field(const std::string& n) {
    std::string out;
    mgr->DriverGet(n, out);
    return out;
  }
  // What a long press does to a world object: it goes into the strip, hidden.
  void Take(Interactable_Object* o) {
    // Hiding and the event are both needed: the first takes the thing out of the world, the second
    // tells its listeners that it was taken. Twelve frames outlast the 0.1 s fade.
    o->Hide(0.1f);
    o->OnSuccessGetEvent.Invoke(o);
    Step(12);
  }
  void Drop(Interactable_DropObject* d, const std::string& ch) {
    d->ForceSuccessDrop(ch);
    Step(2);
  }
  void CutTree() {
    Drop(On<Interactable_DropObject>("Tree"), "斤");
    Seconds(0.6f);
  }
  SceneManager_ShuiFu* mgr = nullptr;
  Interactable_DropObject* stove = nullptr;
  Interactable_Object *fire = nullptr, *chai = nullptr, *mi = nullptr;
};

TEST_F(ShuifuTest, FireOnAnEmptyStovePopsBackOutAndCooksNothing) {
  Take(fire);
  ASSERT_FALSE(fire->gameObject()->activeSelf());
  // With neither wood nor rice in the stove the fire is not kept: it is not made a child of the
  // stove and its flag stays false.
  Drop(stove, "火");
  EXPECT_TRUE(fire->gameObject()->activeSelf()) << "shown again";
  EXPECT_TRUE(fire->CanInteractable) << "and can be taken again";
  EXPECT_EQ(Field("isFireOK"), "false");
  EXPECT_NE(fire->transform()->parent(), stove->transform());
  EXPECT_EQ(Field("cooked"), "false");
}

TEST_F(ShuifuTest, CuttingTheTreeLeavesWoodWhereItStood) {
  CutTree();
  EXPECT_EQ(Field("cut"), "true");
  EXPECT_FALSE(On<Interactable_DropObject>("Tree")->gameObject()->activeSelf());
  EXPECT_TRUE(chai->gameObject()->activeInHierarchy()) << "the firewood that waited switched off is out";
  // The wood was loaded at 0 and the tree stands at 4, so the position shows that it was moved to
  // the tree when it was cut.
  EXPECT_NEAR(chai->transform()->position().x, 4, 0.5f);
}

TEST_F(ShuifuTest, ThreeInTheStoveCookTheRiceAndFireOnTheWoodCountsAsLit) {
  CutTree();
  Take(fire);
  // The fire never goes into the stove itself. Dropped on the wood it sets isFireOK and becomes
  // the wood's child, so the later drop of the wood brings it along.
  Drop(On<Interactable_DropObject>("WoodDrop"), "火");
  EXPECT_EQ(Field("isFireOK"), "true");
  EXPECT_EQ(fire->transform()->parent(), chai->transform()) << "the fire sits on the wood";
  auto* rice = On<Interactable_Object>("Rice");
  // The scale is set to nothing so that the rice can be seen to grow. The cooked flag is set at
  // once, but full size comes between 2 and 2.8 s later.
  rice->transform()->SetLocalScale({0, 0, 0});
  Take(chai);
  Drop(stove, "柴");
  EXPECT_EQ(Field("isChaiOk"), "true");
  EXPECT_FALSE(chai->CanInteractable) << "in the stove it stays";
  EXPECT_EQ(Field("cooked"), "false") << "no rice yet";
  Take(mi);
  Drop(stove, "米");
  EXPECT_EQ(Field("cooked"), "true") << "as soon as the rice is in";
  Seconds(2.0f);
  EXPECT_LT(rice->transform()->localScale().x, 0.99f) << "the pot takes its time";
  Seconds(0.8f);
  EXPECT_NEAR(rice->transform()->localScale().x, 1, 1e-3);
}

TEST_F(ShuifuTest, TakingThingsBackClearsTheirFlagsAndTheWoodCarriesItsFireSound) {
  CutTree();
  Take(fire);
  Drop(On<Interactable_DropObject>("WoodDrop"), "火");
  auto* sound = On<yl::AudioSource>("FireSound");
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->isPlaying());
  // Hiding the wood raises its OnHide, which calls WoodHidden on the manager and stops the sound;
  // Show below raises OnShow and starts it again.
  Take(chai);
  EXPECT_FALSE(sound->isPlaying()) << "the burning wood went into the strip";
  EXPECT_EQ(Field("isChaiOk"), "false");
  chai->Show(true);
  Step(2);
  EXPECT_TRUE(sound->isPlaying()) << "put back, it burns on";
  Take(mi);
  Drop(stove, "米");
  EXPECT_EQ(Field("isRiceOk"), "true");
  // The event alone clears the flag, without hiding the rice, so the flag hangs on the taking and
  // not on what can be seen.
  mi->OnSuccessGetEvent.Invoke(mi);
  EXPECT_EQ(Field("isRiceOk"), "false");
}

TEST_F(ShuifuTest, ACowAlreadyMooingIgnoresTheTap) {
  auto* tap = On<TapReaction>("Cow");
  auto* cow = On<AI_Shuifu_Cow>("Cow");
  ASSERT_TRUE(tap && cow);
  EXPECT_TRUE(tap->Tap());
  // The mooing animation lasts one second, so two frames in it is still playing. A refused tap
  // returns false and does not add to TapCount; after 1.5 s the cow is at rest and takes a tap
  // again.
  Step(2);
  EXPECT_EQ(cow->animaState(), 1);
  EXPECT_FALSE(tap->Tap()) << "still mooing";
  EXPECT_EQ(tap->TapCount(), 1);
  Seconds(1.5f);
  EXPECT_EQ(cow->animaState(), 0);
  EXPECT_TRUE(tap->Tap());
}

TEST_F(ShuifuTest, TheFieldPassesItsTouchToTheGrainUntilTheGrainIsTaken) {
  auto* field = On<AI_Shuifu_RiceField>("Field");
  auto* grain = On<Interactable_Object>("Grain");
  ASSERT_TRUE(field && grain);
  yl::PointerEventData e;
  // The field spans -11 to -5 and the grain waits at -8, so this touch lands on the field but away
  // from the grain.
  e.position = {-6.5f, 0.5f};
  field->OnPointerDown(e);
  Step(2);
  EXPECT_LT(grain->transform()->localScale().x, 1) << "the grain answers the press";
  EXPECT_NEAR(grain->transform()->position().x, -6.5f, 1e-4) << "the grain comes under the finger";
  field->OnPointerUp(e);
  Seconds(0.5f);
  Take(grain);
  // The size is noted after the grain has been taken, so the next press can be seen to leave it
  // alone even though the grain still moves.
  float scale = grain->transform()->localScale().x;
  EXPECT_EQ(field->gameObject()->tag(), "Untagged") << "touches now walk the hero";
  e.position = {-9, 0};
  field->OnPointerDown(e);
  Step(2);
  EXPECT_NEAR(grain->transform()->localScale().x, scale, 1e-4) << "a hidden grain is not pressed";
  EXPECT_NEAR(grain->transform()->position().x, -9, 1e-4) << "but still follows the touch";
  field->OnPointerUp(e);
  // Dragging the grain back out of the strip gives the field its tag again, so it can be touched
  // as before.
  grain->OnEndDragByUIEvent.Invoke(grain);
  EXPECT_EQ(field->gameObject()->tag(), "InterableObj");
}

}  // namespace

namespace {

// The ferry: a boat, its ferryman on the bank and the place he boards.
class ShuifuFerryTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The place to board is a child of the boat, 1 from it, so it lies at 6 in the world, four
    // units from the ferryman at 2. The boat's course runs from 5 to 15.
    Load(R"({"objects": [
      {"id": "boat", "name": "Boat", "position": [5, 0, 0], "components": [{"type": "AI_Shuifu_Boat", "endLocal": [15, 0, 0]}],
       "children": [{"id": "board", "name": "Board", "position": [1, 0, 0]}]},
      {"id": "man", "name": "Ferryman", "position": [2, 0, 0], "components": [
        {"type": "NPC_Shuifu_Chuanfu", "rolename": "Chuanfu", "boat": "boat", "boatEndPos": "board"}]}]})");
    boat = On<AI_Shuifu_Boat>("Boat");
    man = On<NPC_Shuifu_Chuanfu>("Ferryman");
    ASSERT_TRUE(boat && man);
    Step(2);
  }
  AI_Shuifu_Boat* boat = nullptr;
  NPC_Shuifu_Chuanfu* man = nullptr;
};

TEST_F(ShuifuFerryTest, AHeroAboardFirstWaitsForThePoleAndTheChapterEndsBeforeTheBoatLands) {
  int ended = 0;
  float xAtEnd = 0;
  // The callback notes where the boat is at the moment it runs, since by the time of the checks
  // the boat has moved on. It writes to locals of the test, which outlive the sailing.
  man->IEWaitSail([&] {
    ++ended;
    xAtEnd = boat->transform()->localPosition().x;
  });
  Seconds(1);
  EXPECT_EQ(boat->transform()->localPosition().x, 5) << "no pole, no sailing";
  man->OnEndItemTalk("Start_Boat", 10703002);
  Seconds(3);  // 0.2 s, four units at two a second
  EXPECT_TRUE(man->isGunziOk);
  EXPECT_EQ(man->transform()->parent(), boat->transform()) << "he rides along";
  // He needs 0.2 + 2 s to board and the boat 4 s to cross, so it lands about 6.2 s after the talk.
  // At 7 s the callback has run and the boat is in.
  Seconds(4);  // ten units at 2.5 a second
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(xAtEnd, 5 + 0.95f * 10, 0.1f) << "at 95 % of the course";
  Seconds(1);
  EXPECT_NEAR(boat->transform()->localPosition().x, 15, 1e-3);
  EXPECT_EQ(ended, 1) << "once";
}

TEST_F(ShuifuFerryTest, APoleAlreadyInPlaceSailsAsSoonAsTheHeroBoards) {
  // Here the pole comes first and the passenger second. The boat must not move on the pole alone,
  // so it still stands at exactly 5 after he has boarded.
  man->Kaichuan();
  Seconds(3);
  ASSERT_TRUE(man->isGunziOk);
  EXPECT_EQ(boat->transform()->localPosition().x, 5) << "he waits for his passenger";
  int ended = 0;
  man->IEWaitSail([&] { ++ended; });
  Seconds(0.5f);
  EXPECT_GT(boat->transform()->localPosition().x, 5);
  // With the half second before, this makes 5.5 s, more than the 4 s of the crossing.
  Seconds(5);
  EXPECT_EQ(ended, 1);
}

}  // namespace
