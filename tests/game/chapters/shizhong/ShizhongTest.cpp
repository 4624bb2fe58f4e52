/*
 * Checks the season door, the shaken plaque and the lamp's mirror in one small hall, after two
 * plain tests of the rules beneath them. The door shows one mark per turn of six seconds, and the
 * tests let game time run and look at which marks are active or still exist. Solving a mark takes
 * it out of the loop, and the last one stops the loop and starts the opening. The expected times
 * add up from the start of the loop, so a changed wait early in a test shifts the checks after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/kit/TapReaction.h"
#include "game/chapters/shizhong/SceneManager_shizhong.h"
#include "game/chapters/shizhong/ShizhongActors.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

// The search begins at the start index itself, so a live mark there is its own answer, and it
// wraps past the end. A start beyond the list wraps as well: 5 in a list of two gives 1. With no
// live mark, or no marks at all, the answer is -1.
TEST(ShizhongMarks, TheLoopSkipsSolvedMarksAndWraps) {
  struct Case {
    std::vector<bool> alive;
    int start, next;
  } cases[] = {
      {{true, true, true, true}, 0, 0},   {{true, true, true, true}, 3, 3},
      {{true, false, true, true}, 1, 2},  {{true, true, false, false}, 2, 0},
      {{false, false, false, true}, 0, 3}, {{false, false, false, false}, 1, -1},
      {{true, true}, 5, 1},               {{}, 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(shizhong::NextLiveMark(c.alive, c.start), c.next) << c.start;
}

// The cases pin the radius between 2.69 and 2.72. The point (12, 4) is off by just 2 on either
// axis but 2.83 away in a straight line, so it shows that the distance is measured and not a box.
TEST(ShizhongMirror, OnlyStrictlyInsideTheCircleCounts) {
  const yl::Vec2 centre{10, 2};
  struct Case {
    yl::Vec2 at;
    bool inside;
  } cases[] = {
      {{10, 2}, true}, {{12.6f, 2}, true}, {{10, 4.69f}, true},
      {{12.72f, 2}, false}, {{12, 4}, false}, {{5, 2}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AI_shizhong_MirrorLink::InMirror(c.at, centre), c.inside) << c.at.x << "," << c.at.y;
}

// A small hall: three season marks on the door with their glow, a plaque with a scroll behind it,
// and a lamp whose reflection sits 5 to the right of it, in front of a mirror at x 10.
class ShizhongTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Marks stand 2 apart at x 0, 2 and 4, and each entry ends in a comma so that they can be
    // strung together in front of further objects.
    auto mark = [](int i, const char* ch) {
      return std::string(R"({"id": "m)") + std::to_string(i) + R"(", "name": "Mark)" + std::to_string(i) +
             R"(", "position": [)" + std::to_string(i * 2) + R"(, 3, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": [")" + ch + R"("]}]},)";
    };
    // The text in "more" lands inside the component list after the last entry, so it has to begin
    // with a comma or be empty.
    auto held = [](const char* id, const char* ch, float x, float y, const std::string& more, bool active) {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(x) +
             ", " + std::to_string(y) + R"(, 0], )" + (active ? "" : R"("active": false, )") +
             R"("components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
        {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false})" +
             more + "]},";
    };
    // The lamp at x 0 with an offset of 5 puts the reflection at 5, outside the mirror at 10.
    // OnWingsOpen hides the parent of both wings, which gives the test something to see when the
    // event has run.
    Load(R"({"objects": [)" + mark(0, "春") + mark(1, "夏") + mark(2, "秋") +
         R"({"id": "glow", "name": "Glow", "components": [{"type": "SpriteRendererGroup"}],
           "children": [{"name": "G", "components": [{"type": "SpriteRenderer"}]}]},
         {"id": "ring", "name": "Ring", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]},
         {"id": "wings", "name": "Wings", "children": [{"id": "wl", "name": "L", "position": [-1, 0, 0]},
                                                       {"id": "wr", "name": "R", "position": [1, 0, 0]}]},
         )" + held("Book", "书", 0, 0, "", false) +
         held("Scroll", "春", 20, 5, "", true) + held("Lamp", "荷", 0, 0,
             R"(, {"type": "AI_shizhong_MirrorLink", "mirrorLinkTrans": "Reflection", "mirrorTrans": "mirror", "offset": [5, 2, 0]})",
             true) +
         held("Reflection", "夏", 5, 2, "", true) +
         R"({"id": "mirror", "name": "Mirror", "position": [10, 2, 0]},
         {"id": "plaque", "name": "Plaque", "position": [20, 6, 0], "components": [
           {"type": "BoxCollider2D", "size": [2, 1]}, {"type": "TapReaction", "doubleTapWindow": 0.5},
           {"type": "AI_shizhong_Paibian", "inter_Tu": "Scroll"}]},
         {"id": "door", "name": "Door", "components": [{"type": "AI_shizhong_Door", "interDrop_Siji": ["m0", "m1", "m2"],
           "inter_Book": "Book", "sr_Doorhuan": "ring", "transDoorL": "wl", "transDoorR": "wr", "sr_fade": "glow",
           "OnWingsOpen": [{"target": "wings", "action": "SetActive", "args": [false]}]}]}
        ]})");
    door = On<AI_shizhong_Door>("Door");
    ASSERT_TRUE(door);
    Step(1);
  }
  bool Shown(int i) {
    yl::GameObject* go = yl::World::Get().Find("Mark" + std::to_string(i), true);
    return go && go->activeSelf();
  }
  // Switched-off objects are found too, so false means that the object is gone and not merely
  // hidden.
  bool Exists(const std::string& path) { return yl::World::Get().Find(path, true) != nullptr; }
  // Feeds the mark its own character without a drag. The mark is looked up anew and used
  // unchecked, so solve it before it has faded and been destroyed.
  void Solve(int i) { On<Interactable_DropObject>("Mark" + std::to_string(i))->ForceSuccessDrop(i == 0 ? "春" : i == 1 ? "夏" : "秋"); }
  AI_shizhong_Door* door = nullptr;
};

TEST_F(ShizhongTest, EachMarkShowsForItsTurnAndTheLoopGoesRound) {
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(Shown(2));
  // A turn lasts 2 + 3 + 1 = 6 s. At 5.8 the first mark is on its way out, and at 6.2 the second
  // has taken over.
  Seconds(5.8f);
  EXPECT_TRUE(Shown(0)) << "two seconds in, three held, one out";
  Seconds(0.4f);
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(1));
  EXPECT_EQ(door->Index(), 1);
  Seconds(12);
  EXPECT_TRUE(Shown(0)) << "after the last mark the first comes again";
  EXPECT_EQ(door->Index(), 0);
  // SetIndex resets to 0 instead of wrapping by the remainder, which would give 1 for 7 with three
  // marks.
  door->SetIndex(7);
  EXPECT_EQ(door->Index(), 0) << "past the last mark gives 0";
}

TEST_F(ShizhongTest, ASolvedMarkGoesAndTheLoopPassesItBy) {
  Seconds(6.2f);
  ASSERT_TRUE(Shown(1));
  // Solved at about 6.2 s, early in the turn that began at 6. That turn still runs to its end at
  // 12, so the third mark is looked for at 12.3.
  Solve(1);
  Seconds(1.1f);
  EXPECT_FALSE(Exists("Mark1")) << "it fades and is destroyed";
  EXPECT_EQ(door->SolvedCount(), 1);
  EXPECT_TRUE(door->IsLooping());
  Seconds(5);
  EXPECT_TRUE(Shown(2)) << "the next turn goes to the mark after it";
  Seconds(6);
  EXPECT_TRUE(Shown(0));
  // Without the solved mark the turn at 24.3 s goes from the first mark straight to the third.
  Seconds(6);
  EXPECT_TRUE(Shown(2)) << "and from then on it is skipped";
  EXPECT_FALSE(door->IsOpened());
}

TEST_F(ShizhongTest, TheLastMarkSolvedMidTurnKillsTheLoopAndOpensTheDoor) {
  Solve(0);
  Seconds(6.2f);
  ASSERT_TRUE(Shown(1));
  Solve(1);
  Seconds(6);
  ASSERT_TRUE(Shown(2));
  // About 1.2 s into the third mark's turn, so a loop that merely ran out its turn would still be
  // going one frame after the solve.
  Seconds(1);
  Solve(2);
  Step(1);
  EXPECT_TRUE(door->IsOpened());
  EXPECT_FALSE(door->IsLooping()) << "killed at once, not at the end of the turn";
  EXPECT_EQ(door->SolvedCount(), 3);
  // The ring turns for 5 s, then the wings slide apart over 0.5 + 1.5 s.
  Seconds(5.1f);
  // At 5.1 s the ring has just stopped and the wings are still sliding, so their parent must not
  // be hidden yet.
  EXPECT_TRUE(Exists("Wings") && yl::World::Get().Find("Wings", true)->activeSelf());
  Seconds(2.1f);
  EXPECT_NEAR(On<yl::Transform>("Wings/L")->localPosition().x, AI_shizhong_Door::kWingLeftX, 1e-3);
  EXPECT_NEAR(On<yl::Transform>("Wings/R")->localPosition().x, AI_shizhong_Door::kWingRightX, 1e-3);
  EXPECT_FALSE(yl::World::Get().Find("Wings", true)->activeSelf()) << "the scene's OnWingsOpen ran";
  // 1.7 s after the turn the scene inside plays, 6.5 s later the book shows.
  Seconds(6.5f);
  // The book is due 5 + 1.7 + 6.5 = 13.2 s after the last mark, and the waits above come to 13.7
  // s.
  EXPECT_TRUE(yl::World::Get().Find("Book", true)->activeSelf());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Exists("Mark" + std::to_string(i)));
}

TEST_F(ShizhongTest, OnlyTwoQuickTapsShakeThePlaqueAndTheScrollFallsOnce) {
  auto* tap = On<TapReaction>("Plaque");
  auto* plaque = On<AI_shizhong_Paibian>("Plaque");
  auto* scroll = On<Interactable_Object>("Scroll");
  ASSERT_TRUE(tap && plaque && scroll);
  EXPECT_FALSE(scroll->CanInteractable) << "it hangs out of reach until the plaque is shaken";
  tap->Tap();
  Seconds(0.6f);
  tap->Tap();
  EXPECT_EQ(plaque->Shakes(), 0) << "0.6 s apart is no double tap";
  // A full second passes so that the late tap cannot pair with the next one.
  Seconds(1);
  tap->Tap();
  Seconds(0.4f);
  tap->Tap();
  EXPECT_EQ(plaque->Shakes(), 1);
  EXPECT_TRUE(scroll->CanInteractable);
  EXPECT_FALSE(plaque->inter_Tu) << "forgotten once dropped";
  Seconds(0.3f);
  // This tap comes 0.3 s after the one that completed a pair and shakes the plaque again, so a tap
  // that ends one pair can also begin another. The scroll's reference is empty by now, so there is
  // nothing left to drop.
  tap->Tap();
  EXPECT_EQ(plaque->Shakes(), 2) << "it still shakes";
  Seconds(2);
  EXPECT_NEAR(On<yl::Transform>("Plaque")->localEulerAngles().z, 0, 1e-3) << "the shake settles back";
}

TEST_F(ShizhongTest, TheReflectionFollowsTheLampAndCanOnlyBeTakenInsideTheMirror) {
  auto* link = On<AI_shizhong_MirrorLink>("Lamp");
  auto* reflection = On<Interactable_Object>("Reflection");
  auto* sr = On<yl::SpriteRenderer>("Reflection");
  ASSERT_TRUE(link && reflection && sr);
  struct Case {
    float lampX;
    bool inside;
  } cases[] = {{0, false}, {4, true}, {5, true}, {7.6f, true}, {8, false}, {2, false}};
  // The reflection's x is the lamp's plus 5, so 7.6 puts it at 12.6, 2.6 from the centre and
  // inside, while 8 puts it 3 away and outside. The last case goes back out after being in, to
  // show that reach and sorting layer are both undone.
  for (const auto& c : cases) {
    On<yl::Transform>("Lamp")->SetPosition({c.lampX, 0, 0});
    Step(1);
    EXPECT_NEAR(On<yl::Transform>("Reflection")->position().x, c.lampX + 5, 1e-4);
    EXPECT_EQ(link->isInCirle, c.inside) << c.lampX;
    EXPECT_EQ(reflection->CanInteractable, c.inside) << c.lampX;
    EXPECT_EQ(sr->sortingLayerName, c.inside ? "SceneGo" : "Background") << c.lampX;
  }
  // The lamp taken: its reflection goes blank and out of reach, even inside the mirror.
  On<yl::Transform>("Lamp")->SetPosition({5, 0, 0});
  Step(1);
  // The lamp is hidden while its reflection sits at the very centre, so the blank reflection can
  // only come from the lamp being taken.
  On<Interactable_Object>("Lamp")->Hide(0.1f);
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(sr->color.a, 0);
  EXPECT_FALSE(reflection->CanInteractable);
}

}  // namespace
