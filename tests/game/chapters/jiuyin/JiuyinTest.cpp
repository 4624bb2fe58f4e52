/*
 * Plays the zither chapter in a scene built from JSON text and checks its rules: the order of the
 * notes, the gate, the pool that fills again, the score panel, the pouring bucket and the growing
 * tree. Build writes the slot template, boots a saved record, loads the scene and keeps pointers
 * to the chapter manager, the zither and the character panel. The tests then force drops or clone
 * glyphs, let time pass and read the state back. Tests that loop over cases tear the fixture down
 * and set it up again before each Build, so no case inherits notes, glyphs or timers from the one
 * before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/chapters/jiuyin/JiuyinActors.h"
#include "game/chapters/jiuyin/SceneManager_Jiuyin.h"
#include "game/chapters/kit/HeldGlyphs.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/CharsManager_Center.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/fx/EffectObjects.h"
#include "game/fx/SpriteAnimation.h"
#include "game/world/Interactable_Object.h"
#include "tests/game/chapters/ChapterFixture.h"

namespace {

// The id doubles as the name, so the scene's references and the tests' lookups use the same word.
// The extra text goes in front of the first component and must therefore end with a comma, as the
// water's SpriteAnimation does. The gravity scale is 0, which is why the falling water is judged
// by its simulated flag and not by a changed position.
std::string Item(const char* id, const char* ch, float x, bool active = true, const char* extra = "") {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "tag": "InterableObj", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [)" + extra + R"({"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "size": [1, 1]},
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "SpriteRendererGroup"}, {"type": "ColliderGroup"},
          {"type": "Interactable_Object", "charStr": ")" + ch + R"(", "useRigidGravity": false, "MustOnGround": false}]})";
}

// The pavilion without art: the zither with its four marks (角 徵 羽 徵), the gate, the pool, the
// bucket and its rack with the water, the apricot tree with two apricots and its bubble, the score
// panel with its four pages, and the character panel with a strip and a centre.
class JiuyinTest : public ChapterTest {
 protected:
  // The score progress is a number whose four decimal digits each stand for one page of the score,
  // so 101 means two pages found and 1111 all four.
  void Build(int scoreProgress) {
    Write("data/templates/chars/CharSlot.json", R"({"object": {"id": "slot", "name": "CharSlot", "components": [
        {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "CanvasGroup", "alpha": 0},
        {"type": "Button", "targetGraphic": "slot"}, {"type": "CharContainer", "cgPlane": "slot", "btn": "slot", "singleCharCtrl": "glyph"}],
      "children": [{"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform", "sizeDelta": [124, 124]},
        {"type": "Image"}, {"type": "SingleCharController", "charContainer": "slot", "img": "glyph", "selfRectTrans": "glyph"}]}]}})");
    // The progress has to be in the record before Boot takes it. Only an entry that is already
    // there with ID 109 is changed; the loop adds none.
    GameData record = ChapterRecord(16, 20);
    for (auto& a : record.list_achievements)
      if (a.ID == 109) a.progress = scoreProgress;
    Boot(record);
    std::string marks;
    const char* notes[] = {"角", "徵", "羽", "徵"};
    // The marks start at scale 0, which is unlit. Two of them share the name 徵, so the manager's
    // qinItems point to the ids mark0 to mark3, which are unique and in the order of the melody.
    // Each mark ends with a comma because the text is pasted between two other objects.
    for (int i = 0; i < 4; ++i)
      marks += std::string(R"({"id": "mark)") + std::to_string(i) + R"(", "name": ")" + notes[i] + R"(", "scale": 0},)";
    // Objects refer to each other by id. The tree names itself as its own drop target and sprite,
    // and its bubble is a child. The score panel starts inactive with alpha 0, and the water
    // starts inactive with its animation disabled, so the tests can tell when each of them is
    // brought in.
    std::string objs = R"(
      {"id": "lib", "name": "WordLibraryManager", "components": [{"type": "WordLibraryManager"}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr", "charManager": "chars"}]},
      {"name": "UI Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": "chars", "name": "chars", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
          {"type": "CharsManager", "charsMgr_Bottom": "bottom", "charsMgr_Center": "centre"}],
         "children": [
          {"id": "centre", "name": "centre", "components": [{"type": "RectTransform"}, {"type": "CharsManager_Center"}]},
          {"id": "bottom", "name": "bottom", "components": [{"type": "RectTransform", "sizeDelta": [0, 200]},
           {"type": "CharsManager_Bottom", "scrollRect": "scroll"}],
          "children": [{"id": "scroll", "name": "Scroll", "components": [{"type": "RectTransform"},
            {"type": "ScrollRect", "content": "content", "vertical": false, "horizontal": false}],
           "children": [{"id": "content", "name": "Content", "components": [{"type": "RectTransform"},
             {"type": "HorizontalLayoutGroup", "spacing": 16}]}]}]}]},
        {"id": "panel", "name": "panel", "active": false, "components": [{"type": "RectTransform"},
          {"type": "CanvasGroup", "alpha": 0},
          {"type": "AI_JIuyin_Qingpu", "canvasGroup": "panel", "imgs": ["p1000", "p100", "p10", "p1"], "otherTrans": "body",
           "btnClose": "close"}],
         "children": [{"id": "body", "name": "body", "components": [{"type": "RectTransform"}], "children": [
           {"id": "p1000", "name": "p1000", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
           {"id": "p100", "name": "p100", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
           {"id": "p10", "name": "p10", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
           {"id": "p1", "name": "p1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
           {"id": "close", "name": "close", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]}]},
      {"id": "zither", "name": "zither", "components": [{"type": "BoxCollider2D", "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["宫", "商", "角", "徵", "羽"], "isDropEndHideGo": false}]},
      )" + marks + R"(
      {"id": "hinge", "name": "hinge"},
      {"id": "block", "name": "block", "components": [{"type": "BoxCollider2D"}]},
      {"id": "stand", "name": "stand", "components": [{"type": "BoxCollider2D"}]},
      {"id": "rack", "name": "rack", "components": [{"type": "BoxCollider2D", "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["桶"], "isDropEndHideGo": false}]},
      )" + Item("pool", "瀓", 0) + "," + Item("bucket", "桶", 3) + "," +
        Item("water", "水", 4, false, R"({"type": "SpriteAnimation", "autoPlay": false, "isLoop": true, "enabled": false}, )") +
        "," + Item("apricot1", "杏", 6) + "," + Item("apricot2", "杏", 7) + R"(,
      {"id": "tree", "name": "tree", "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "isTrigger": true},
        {"type": "Interactable_DropObject", "dropStrs": ["水"], "isDropEndHideGo": false},
        {"type": "MiscTip", "tipSR": "bubble", "IsShow": true},
        {"type": "AI_JIuyin_xingshu", "inter_dropWater": "tree", "xings": ["apricot1", "apricot2"],
         "spritesTree": ["textures/t1.png", "textures/t2.png", "textures/t3.png"], "spriteRenderer": "tree"}],
       "children": [{"id": "bubble", "name": "bubble", "components": [{"type": "SpriteRenderer"}, {"type": "SpriteRendererGroup"}]}]},
      {"id": "mgr", "name": "Chapter", "components": [{"type": "SceneManager_Jiuyin", "stageIndex": 17, "openFadeDuartion": 0.1,
        "inter_tong": "bucket", "inter_water": "water", "inter_Cheng": "pool", "inter_dropTong": "rack", "inter_dropqin": "zither",
        "obstacleDoor": "block", "door": "hinge", "uiQingpu": "panel", "qinpu": "stand",
        "qinItems": ["mark0", "mark1", "mark2", "mark3"]}]})";
    ASSERT_TRUE(LoadScene("jiuyin", R"({"objects": [)" + objs + "]}"));
    auto* lib = yl::FindObjectOfType<WordLibraryManager>(true);
    ASSERT_TRUE(lib);
    WordList words;
    // The list holds the characters that the tests clone into the panel, 瀓, 杏 and 水, together with
    // 氵 and 徵, the two halves of 瀓. 桶, 角 and 羽 are not needed here because they are only dropped
    // by name, without a glyph.
    for (const char* w : {"瀓", "氵", "徵", "杏", "水"}) words.listWordInfos.push_back(WordInfo{w});
    lib->SetWordInfos(words);
    mgr = On<SceneManager_Jiuyin>("Chapter");
    zither = On<Interactable_DropObject>("zither");
    panel = yl::FindObjectOfType<CharsManager>(true);
    ASSERT_TRUE(mgr && zither && panel);
    Step(20);
  }
  // A forced drop needs no dragged glyph, but it still raises nothing for a character outside the
  // target's dropStrs. Each note must therefore be one of the zither's five, and a wrong note in
  // these tests is one that the zither takes but the melody does not want next.
  void Play(const std::vector<std::string>& notes) {
    for (auto& n : notes) {
      zither->ForceSuccessDrop(n);
      Step(2);
    }
  }
  float MarkScale(int i) { return mgr->qinItems[i]->localScale().x; }
  // The limit of 0.2 lies between an unlit mark at 0 and a lit one at 0.3. A mark that is still
  // growing or shrinking can fall on either side, so let the tweens end before calling this.
  std::string Lit() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += MarkScale(i) > 0.2f ? '1' : '0';
    return s;
  }
  // Joins the notes still to play in their order: after 角 and 徵 have been played it gives 羽徵.
  std::string Left() {
    std::string s;
    for (auto& n : mgr->listPu) s += n;
    return s;
  }
  // A long press on the pool: its glyph goes into the strip and the pool hides.
  void TakePool() {
    auto* pool = On<Interactable_Object>("pool");
    // The clone is given the pool as its source and is made first, so the new glyph is already in
    // the strip when the event goes out. The event is raised by hand because no real press takes
    // place.
    panel->CloneNewChar("瀓", pool);
    pool->Hide(0.1f);
    pool->OnSuccessGetEvent.Invoke(pool);
    Step(2);
  }
  yl::GameObject* Go(const std::string& name) {
    // The second argument lets the search find inactive objects too. The gate's block and the
    // pages not yet found are switched off, and the tests still have to ask about them.
    yl::GameObject* go = yl::World::Get().Find(name, true);
    EXPECT_NE(go, nullptr) << name;
    return go;
  }
  bool PoolBack() { return On<Interactable_Object>("pool")->IsActive; }
  // These are filled by Build and belong to the scene it loaded. After a TearDown and SetUp they
  // mean nothing until Build has run again.
  SceneManager_Jiuyin* mgr = nullptr;
  Interactable_DropObject* zither = nullptr;
  CharsManager* panel = nullptr;
};

// A wrong note puts the whole melody back and is itself used up by the mistake. After 角, 徵 and 羽,
// a wrong 角 leaves all four notes to play, although 角 is also the note that begins the melody.
TEST_F(JiuyinTest, TheMelodyIsPlayedNoteByNoteAndAWrongNoteStartsItOver) {
  struct Case {
    const char* name;
    std::vector<std::string> notes;
    std::string lit, left;  // marks lit once the tweens are over; notes still to play
    int discords;
    bool done;
  };
  // In the fourth case 角 is right, 羽 is wrong and restores the list, and then 角, 徵 and 羽 leave
  // only the last 徵, with one discord counted. In the last case the second 徵 is in the melody but
  // 羽 is due, so it counts as wrong: a note is compared with the next one only.
  const std::vector<Case> cases = {
      {"two right notes", {"角", "徵"}, "1100", "羽徵", 0, false},
      {"a wrong note after three right ones", {"角", "徵", "羽", "角"}, "0000", "角徵羽徵", 1, false},
      {"the wrong note first", {"羽"}, "0000", "角徵羽徵", 1, false},
      {"again from the start after a mistake", {"角", "羽", "角", "徵", "羽"}, "1110", "徵", 1, false},
      {"the repeated note where only the next one fits", {"角", "徵", "徵"}, "0000", "角徵羽徵", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp once before the body and will call TearDown once
    // after it. Tearing down first and setting up second keeps the calls in pairs through every
    // round.
    TearDown();
    SetUp();
    Build(101);
    EXPECT_EQ(Left(), "角徵羽徵");
    Play(c.notes);
    // Long enough for the marks to finish growing or shrinking, so their scales can be compared to
    // within a thousandth.
    Seconds(0.4f);
    EXPECT_EQ(Lit(), c.lit);
    EXPECT_EQ(Left(), c.left);
    EXPECT_EQ(mgr->Discords(), c.discords);
    EXPECT_EQ(mgr->MelodyDone(), c.done);
    EXPECT_TRUE(zither->canBeDrop);
    EXPECT_TRUE(Go("block")->activeSelf()) << "the gate stays shut";
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(MarkScale(i), c.lit[i] == '1' ? 0.3f : 0.f, 1e-3f) << "a lit mark stands at 0.3 of its size";
  }
}

// The gate opens when the last note is right: the whole score plays only when all four pages were
// found, and the marks go out with the tune.
TEST_F(JiuyinTest, TheCompletedMelodyOpensTheGateWithTheHalfOrTheFullTune) {
  struct Case {
    int progress;
    std::string tune;
  };
  // The tune depends on all four digits: 1110 has three pages and still gives the half tune, the
  // same as 0 does.
  for (const Case& c : std::vector<Case>{{101, "half"}, {0, "half"}, {1110, "half"}, {1111, "full"}}) {
    SCOPED_TRACE(c.progress);
    TearDown();
    SetUp();
    Build(c.progress);
    Play({"角", "徵", "羽", "徵"});
    EXPECT_TRUE(mgr->MelodyDone());
    // The block is off as soon as the last note is right, while the door on the hinge still has to
    // turn.
    EXPECT_FALSE(Go("block")->activeSelf());
    EXPECT_FALSE(zither->canBeDrop) << "the zither is closed";
    EXPECT_EQ(mgr->MelodyPlayed(), "") << "the tune waits 0.8 s";
    // The waits add up from the last note: 0.9 s is just past the pause of 0.8 s, 2.1 s finds the
    // door turned and the marks out but no talk yet, and 3.2 s is just past the start of the talk.
    Seconds(0.9f);
    EXPECT_EQ(mgr->MelodyPlayed(), c.tune);
    Seconds(1.2f);
    EXPECT_NEAR(On<yl::Transform>("hinge")->localEulerAngles().y, -90, 0.5f);
    EXPECT_EQ(Lit(), "0000");
    EXPECT_EQ(mgr->DialoguesStarted(), 0);
    Seconds(1.1f);
    EXPECT_EQ(mgr->DialoguesStarted(), 1) << "the talk comes 3 s after the last note";
  }
}

// The talk 3 s after the melody must not start once the player is on the way out, whichever way.
TEST_F(JiuyinTest, LeavingWithinThreeSecondsOfTheMelodyDropsTheTalk) {
  enum Way { Back, Quit, Next, Restart };
  struct Case {
    const char* name;
    Way way;
  };
  for (const Case& c : std::vector<Case>{{"back button", Back}, {"quit", Quit}, {"finish", Next}, {"restart", Restart}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Build(101);
    Seconds(2.5f);  // the opening is over
    Play({"角", "徵", "羽", "徵"});
    // One second after the last note the talk is booked but not begun. The check below makes sure
    // there is something to drop before the player leaves.
    Seconds(1);
    ASSERT_TRUE(mgr->DialoguePending());
    switch (c.way) {
      // The back button is reached through the UI's event, while the other three ways call the
      // manager directly.
      case Back: ui->OnBackClickEvent.Invoke(); break;
      case Quit: mgr->QuitCurrentScene(); break;
      case Next: mgr->LoadNextScene(); break;
      case Restart: mgr->RestartCurrentScene(); break;
    }
    // The talk must be dropped in the leaving call itself, since no frame has passed yet.
    EXPECT_FALSE(mgr->DialoguePending());
    // With the second already waited this makes 3.5 s after the melody, past the moment when the
    // talk would have come.
    Seconds(2.5f);
    // Leaving can remove or replace the manager, so it is looked up again and the old pointer is
    // not used. If one is found, for example after a restart, it must not have started a talk
    // either.
    if (auto* m = yl::FindObjectOfType<SceneManager_Jiuyin>(true)) EXPECT_EQ(m->DialoguesStarted(), 0);
  }
}

// The pool fills again while fewer than seven "瀓" are held: glyphs that exist, however many times
// one of them was opened in the centre and closed again.
TEST_F(JiuyinTest, ThePoolRegrowsUntilSevenOfItsGlyphsAreHeld) {
  Build(101);
  for (int i = 0; i < 5; ++i) panel->CloneNewChar("瀓");
  // Opening a glyph in the centre takes its slot; closing the centre clones it back.
  auto* bottom = panel->charsMgr_Bottom.Get();
  auto* centre = panel->charsMgr_Center.Get();
  // The centre is handed a pointer to this word. Being static, the word outlives the test body, so
  // the pointer stays good whatever the centre does with it afterwards.
  static const WordInfo cheng{"瀓"};
  // Each round takes one glyph out of the strip and puts one back: four in the strip and one open
  // make five, and after closing there are five in the strip. A counter that only went up with
  // each clone would stand at eight after three rounds, and the pool would stop filling too early.
  for (int round = 0; round < 3; ++round) {
    bottom->RemoveToChatsList(bottom->GetCharInList("瀓"));
    centre->SetCurrentWord(&cheng);
    // The flag is static and shared by the whole program, so each round has to set it back to
    // false.
    CharsManager_Center::IsShow = true;
    Step(2);
    EXPECT_EQ(HeldGlyphCount(panel, "瀓"), 5) << "the open one still counts";
    CharsManager_Center::IsShow = false;
    panel->CloneNewChar("瀓");
    Step(2);
  }
  EXPECT_EQ(mgr->CountCheng(), 5);
  TakePool();  // the sixth
  Seconds(0.6f);
  EXPECT_TRUE(PoolBack()) << "six held: it fills again";
  TakePool();  // the seventh
  Seconds(0.6f);
  EXPECT_FALSE(PoolBack()) << "seven held: it stays empty";
  EXPECT_EQ(mgr->chengCount, 7);
  // Only the take that left six held brought the pool back; the one that reached seven did not.
  EXPECT_EQ(mgr->Regrowths(), 1);
}

// The count follows the glyphs that are held, not the takes from the pool. The test also checks
// which characters may turn back into world objects: 水 may, 瀓 and 杏 may not.
TEST_F(JiuyinTest, GlyphsFromTheChapterPanelCountWhereverTheyCameFrom) {
  Build(101);
  // Six made by fusion or given back by the panel; none of them from the pool.
  for (int i = 0; i < 6; ++i) panel->CloneNewChar("瀓");
  EXPECT_EQ(mgr->chengCount, 6);
  SingleCharController* g = panel->CloneNewChar("瀓");
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->CanTransInterObj()) << "瀓 never turns back into the pool";
  EXPECT_FALSE(panel->CloneNewChar("杏")->CanTransInterObj());
  EXPECT_TRUE(panel->CloneNewChar("水")->CanTransInterObj());
  // One used up (split): six held, so the pool fills again after the next take.
  auto* bottom = panel->charsMgr_Bottom.Get();
  // Seven are held at this point, as the 杏 and 水 just cloned do not count. Removing two leaves
  // five, and the take below brings the number to six, which is still under seven.
  bottom->RemoveToChatsList(bottom->GetCharInList("瀓"));
  bottom->RemoveToChatsList(bottom->GetCharInList("瀓"));
  Step(2);
  TakePool();
  Seconds(0.6f);
  EXPECT_TRUE(PoolBack());
}

TEST_F(JiuyinTest, TheScorePanelShowsThePagesFoundFromTheFourDigits) {
  struct Case {
    int progress;
    std::string pages;  // images in order, thousands first
  };
  const std::vector<Case> cases = {{0, "0000"}, {1, "0001"}, {101, "0101"}, {1010, "1010"}, {1111, "1111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    // PagesShown works from the number alone, so every case can be checked here without building a
    // scene. For 101 it gives 0101: the thousands page is missing, the hundreds page found, the
    // tens page missing and the units page found.
    auto shown = AI_JIuyin_Qingpu::PagesShown(c.progress);
    std::string s;
    for (bool b : shown) s += b ? '1' : '0';
    EXPECT_EQ(s, c.pages);
  }
  // The real panel is tried with one partial score, 101, and with the full one, 1111, which is the
  // only value here for which isBoolFull must be true.
  for (const Case& c : {cases[2], cases[4]}) {
    SCOPED_TRACE(c.progress);
    TearDown();
    SetUp();
    Build(c.progress);
    auto* q = On<AI_JIuyin_Qingpu>("panel");
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->gameObject()->activeSelf());
    q->Show();
    // This catches the opening while the body is still growing; 0.2 s later it must be at full
    // size and fully opaque.
    Seconds(0.15f);
    auto* body = On<yl::Transform>("body");
    EXPECT_GT(body->localScale().x, 0.4f);
    EXPECT_LT(body->localScale().x, 1.f);
    Seconds(0.2f);
    EXPECT_TRUE(q->gameObject()->activeSelf());
    EXPECT_NEAR(q->canvasGroup->alpha, 1, 1e-3f);
    EXPECT_NEAR(body->localScale().x, 1, 1e-3f);
    std::string s;
    for (const char* id : {"p1000", "p100", "p10", "p1"}) s += Go(id)->activeSelf() ? '1' : '0';
    EXPECT_EQ(s, c.pages);
    EXPECT_EQ(q->isBoolFull(), c.progress == 1111);
    On<yl::Button>("close")->onClick.Invoke();
    // The panel has to fade out first and then be switched off, so both the alpha and the active
    // flag are read after the wait.
    Seconds(0.4f);
    EXPECT_FALSE(q->gameObject()->activeSelf()) << "the close button hides it";
    EXPECT_NEAR(q->canvasGroup->alpha, 0, 1e-3f);
  }
}

TEST_F(JiuyinTest, TheBucketPoursAndTheWaterFallsWhenThePouringEnds) {
  Build(101);
  auto* water = On<Interactable_Object>("water");
  On<Interactable_DropObject>("rack")->ForceSuccessDrop("桶");
  Seconds(0.2f);
  EXPECT_FALSE(water->gameObject()->activeSelf());
  Seconds(0.2f);
  ASSERT_TRUE(water->gameObject()->activeSelf()) << "shown 0.3 s after the drop";
  auto* anim = water->GetComponent<SpriteAnimation>();
  EXPECT_TRUE(anim->enabled());
  EXPECT_FALSE(water->Rigidbody2d->simulated()) << "it hangs while it pours";
  Seconds(1.5f);
  EXPECT_FALSE(water->Rigidbody2d->simulated());
  Seconds(0.7f);
  EXPECT_TRUE(water->Rigidbody2d->simulated()) << "2.15 s later it falls";
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(On<Interactable_Object>("bucket")->IsActive);
}

TEST_F(JiuyinTest, WateringGrowsTheTreeStageByStageThenTheApricotsAppear) {
  Build(101);
  auto* tree = On<AI_JIuyin_xingshu>("tree");
  auto* sr = On<yl::SpriteRenderer>("tree");
  auto* a1 = On<Interactable_Object>("apricot1");
  // The scene text leaves both apricots active, so it is the tree that hides them when it starts.
  EXPECT_FALSE(a1->IsActive) << "hidden at the start";
  On<Interactable_DropObject>("tree")->ForceSuccessDrop("水");
  // One watering runs through all the stages by itself. The checks find stage 1 at once, stage 2
  // after about 1.1 s, stage 3 after about 2.1 s and the fruit after about 3.3 s.
  Step(3);
  EXPECT_EQ(tree->Stage(), 1);
  EXPECT_LT(sr->color.a, 0.5f) << "each picture comes in faint";
  Seconds(0.6f);
  EXPECT_GT(sr->color.a, 0.5f);
  Seconds(0.5f);
  EXPECT_EQ(tree->Stage(), 2);
  Seconds(1);
  EXPECT_EQ(tree->Stage(), 3);
  EXPECT_FALSE(tree->Fruited());
  Seconds(1.2f);
  EXPECT_TRUE(tree->Fruited());
  EXPECT_NEAR(sr->color.a, 1, 1e-3f);
  EXPECT_TRUE(a1->IsActive && On<Interactable_Object>("apricot2")->IsActive);
  EXPECT_EQ(tree->GetComponent<MiscTip>(), nullptr) << "the bubble is gone for good";
  EXPECT_FALSE(On<Interactable_DropObject>("tree")->canBeDrop) << "it takes no more water";
  // The forced drop is tried on the closed target on purpose: the stage must stay at 3, the last
  // of the three pictures.
  On<Interactable_DropObject>("tree")->ForceSuccessDrop("水");
  Step(3);
  EXPECT_EQ(tree->Stage(), 3) << "a second watering grows nothing more";
}

}  // namespace
