/*
 * Exercises the inn and street puzzles of one chapter, first as plain order rules, then in small
 * worlds loaded from JSON and advanced frame by frame. In the inn, the guest's timed demand sets
 * what the chef accepts, and the dish the chef serves moves the guest on to his next wish. On the
 * street, the scene manager answers drops and pick-ups with timed effects. The tests trigger these
 * by calling events, talk endings and forced drops directly, then let time pass and read the
 * state. Within a test the world and its clock carry on from step to step, so moving or resizing
 * one wait shifts the later checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/guaicheng3/Guaicheng3Actors.h"
#include "game/chapters/guaicheng3/SceneManager_Guaicheng3.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/kit/KitFixture.h"

namespace {

TEST(DachuOrder, ADemandIsNewsOnlyWhenTheWishChangesAndEachIngredientCountsOnce) {
  DachuOrder o;
  EXPECT_TRUE(o.waiting.empty()) << "nothing is wanted before the first demand";
  // Starts out true so that the next check proves Arrive writes the flag even when it refuses an
  // ingredient.
  bool complete = true;
  EXPECT_FALSE(o.Arrive("饼", complete));
  EXPECT_FALSE(complete);

  EXPECT_TRUE(o.Demand(FoodType::Jiangrou));
  EXPECT_EQ(o.waiting, (std::vector<std::string>{"酱", "肉"}));
  // Against a waiting list of 酱 and 肉: 饼 is refused, 酱 is taken and leaves 肉, a second 酱 is
  // refused because it is already crossed off, and 肉 empties the list. Only that last arrival
  // reports the order complete.
  struct Step {
    const char* ch;
    bool taken, complete;
  } steps[] = {{"饼", false, false}, {"酱", true, false}, {"酱", false, false}, {"肉", true, true}};
  for (const auto& s : steps) {
    EXPECT_EQ(o.Arrive(s.ch, complete), s.taken) << s.ch;
    EXPECT_EQ(complete, s.complete) << s.ch;
  }
  // Finishing the dish empties the list but does not forget the wish. Were the wish cleared too,
  // repeating it would refill the list and the chef would cook the same dish twice.
  EXPECT_FALSE(o.Demand(FoodType::Jiangrou)) << "the same wish again is no news";
  EXPECT_TRUE(o.waiting.empty()) << "and does not ask for the dish a second time";
  // None differs from the remembered wish, so it counts as a change even though it brings no
  // ingredients.
  EXPECT_TRUE(o.Demand(FoodType::None));
  EXPECT_TRUE(o.waiting.empty());

  // Each row ties a dish to its help tip, its ingredients in order, and the wish that follows it.
  // The rows form one chain, Bing to Jiangrou to Jitang to None.
  struct Dish {
    FoodType f;
    int tip;
    std::vector<std::string> ingredients;
    FoodType next;
  } dishes[] = {{FoodType::Bing, 111001, {"饼"}, FoodType::Jiangrou},
                {FoodType::Jiangrou, 111002, {"酱", "肉"}, FoodType::Jitang},
                {FoodType::Jitang, 111003, {"鸡", "水"}, FoodType::None}};
  for (const auto& d : dishes) {
    EXPECT_EQ(DachuOrder::Dishes().at(d.f).tipID, d.tip);
    EXPECT_EQ(DachuOrder::Dishes().at(d.f).ingredients, d.ingredients);
    EXPECT_EQ(NextFood(d.f), d.next);
  }
  // None follows itself, so asking for the next food after the last dish stays at the end instead
  // of starting over.
  EXPECT_EQ(NextFood(FoodType::None), FoodType::None);
}

// The inn over stand-ins: the guest, the chef with his three waypoints and five bubbles, the
// forge, the iron and the blacksmith, and the help tips the dishes add.
class Guaicheng3Test : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Done before Load, so that the helper created from this scene does not meet an instance kept
    // from an earlier test.
    SceneHelpTipHelper::ResetSingleton();
    // Builds the chef's child objects as one JSON list, with a comma before every entry but the
    // first. The names must match the "chef/…" paths in transTip below.
    std::string bubbles;
    for (const char* ch : {"饼", "酱", "肉", "鸡", "水"})
      bubbles += std::string(bubbles.empty() ? "" : ",") + R"({"name": ")" + ch + R"(", "position": [0, 3, 0]})";
    // The chef starts at x 0 and his last waypoint is at x 8, which are the two positions the
    // serving test checks. HeroJson returns a whole object, so substr(1) drops its opening brace
    // and lets the id and name be written in front of its fields.
    Load(R"({"objects": [
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},
      {"id": "tips", "name": "HelpTips", "components": [{"type": "SceneHelpTipHelper",
        "add_CustomTohelp": [{"ID": 111001}, {"ID": 111002}, {"ID": 111003}],
        "remove_CustomTohelp": [{"ID": 111001}, {"ID": 111002}, {"ID": 111003}]}]},
      {"id": "guest", "name": "Guest", "components": [{"type": "NPC_Guaicheng3_Keren"}]},
      {"id": "w0", "name": "W0", "position": [3, 0, 0]},
      {"id": "w1", "name": "W1", "position": [4, 0, 0]},
      {"id": "w2", "name": "W2", "position": [8, 0, 0]},
      {"id": "chef", "name": "Chef", "position": [0, 0, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/p.json"},
        {"type": "BoxCollider2D", "size": [1, 2], "isTrigger": true},
        {"type": "Interactable_DropObject"},
        {"type": "NPC_Guaicheng3_Dachu", "rolename": "Dachu", "inter_dropDachu": "chef", "npc_keren": "guest",
         "walkTrans": ["w0", "w1", "w2"], "transTip": ["chef/饼", "chef/酱", "chef/肉", "chef/鸡", "chef/水"]}],
       "children": [)" + bubbles + R"(]},
      {"id": "forge", "name": "Forge", "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["铁"]}]},
      {"id": "smith", "name": "Smith", "components": [{"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["铁"]}]},
      {"id": "iron", "name": "Iron", "position": [21, -1.7, 0], "components": [{"type": "SpriteRenderer"},
        {"type": "Interactable_Object", "charStr": "铁", "useRigidGravity": false, "MustOnGround": false},
        {"type": "AI_Guaicheng3_Fe", "inter_fe": "iron", "inter_dropLu": "forge", "inter_drop_tiejiang": "smith", "sr": "iron"}]},
      {"id": "hero", )" + HeroJson(-6, 0).substr(1) + R"(]})");
    guest = On<NPC_Guaicheng3_Keren>("Guest");
    chef = On<NPC_Guaicheng3_Dachu>("Chef");
    chefDrop = On<Interactable_DropObject>("Chef");
    fe = On<AI_Guaicheng3_Fe>("Iron");
    forge = On<Interactable_DropObject>("Forge");
    smith = On<Interactable_DropObject>("Smith");
    tips = On<SceneHelpTipHelper>("HelpTips");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use these pointers
    // without checking them.
    ASSERT_TRUE(guest && chef && chefDrop && fe && forge && smith && tips);
    Step(1);
  }
  // A path that finds nothing counts as hidden. The true passed to Find lets it reach inactive
  // objects as well.
  bool Shown(const std::string& ch) {
    yl::GameObject* go = yl::World::Get().Find("Chef/" + ch, true);
    return go && go->activeSelf();
  }
  // A missing bubble gives -1, which makes a scale comparison fail instead of dereferencing null.
  float BubbleScale(const std::string& ch) {
    yl::GameObject* go = yl::World::Get().Find("Chef/" + ch, true);
    return go ? go->transform()->localScale().x : -1;
  }
  // Runs until the guest's next demand; false when none comes within `limit` seconds.
  bool UntilDemand(float limit = 10.5f) {
    // The default limit is 10.5 * 60 = 630 frames, a little over the ten seconds a guest who is
    // not banging may wait. It returns on the very frame of the demand, so waits that follow it
    // are measured from there.
    int before = guest->Demands();
    for (int f = 0; f < int(limit * 60); ++f) {
      Step(1);
      if (guest->Demands() != before) return true;
    }
    return false;
  }
  NPC_Guaicheng3_Keren* guest = nullptr;
  NPC_Guaicheng3_Dachu* chef = nullptr;
  Interactable_DropObject *chefDrop = nullptr, *forge = nullptr, *smith = nullptr;
  AI_Guaicheng3_Fe* fe = nullptr;
  SceneHelpTipHelper* tips = nullptr;
};

TEST_F(Guaicheng3Test, TheGuestBangsTheTableEveryEightToTenSecondsWhileHeWaits) {
  // Holds the food named by each event, while the loop below times the demands through the guest's
  // own counter.
  std::vector<FoodType> heard;
  auto sub = guest->OnNeedFoodEvent.Listen([&](FoodType f) { heard.push_back(f); });
  // Gaps are counted in frames, 60 to the second, and the counter restarts on the frame a demand
  // is seen.
  std::vector<int> gaps;
  int last = 0, since = 0;
  for (int f = 0; f < 60 * 40; ++f) {
    Step(1);
    ++since;
    if (guest->Demands() != last) {
      gaps.push_back(since);
      since = 0;
      last = guest->Demands();
    }
  }
  // Forty seconds is enough even at the slowest pace: 10 + 11.533 + 11.533 is about 33 s for three
  // demands.
  ASSERT_GE(gaps.size(), 3u);
  // The two frames of slack cover rounding and the frame already run in SetUp, giving 478 to 602
  // frames for the first demand.
  EXPECT_GE(gaps[0], 8 * 60 - 2);
  EXPECT_LE(gaps[0], 10 * 60 + 2) << "the first demand";
  // Later ones follow the 1.533 s of banging.
  for (size_t i = 1; i < gaps.size(); ++i) {
    // With the banging added the range is 569 to 693 frames, since the casts cut 571.98 to 571 and
    // 691.98 to 691 before the slack is applied.
    EXPECT_GE(gaps[i], int((8 + 1.533f) * 60) - 2);
    EXPECT_LE(gaps[i], int((10 + 1.533f) * 60) + 2);
  }
  // Nobody has fed him yet, so each demand so far must repeat the first wish.
  for (FoodType f : heard) EXPECT_EQ(f, FoodType::Bing);

  // Fed, he eats: the pending demand is dropped and the next wish comes 8 to 10 s later, even
  // when the food arrives while he is still banging.
  ASSERT_TRUE(UntilDemand());
  // Lands 0.6 s into the 1.533 s of banging, so the food arrives in the middle of it.
  Seconds(0.6f);
  guest->GetFood(FoodType::Bing);
  // Read after the feeding, so any demand left over from before would show up as a change.
  int before = guest->Demands();
  // Stops just short of the 8 s minimum. The 2.3 s allowed next reach 10.2 s, just past the
  // maximum.
  Seconds(7.9f);
  EXPECT_EQ(guest->Demands(), before);
  ASSERT_TRUE(UntilDemand(2.3f));
  EXPECT_EQ(heard.back(), FoodType::Jiangrou);

  // He now wants Jiangrou, so the first two calls finish the chain and the third feeds him None.
  // The event may fire only once over all three.
  int all = 0;
  auto allSub = guest->OnGetAllFood.Listen([&] { ++all; });
  guest->GetFood(FoodType::Jiangrou);
  guest->GetFood(FoodType::Jitang);
  guest->GetFood(FoodType::None);
  EXPECT_EQ(all, 1);
  EXPECT_EQ(guest->needFoodType, FoodType::None);
  before = guest->Demands();
  // Longer than the 11.533 s that could separate two demands, so a demand still pending would be
  // caught.
  Seconds(12);
  EXPECT_EQ(guest->Demands(), before) << "satisfied, he asks no more";
}

TEST_F(Guaicheng3Test, TheChefTakesOnlyWhatTheGuestLastAskedForCooksServesAndComesBack) {
  EXPECT_FALSE(chefDrop->canBeDrop) << "closed until he has asked for help";
  // The talk message is empty here, so the line's id alone is enough to open the chef's drop zone.
  chef->OnEndItemTalk("", NPC_Guaicheng3_Dachu::kOpenLine);
  EXPECT_TRUE(chefDrop->canBeDrop);
  // Being open and wanting a glyph are separate conditions: the zone is open now, yet it answers
  // NotMine until a demand fills the order.
  EXPECT_EQ(chefDrop->Accepts("饼"), DropAnswer::NotMine) << "the guest has not asked yet";
  EXPECT_FALSE(Shown("饼"));

  ASSERT_TRUE(UntilDemand());
  // The wish has reached the chef by the frame on which UntilDemand returns, so no extra step is
  // needed before checking him.
  EXPECT_EQ(chef->kerenNeedFoodType, FoodType::Bing);
  EXPECT_EQ(chefDrop->Accepts("饼"), DropAnswer::Accept);
  EXPECT_EQ(chefDrop->Accepts("酱"), DropAnswer::NotMine);
  // Gives the bubble time to grow to its full scale before it is measured.
  Seconds(0.75f);
  EXPECT_TRUE(Shown("饼"));
  EXPECT_NEAR(BubbleScale("饼"), NPC_Guaicheng3_Dachu::kTipScale, 0.01f);
  EXPECT_FALSE(Shown("酱"));

  // Delivers the ingredient directly, without the hero having to carry it there.
  chefDrop->ForceSuccessDrop("饼");
  Seconds(0.6f);
  EXPECT_FALSE(Shown("饼"));
  EXPECT_EQ(chefDrop->Accepts("饼"), DropAnswer::NotMine) << "one flatbread is enough";
  // With the 0.6 s above this makes 3.1 s since the drop, just past the cooking time.
  Seconds(2.5f);
  EXPECT_FALSE(chef->isBack) << "cooked after 3 s, he sets off";
  Seconds(6.4f);
  EXPECT_EQ(chef->DishesServed(), 1);
  EXPECT_NEAR(chef->transform()->position().x, 8, 0.05f) << "beside the guest";
  // The wish moving on shows that the serving really fed the guest, beyond raising the chef's own
  // count.
  EXPECT_EQ(guest->needFoodType, FoodType::Jiangrou);
  // Brings the total to 16.7 s after the drop, by which time he has walked the 8 units back to his
  // starting place.
  Seconds(1 + 6.2f);
  EXPECT_TRUE(chef->isBack);
  EXPECT_NEAR(chef->transform()->position().x, 0, 0.05f) << "home again by the same way";

  // Braised meat: two bubbles, gone one by one; only the second starts the cooking.
  ASSERT_TRUE(UntilDemand());
  Seconds(0.75f);
  EXPECT_TRUE(Shown("酱") && Shown("肉"));
  chefDrop->ForceSuccessDrop("酱");
  Seconds(0.6f);
  EXPECT_FALSE(Shown("酱"));
  EXPECT_TRUE(Shown("肉"));
  EXPECT_TRUE(chef->isBack);
  // Now 3.6 s after the first ingredient, longer than the cooking takes. Had the sauce alone
  // started it, he would have left by now.
  Seconds(3);
  EXPECT_TRUE(chef->isBack) << "still waiting for the meat";
  chefDrop->ForceSuccessDrop("肉");
  // Cooking is timed from the second ingredient, so he leaves 3 s after this drop.
  Seconds(3.1f);
  EXPECT_FALSE(chef->isBack);
}

TEST_F(Guaicheng3Test, TheIronGlowsForEightSecondsAndOnlyThenTheBlacksmithTakesIt) {
  // Samples 0.1 s on either side of both changes: the glow starts 3 s after the iron goes in and
  // ends at 11 s. The forge and the blacksmith are never open together, so the iron has one place
  // to go at a time.
  struct Moment {
    float at;
    bool red;
    DropAnswer stove, smith;
  } moments[] = {
      {0, false, DropAnswer::Accept, DropAnswer::Closed},
      {2.9f, false, DropAnswer::Accept, DropAnswer::Closed},
      {3.1f, true, DropAnswer::Closed, DropAnswer::Accept},
      {10.9f, true, DropAnswer::Closed, DropAnswer::Accept},
      {11.1f, false, DropAnswer::Accept, DropAnswer::Closed},
  };
  fe->SetFeToFire();
  float now = 0;
  for (const auto& m : moments) {
    // Seconds advances by an amount, not to a moment, so the times become steps of 0, 2.9, 0.2,
    // 7.8 and 0.2.
    Seconds(m.at - now);
    now = m.at;
    EXPECT_EQ(fe->IsFireToRed(), m.red) << m.at << " s";
    EXPECT_EQ(forge->Accepts("铁"), m.stove) << m.at << " s";
    EXPECT_EQ(smith->Accepts("铁"), m.smith) << m.at << " s";
  }
  // The scene placed the iron at x 21, y -1.7, and it stays where it popped out even after it has
  // cooled.
  EXPECT_NEAR(fe->transform()->position().x, AI_Guaicheng3_Fe::kPopTo.x, 0.01f) << "out of the forge while it glowed";
  EXPECT_NEAR(fe->transform()->position().y, AI_Guaicheng3_Fe::kPopTo.y, 0.01f);
}

// The street's own reactions over stand-ins: the meat's flies, the vat, the forge, the well and
// the thirsty dog.
class Guaicheng3StreetTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The animations are empty because the tests only compare the name being played. The smith and
    // the dog share this one skeleton.
    Write("data/puppets/beast.json", R"({"name": "beast", "bones": [{"name": "root"}], "animations": {
      "sleep": {}, "idle": {}, "drink": {}, "datie": {}}})");
    // Uses one word as both id and name, so the manager's references and the tests' lookups agree.
    // The text ends in a comma, so calls can be chained but must be followed by another object.
    auto inter = [](const char* id, const char* ch, bool active) {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
             R"(, "components": [{"type": "SpriteRenderer"}, {"type": "Rigidbody2D", "gravityScale": 0},
             {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
             {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false}]},)";
    };
    auto drop = [](const char* id, const char* ch) {
      return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "components": [
             {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
             {"type": "Interactable_DropObject", "dropStrs": [")" + ch + R"("]}]},)";
    };
    // Sauce, flatbread and water start inactive because the street has to bring them out. The
    // sparks start with zero alpha and the winch with its Animator disabled, so any later change
    // comes from the manager. The winch clip lowers the bucket from 0 to -2 over 3 s.
    Load(R"({"objects": [
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "playerCtrl": "hero"}]},)" +
         inter("meat", "肉", true) + inter("jiang", "酱", false) + inter("cha", "饼", false) + inter("water", "水", false) +
         inter("ladle", "勺", true) + drop("vat", "勺") + drop("well", "桶") + drop("smithDrop", "铁") + R"(
      {"id": "flies", "name": "flies", "components": [{"type": "SpriteRenderer"}]},
      {"id": "sparks", "name": "sparks", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]},
      {"id": "smith", "name": "smith", "components": [{"type": "SkeletonAnimation", "skeletonData": "puppets/beast.json", "animation": "idle"}]},
      {"id": "dog", "name": "dog", "position": [5, -1, 0], "components": [
        {"type": "SkeletonAnimation", "skeletonData": "puppets/beast.json", "animation": "sleep"},
        {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["水"]}]},
      {"id": "winch", "name": "winch", "components": [{"type": "Animator", "enabled": false, "states": {"shuijing": {
        "duration": 3, "tracks": [{"path": "Bucket", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
        {"time": 3, "value": [0, -2, 0]}]}]}}}], "children": [{"name": "Bucket"}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Guaicheng3", "stageIndex": 11,
        "openFadeDuartion": 0.1, "inter_furou": "meat", "inter_jiang": "jiang", "inter_cha": "cha", "inter_water": "water",
        "inter_ying": "ladle", "inter_Drop_jianggang": "vat", "inter_Drop_tiejiang": "smithDrop", "inter_Drop_Shuijing": "well",
        "inter_Drop_ying": "dog", "cangyingSR": "flies", "skel_Tiejiang": "smith", "tiejiangSR": "sparks",
        "animator_Shuijing": "winch", "skelDog": "dog"}]},
      {"id": "hero", )" + HeroJson(-6, 0).substr(1) + R"(]})");
    mgr = On<SceneManager_Guaicheng3>("Chapter");
    ASSERT_NE(mgr, nullptr);
    // Runs well past the 0.1 s opening fade before any test begins.
    Seconds(0.5f);
  }
  bool Active(const std::string& path) {
    yl::GameObject* go = yl::World::Get().Find(path, true);
    return go && go->activeSelf();
  }
  // The object must exist and carry a SkeletonAnimation, as the result of the lookup is used
  // unchecked.
  std::string Playing(const std::string& path) { return On<yl::SkeletonAnimation>(path)->AnimationName(); }
  // Values come back as text, so flags are compared with "true" and "false".
  std::string Field(const std::string& n) {
    std::string out;
    yl::QueryDeclaredField(*mgr, n, out);
    return out;
  }
  SceneManager_Guaicheng3* mgr = nullptr;
};

TEST_F(Guaicheng3StreetTest, EachDropOrTakeOnTheStreetPlaysOutInItsOwnTime) {
  // The meat taken: its flies fade away.
  auto* meat = On<Interactable_Object>("meat");
  // Raises the pick-up event by hand, passing the object itself as the one taken.
  meat->OnSuccessGetEvent.Invoke(meat);
  Seconds(0.6f);
  EXPECT_FALSE(Active("flies"));

  // The vat: sauce pops out 0.3 s later and grows to a third over a second.
  On<Interactable_DropObject>("vat")->ForceSuccessDrop("勺");
  // No frame runs between the drop and this check, so the collider must go off within the drop
  // itself.
  EXPECT_FALSE(On<Interactable_DropObject>("vat")->Collider2d()->enabled());
  // The two waits of 0.2 s fall on either side of the 0.3 s delay.
  Seconds(0.2f);
  EXPECT_FALSE(Active("jiang"));
  Seconds(0.2f);
  EXPECT_TRUE(Active("jiang"));
  // Reaches 1.5 s after the drop, past the 1.3 s at which the growing ends.
  Seconds(1.1f);
  EXPECT_NEAR(yl::World::Get().Find("jiang", true)->transform()->localScale().x, SceneManager_Guaicheng3::kSauceScale, 1e-3f);

  // The blacksmith forges for 7 s, sparks flying, then lays out the flatbread.
  On<Interactable_DropObject>("smithDrop")->ForceSuccessDrop("铁");
  Seconds(0.4f);
  EXPECT_EQ(Playing("smith"), "datie");
  EXPECT_NEAR(On<yl::SpriteRenderer>("sparks")->color.a, 1, 1e-3f);
  // Stands at 6.8 s, just before the work ends; the next wait moves to 7.2 s, just after it.
  Seconds(6.4f);
  EXPECT_EQ(Field("forging"), "true");
  EXPECT_FALSE(Active("cha"));
  Seconds(0.4f);
  EXPECT_EQ(Field("forged"), "true");
  EXPECT_TRUE(Active("cha"));
  EXPECT_EQ(Playing("smith"), "idle");
  // The sparks need a moment to fade once the forging is over, so their alpha is read later than
  // the flags.
  Seconds(0.4f);
  EXPECT_NEAR(On<yl::SpriteRenderer>("sparks")->color.a, 0, 1e-3f);

  // The well: the bucket goes down for 3 s, comes up with the water, and the winch stops at 4.6 s.
  On<Interactable_DropObject>("well")->ForceSuccessDrop("桶");
  auto* winch = On<yl::Animator>("winch");
  Step(1);
  EXPECT_TRUE(winch->enabled());
  // Just under 3 s since the drop, so the water must not be out yet; 0.4 s later it must be.
  Seconds(2.8f);
  EXPECT_FALSE(Active("water"));
  Seconds(0.4f);
  EXPECT_TRUE(Active("water"));
  // Taken about 3.2 s in, near the bottom of the bucket's travel, as the mark the rising bucket is
  // measured against.
  float deep = yl::World::Get().Find("winch/Bucket", true)->transform()->localPosition().y;
  Seconds(1.2f);
  EXPECT_GT(yl::World::Get().Find("winch/Bucket", true)->transform()->localPosition().y, deep + 0.5f) << "on its way up";
  // Now about 4.8 s since the drop, past the 4.6 s stop.
  Seconds(0.4f);
  EXPECT_FALSE(winch->enabled());

  // The ladle taken wakes the dog; given water, it drinks beside the ladle, and the water is not
  // lost: it lies in the world again.
  auto* ladle = On<Interactable_Object>("ladle");
  ladle->OnSuccessGetEvent.Invoke(ladle);
  Step(1);
  EXPECT_EQ(Playing("dog"), "idle");
  auto* water = On<Interactable_Object>("water");
  // Hides the water the well brought out, so finding it active at the end proves that the dog's
  // drink put it back.
  water->Hide(0);
  Seconds(0.1f);
  ASSERT_FALSE(Active("water"));
  On<Interactable_DropObject>("dog")->ForceSuccessDrop("水");
  Step(1);
  EXPECT_EQ(Playing("dog"), "drink");
  // The dog was placed at x 5, so the ladle must have been moved to it.
  EXPECT_NEAR(ladle->transform()->position().x, 5, 1e-3f) << "the ladle lies by the dog";
  EXPECT_TRUE(Active("water"));
}

}  // namespace
