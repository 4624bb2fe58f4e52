/*
 * Follows a glyph dragged out of the strip from its release to its end: used up by a target,
 * turned back into its world object, or returned to its slot. The first test checks the decision
 * by itself as a table of facts and outcomes. The others run it through real components, where the
 * target's OnDrop comes before the glyph's OnEndDrag, so the second call has to respect what the
 * first one decided.
 */
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "game/chapters/kit/ChapterStore.h"
#include "game/chars/GlyphDrop.h"
#include "game/chars/SingleCharController.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/BindFixture.h"

namespace {

TEST(DropDecisionTest, TheTargetIsAskedFirstAndTheReleaseDecidesTheRest) {
  using A = DropAnswer;
  using O = DropOutcome;
  // A glyph that was not lifted or is already consumed is ignored whatever the target says.
  // Otherwise a target under it answers first, so an accepted glyph at the turn point is consumed
  // and does not go to the world. Without a target it goes to the world only if it may return
  // there and is at the turn point; failing either, it goes to its slot.
  struct Case {
    const char* name;
    DropFacts facts;
    O outcome;
  };
  // lifted, consumed, onTarget, answer, canReturnToWorld, atTurnPoint
  const Case cases[] = {
      {"accepted", {true, false, true, A::Accept, true, true}, O::Consumed},
      {"accepted, no world object", {true, false, true, A::Accept, false, false}, O::Consumed},
      {"closed target refuses", {true, false, true, A::Closed, true, true}, O::Refused},
      {"not the target's character", {true, false, true, A::NotMine, true, true}, O::Ignored},
      {"a scroll of the strip", {false, false, true, A::Accept, true, true}, O::Ignored},
      {"second target under the same release", {true, true, true, A::Accept, true, true}, O::Ignored},
      {"released after being consumed", {true, true, false, A::NotMine, true, true}, O::Ignored},
      {"released at the turn point", {true, false, false, A::NotMine, true, true}, O::ToWorld},
      {"released below the turn point", {true, false, false, A::NotMine, true, false}, O::ToSlot},
      {"cannot return to the world", {true, false, false, A::NotMine, false, true}, O::ToSlot},
      {"outside any target, nothing linked", {true, false, false, A::NotMine, false, false}, O::ToSlot},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideDrop(c.facts), c.outcome) << c.name;
}

// A glyph of 破 lifted out of the strip, linked to the pebble it came from, over the stone.
class DropPathTest : public BindTest {
 protected:
  void SetUp() override {
    BindTest::SetUp();
    Load(R"({"objects": [
      {"id": "store", "name": "Store", "components": [{"type": "ChapterStore"}]},
      {"id": "stone", "name": "Stone", "components": [{"type": "Interactable_DropObject", "dropStrs": ["木", "破"],
        "OnSuccessDrop": [{"add": "atOnce"}], "OnSuccessDropWord": [{"when": "破"}, {"add": "broken"}],
        "OnCantDropWord": [{"add": "refused"}]}]},
      {"id": "pebble", "name": "Pebble", "components": [{"type": "Interactable_Object", "charStr": "破", "MustOnGround": false}]},
      {"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform"}, {"type": "SingleCharController"}]}]})");
    stone = On<Interactable_DropObject>("Stone");
    pebble = On<Interactable_Object>("Pebble");
    glyph = On<SingleCharController>("Glyph");
    ASSERT_TRUE(stone && pebble && glyph);
    // The glyph is given a pointer to the fixture's own word, which lasts as long as the test
    // does.
    glyph->SetWordInfo(&word);
    glyph->SetLinkGo(pebble);
    // The pebble must start hidden, as only then does its being active later show that the glyph
    // has turned back into it.
    pebble->Hide(0);  // taken into the strip
    stone->OnSuccessDropEvent.Subscribe([this](Interactable_DropObject*, const std::string& c) { success.push_back(c); });
    stone->OnCantDropWordEvent.Subscribe([this](Interactable_DropObject*, const std::string& c) { refused.push_back(c); });
    pebble->OnDropByUIEvent.Subscribe([this](Interactable_Object*) { ++objectTold; });
    glyph->onTransInerObj.Subscribe([this](SingleCharController*) { ++turned; });
    Lift(50);
  }
  // A lifting drag, `height` canvas units above the glyph's slot.
  void Lift(float height) {
    // Sets by hand the state of a glyph in mid-drag. Clearing isAttachedGo lets the same glyph be
    // released again. The height decides what a release over nothing can do: 200 is above the turn
    // point, while from the default 50 an untaken glyph goes back to its slot.
    glyph->isDraging = true;
    glyph->isAttachedGo = false;
    glyph->selfRectTrans->SetAnchoredPosition({0, height});
  }
  // Let go over the stone (its drop comes first), or over nothing.
  void Release(bool overStone) {
    yl::PointerEventData e;
    e.pointerDrag = yl::Ref<yl::GameObject>(glyph->gameObject());
    // OnEndDrag follows in either case, as it would after a real drag, even when the target has
    // just consumed the glyph.
    if (overStone) stone->OnDrop(e);
    glyph->OnEndDrag(e);
  }
  // What the bound reactions counted.
  static int Count(const std::string& n) { return ChapterStore::Ins()->Get(n); }
  WordInfo word{"破"};
  Interactable_DropObject* stone = nullptr;
  Interactable_Object* pebble = nullptr;
  SingleCharController* glyph = nullptr;
  std::vector<std::string> success, refused;
  int objectTold = 0, turned = 0;
};

TEST_F(DropPathTest, AnAcceptedGlyphIsConsumedItsObjectToldAndTheTargetRaisesWithTheCharacter) {
  Lift(200);  // above the turn point: the target still comes first
  Release(true);
  EXPECT_TRUE(glyph->isAttachedGo);
  EXPECT_EQ(turned, 0) << "a consumed glyph does not also become its object";
  EXPECT_EQ(objectTold, 1);
  EXPECT_FALSE(pebble->IsActive);
  EXPECT_EQ(stone->CurrentDragChar(), glyph);
  // The bound OnSuccessDrop runs during the release, while the event that carries the character
  // waits 0.15 s. The two waits of 0.1 s below check it on either side of that moment.
  EXPECT_EQ(Count("atOnce"), 1);
  EXPECT_TRUE(success.empty());
  Seconds(0.1f);
  EXPECT_TRUE(success.empty()) << "0.15 s after the drop";
  Seconds(0.1f);
  EXPECT_EQ(success, std::vector<std::string>{"破"});
  EXPECT_EQ(Count("broken"), 1) << "the bound reaction filtered on the character";
}

TEST_F(DropPathTest, AClosedTargetRefusesAndTheGlyphGoesBackToItsSlot) {
  stone->SetCanDrop(false);
  Release(true);
  EXPECT_FALSE(glyph->isAttachedGo);
  // The refusal has no delay: it is already reported, with the character, before any time has
  // passed.
  EXPECT_EQ(refused, std::vector<std::string>{"破"});
  EXPECT_EQ(Count("refused"), 1);
  Seconds(0.5f);
  EXPECT_TRUE(success.empty());
  EXPECT_EQ(objectTold, 0);
  EXPECT_NEAR(glyph->selfRectTrans->anchoredPosition.y, 0, 1e-3) << "back in its slot";
}

TEST_F(DropPathTest, ACharacterTheTargetDoesNotTakeRaisesNothingThere) {
  WordInfo other{"火"};
  // 火 is not among the stone's dropStrs. The stone therefore leaves the glyph alone without a
  // refusal, and it is the end of the drag that sends it back.
  glyph->SetWordInfo(&other);
  Release(true);
  Seconds(0.5f);
  EXPECT_TRUE(success.empty());
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(Count("atOnce"), 0);
  EXPECT_EQ(stone->CurrentDragChar(), glyph) << "it still saw the glyph";
  EXPECT_NEAR(glyph->selfRectTrans->anchoredPosition.y, 0, 1e-3);
}

TEST_F(DropPathTest, ReleasedOutsideAnyTargetTheGlyphBecomesItsObjectOnlyWhenItMay) {
  // Both releases are made from the same height, so only the permission to return to the world
  // makes the difference between them.
  Lift(200);
  glyph->SetCanTransInterObj(false);
  Release(false);
  EXPECT_EQ(turned, 0) << "a glyph that cannot go back into the world returns to its slot";
  Seconds(0.5f);
  EXPECT_NEAR(glyph->selfRectTrans->anchoredPosition.y, 0, 1e-3);

  Lift(200);
  glyph->SetCanTransInterObj(true);
  Release(false);
  // The object comes back through the glyph's own event. OnDropByUIEvent stays silent, because it
  // is raised only when a target has used the glyph.
  EXPECT_EQ(turned, 1);
  EXPECT_TRUE(pebble->IsActive) << "shown where it was let go";
  EXPECT_EQ(objectTold, 0);
}

TEST_F(DropPathTest, ForcedSuccessRaisesAtOnceForTheTargetsCharactersOnly) {
  stone->ForceSuccessDrop("火");
  stone->ForceSuccessDrop("破");
  // No time is stepped here: a forced drop skips the 0.15 s wait of a real one, and it needs
  // neither a glyph nor a drag. 火 is still turned away, so only 破 is recorded.
  EXPECT_EQ(success, std::vector<std::string>{"破"});
  EXPECT_EQ(Count("broken"), 1);
}

}  // namespace
