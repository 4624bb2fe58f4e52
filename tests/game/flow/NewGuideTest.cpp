// The tutorial's sequence on its own: a scene with the character panel and stand-ins for the
// world objects, driven by raising the events each step awaits.
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/chars/CharContainer.h"
#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/CharsManager_Center.h"
#include "game/chars/SingleCharController.h"
#include "game/chars/WordLibraryManager.h"
#include "game/flow/NewGuide_MessageBox.h"
#include "game/flow/SceneManager_NewGuide.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/chapters/ChapterFixture.h"

namespace {

// The animation states the hand can be in. Build registers each with an empty definition, which is
// enough for the tests because they compare only the current state's name. A new state played by
// the tutorial has to be added here.
const char* kHandStates[] = {"null", "tip_桌", "tip_sun", "tip_zhan", "tip_clicksun", "tip_cut", "tip_clickzhan",
                             "tip_clickmao", "tip_dragbi", "tip_tap", "tip_dragtoliaomu", "tip_walk"};

// Build fills the pointers that the other helpers use, so it comes first in each test. A test may
// build again; the pointers then refer to the objects of the newly loaded scene.
class NewGuideTest : public ChapterTest {
 protected:
  // The tutorial skips itself once kNewPlayer is stored. A store in the test's own directory,
  // emptied first, makes each test begin as a new player.
  void SetUp() override {
    ChapterTest::SetUp();
    yl::Prefs::Open((dir / "save").string());
    yl::Prefs::DeleteAll();
  }
  // Clears the store before the base class takes down what it set up.
  void TearDown() override {
    yl::Prefs::DeleteAll();
    ChapterTest::TearDown();
  }

  // The platform is configured before the scene loads, since the tutorial's wording and its
  // walking hint depend on it.
  void Build(const std::string& platform = "desktop") {
    yl::EngineOptions o = yl::Engine::Get().Options();
    o.platform = platform;
    yl::Engine::Get().Configure(o);
    Write("data/templates/chars/CharSlot.json", R"({"object": {"id": "slot", "name": "CharSlot", "components": [
        {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "CanvasGroup", "alpha": 0},
        {"type": "Button", "targetGraphic": "slot"}, {"type": "CharContainer", "cgPlane": "slot", "btn": "slot", "singleCharCtrl": "glyph"}],
      "children": [{"id": "glyph", "name": "Glyph", "components": [{"type": "RectTransform", "sizeDelta": [124, 124]},
        {"type": "Image"}, {"type": "SingleCharController", "charContainer": "slot", "img": "glyph", "selfRectTrans": "glyph"}]}]}})");
    // Boots only once per test. A repeated Build keeps the game data, which the test of quitting
    // relies on when it changes playingStage between two builds.
    if (!dm) Boot(ChapterRecord(0, 20));
    nlohmann::json states = nlohmann::json::object();
    for (const char* s : kHandStates) states[s] = nlohmann::json::object();
    nlohmann::json objects = nlohmann::json::parse(R"([
      {"id": "lib", "name": "WordLibraryManager", "components": [{"type": "WordLibraryManager"}]},
      {"id": "hero", "name": "Hero", "components": [{"type": "PlayerCtrl", "rolename": "hero"}]},
      {"id": "desk", "name": "Desk", "components": [{"type": "Interactable_Object", "charStr": "桌"}]},
      {"id": "deskArea", "name": "DeskArea"},
      {"id": "sun", "name": "Bamboo Shoot", "components": [{"type": "Interactable_Object", "charStr": "笋"}]},
      {"id": "zhan", "name": "Felt", "components": [{"type": "Interactable_Object", "charStr": "毡"}]},
      {"id": "liaomu", "name": "HeroSeated", "components": [{"type": "Interactable_DropObject", "dropStrs": ["笔"]}]},
      {"id": "walk", "name": "WalkZone", "components": [{"type": "TriggerEvent"}]},
      {"name": "UI Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": "msg", "name": "Message", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
          {"type": "Text"}, {"type": "NewGuide_MessageBox", "tipText": "msg", "transtionDuration": 0.2}]},
        {"id": "hand", "name": "Hand", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Animator", "defaultState": "null"}]},
        {"id": "chars", "name": "CharsPanel", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
          {"type": "CharsManager", "charsMgr_Bottom": "bottom", "charsMgr_Center": "centre"}],
         "children": [
          {"id": "centre", "name": "Centre", "components": [{"type": "RectTransform"}, {"type": "CharsManager_Center"}]},
          {"id": "bottom", "name": "Bottom", "components": [{"type": "RectTransform", "sizeDelta": [0, 200]},
           {"type": "CharsManager_Bottom", "scrollRect": "scroll"}],
          "children": [{"id": "scroll", "name": "Scroll", "components": [{"type": "RectTransform"},
            {"type": "ScrollRect", "content": "content", "vertical": false, "horizontal": false}],
           "children": [{"id": "content", "name": "Content", "components": [{"type": "RectTransform"},
             {"type": "HorizontalLayoutGroup", "spacing": 16}]}]}]}]}]},
      {"id": "chapter", "name": "SceneManager_NewGuide", "components": [{"type": "SceneManager_NewGuide",
        "openFadeDuartion": 0.1, "animator_hand": "hand", "img_hand": "hand", "msgbox": "msg",
        "inter_zhuo": "desk", "zhuoArea": "deskArea", "inter_sun": "sun", "inter_zhan": "zhan",
        "inter_liaomu": "liaomu", "triggerEventWalk": "walk", "charsManager": "chars"}]},
      {"name": "SceneUniversalMgr", "components": [{"type": "SceneUniversalMgr", "charManager": "chars",
        "playerCtrl": "hero"}]}])");
    // Found by position: object 8 is the UI canvas, its child 1 the hand, and component 2 the
    // hand's Animator. Inserting an object before the canvas shifts the index.
    objects[8]["children"][1]["components"][2]["states"] = states;
    ASSERT_TRUE(LoadScene("01_NewGuide", nlohmann::json{{"objects", objects}}.dump()));
    lib = yl::FindObjectOfType<WordLibraryManager>(true);
    ASSERT_TRUE(lib);
    // Three characters have two components and the four components stand alone. 笋 splits into ⺮
    // and 尹, 毡 into 毛 and 占, and 笔 is made of ⺮ and 毛, one part from each split; that is why both
    // splits must come before the fusion.
    WordList words;
    for (WordInfo w : {WordInfo{"桌"}, WordInfo{"笋", "⺮", "尹"}, WordInfo{"毡", "毛", "占"}, WordInfo{"笔", "⺮", "毛"},
                       WordInfo{"⺮"}, WordInfo{"尹"}, WordInfo{"毛"}, WordInfo{"占"}})
      words.listWordInfos.push_back(w);
    lib->SetWordInfos(words);
    ng = yl::FindObjectOfType<SceneManager_NewGuide>(true);
    panel = yl::FindObjectOfType<CharsManager>(true);
    hero = On<PlayerCtrl>("Hero");
    desk = On<Interactable_Object>("Desk");
    sun = On<Interactable_Object>("Bamboo Shoot");
    zhan = On<Interactable_Object>("Felt");
    liaomu = On<Interactable_DropObject>("HeroSeated");
    walk = On<TriggerEvent>("WalkZone");
    msg = yl::FindObjectOfType<NewGuide_MessageBox>(true);
    hand = On<yl::Animator>("UI Canvas/Hand");
    // Checked together here so that the helpers and tests can use these pointers without testing
    // them again.
    ASSERT_TRUE(ng && panel && panel->charsMgr_Bottom && panel->charsMgr_Center && hero && desk && sun && zhan &&
                liaomu && walk && msg && hand);
    strip = panel->charsMgr_Bottom.Get();
    centre = panel->charsMgr_Center.Get();
  }

  // Frames until the tutorial reaches `step`, at most `limit` seconds.
  void RunTo(int step, float limit = 10) {
    // Counts 60 frames to the second, so the default limit is 600 frames. It uses no time if the
    // step is already reached, and it fails if the tutorial runs past the step between two frames,
    // because the number must match exactly.
    for (int i = 0; i < int(limit * 60) && ng->Step() != step; ++i) Step();
    ASSERT_EQ(ng->Step(), step);
  }
  // Waits for the hand and not for the step number, because the hand can change some time after a
  // step has begun.
  void RunUntilHand(const std::string& state, float limit = 10) {
    for (int i = 0; i < int(limit * 60) && hand->CurrentState() != state; ++i) Step();
    ASSERT_EQ(hand->CurrentState(), state);
  }
  // Null when the strip does not hold the character; the two checks below then answer false.
  CharContainer* Slot(const std::string& c) { return strip->GetCharInList(c); }
  // Tells whether the slot can be pressed to open its character. Blocks, below, tells whether the
  // pointer reaches the slot at all, which dragging needs. A slot that can only be dragged is
  // therefore false here and true there.
  bool Clickable(const std::string& c) {
    CharContainer* s = Slot(c);
    return s && s->cgPlane->interactable;
  }
  bool Blocks(const std::string& c) {
    CharContainer* s = Slot(c);
    return s && s->cgPlane->blocksRaycasts;
  }
  std::string Message() { return msg->Text(); }

  // What the world and the panel do for each gesture.
  void LongPress(Interactable_Object* o, const std::string& c) {
    // The panel receives the character before the event is raised, so the tutorial's listener runs
    // after the strip has been told of it.
    panel->CloneNewChar(c, o);
    o->OnSuccessGetEvent.Invoke(o);
  }
  void Tap(const std::string& c) {
    // Raises the strip's click event directly and does not ask whether the slot is clickable.
    // Tests can therefore tap a character that the tutorial does not expect.
    CharContainer* s = Slot(c);
    ASSERT_TRUE(s && s->singleCharCtrl) << c;
    strip->OnClickToCenterEvent.Invoke(s->singleCharCtrl.Get());
  }
  // A stroke that splits the open character; its components fly into the strip.
  void Stroke(const std::string& c) { centre->OnCutCharEndEvent.Invoke(lib->GetWordInfo(c)); }
  // The full gesture: the stroke, then both components sent to the strip. Stroke alone is for
  // strokes that the tutorial must ignore and that therefore yield no components.
  void Split(const std::string& c) {
    const WordInfo* w = lib->GetWordInfo(c);
    ASSERT_TRUE(w);
    Stroke(c);
    panel->CloneNewChar(w->Comp1);
    panel->CloneNewChar(w->Comp2);
  }
  void LineEnds(int id) { hero->OnEndItemTalkEvent.Invoke("hero", id); }

  // From the start to the given step, as a player does it.
  void PlayTo(int last) {
    // The stopping points are 2, 4 to 7 and 9 to 13. Other values have no return of their own and
    // play on to step 14. A stop only means that the step has been reached; its delayed changes
    // may still be pending.
    RunUntilHand("tip_桌");
    desk->OnDragByUIHasAreaEvent.Invoke(desk, nullptr);
    if (last == 2) return;
    RunTo(3);
    Seconds(3);
    LineEnds(10001002);
    if (last == 4) return;
    RunTo(5);
    if (last == 5) return;
    LongPress(sun, "笋");
    RunTo(6, 2);
    if (last == 6) return;
    LongPress(zhan, "毡");
    RunTo(7, 2);
    Seconds(0.6f);
    if (last == 7) return;
    Tap("笋");
    // Splitting is still off 0.25 s after a tap and on by 0.35 s, so 0.4 s is enough for the
    // stroke to count.
    Seconds(0.4f);
    Split("笋");
    RunTo(9, 3);
    if (last == 9) return;
    Seconds(0.6f);
    Tap("毡");
    Seconds(0.4f);
    Split("毡");
    RunTo(10, 3);
    if (last == 10) return;
    Seconds(0.6f);
    Tap("毛");
    Seconds(0.4f);
    // Here 毛 is open in the centre and ⺮ is the part dropped on it, which gives 笔.
    centre->OnDropFuse.Invoke(lib->GetWordInfo("笔"));
    RunTo(11, 1);
    if (last == 11) return;
    Seconds(0.4f);
    centre->OnClickToHideChar.Invoke();
    panel->CloneNewChar("笔");
    RunTo(12, 1);
    if (last == 12) return;
    Seconds(0.9f);
    liaomu->OnSuccessDropEvent.Invoke(liaomu, "笔");
    RunTo(13, 1);
    if (last == 13) return;
    LineEnds(10002001);
    // The walking line is ignored 2.5 s after the writing line and accepted after 3 s, so 3.2 s
    // leaves a small margin.
    Seconds(3.2f);
    LineEnds(10003001);
    RunTo(14, 1);
  }

  // These point to objects of the loaded scene and are not owned by the fixture. After another
  // Build, values copied from them earlier must not be used.
  WordLibraryManager* lib = nullptr;
  SceneManager_NewGuide* ng = nullptr;
  CharsManager* panel = nullptr;
  CharsManager_Bottom* strip = nullptr;
  CharsManager_Center* centre = nullptr;
  PlayerCtrl* hero = nullptr;
  Interactable_Object *desk = nullptr, *sun = nullptr, *zhan = nullptr;
  Interactable_DropObject* liaomu = nullptr;
  TriggerEvent* walk = nullptr;
  NewGuide_MessageBox* msg = nullptr;
  yl::Animator* hand = nullptr;
};

// One run through the whole tutorial. Along the way, events that are early, repeated or meant for
// another step are raised and must change nothing, and only then comes the event that the step
// awaits.
TEST_F(NewGuideTest, EachStepWaitsForItsOwnEventAndHappensOnce) {
  Build();
  // 1: the desk glyph can be dragged but not opened.
  RunUntilHand("tip_桌");
  EXPECT_EQ(ng->Step(), 1);
  EXPECT_FALSE(Clickable("桌"));
  EXPECT_TRUE(Blocks("桌"));
  // Events of later steps change nothing yet.
  sun->OnSuccessGetEvent.Invoke(sun);
  LineEnds(10001002);
  Seconds(0.5f);
  EXPECT_EQ(ng->Step(), 1);

  // Up to here the step stayed at 1 although the sun and the last line of the dialogue had already
  // reported, so early events are not saved up for later.
  desk->OnDragByUIHasAreaEvent.Invoke(desk, nullptr);
  EXPECT_EQ(ng->Step(), 2) << "at once, in the desk's own event";
  EXPECT_FALSE(desk->CanInteractable);
  EXPECT_FALSE(yl::World::Get().Find("DeskArea"));
  desk->OnDragByUIHasAreaEvent.Invoke(desk, nullptr);
  // The second drag event has no effect of its own; step 3 follows from the first one after a
  // short time.
  RunTo(3, 2);
  // The reading: only the last line of the first dialogue moves on.
  Seconds(3);
  // 10001001 belongs to the same dialogue but is not its last line; the other two belong to
  // dialogues that come later.
  for (int other : {10001001, 10002001, 10003001}) LineEnds(other);
  EXPECT_EQ(ng->Step(), 3);
  LineEnds(10001002);
  EXPECT_EQ(ng->Step(), 4);
  RunTo(5, 1);
  EXPECT_TRUE(sun->CanInteractable);
  EXPECT_FALSE(zhan->CanInteractable);
  EXPECT_EQ(Message(), "长按竹笋，获取【笋】字");
  EXPECT_EQ(hand->CurrentState(), "tip_sun");

  // 5 and 6: the characters taken cannot be opened or dragged once they have appeared.
  LongPress(sun, "笋");
  // The slot is checked after 0.7 s because it is made inert only once the character has appeared.
  Seconds(0.7f);
  EXPECT_FALSE(Clickable("笋"));
  EXPECT_FALSE(Slot("笋")->singleCharCtrl->CanDarg());
  EXPECT_EQ(ng->Step(), 5);
  sun->OnSuccessGetEvent.Invoke(sun);  // the same press again is not the felt
  RunTo(6, 1);
  EXPECT_EQ(Message(), "长按毛毡，获取【毡】字");
  // Waits a second longer to show that step 6 does not run on by itself or through the repeated
  // press on the bamboo shoot.
  Seconds(1);
  EXPECT_EQ(ng->Step(), 6);
  LongPress(zhan, "毡");
  RunTo(7, 1);
  EXPECT_EQ(hand->CurrentState(), "tip_clicksun");
  EXPECT_TRUE(Clickable("笋"));
  EXPECT_EQ(Message(), "点击【笋】，打开文字拆组界面");

  // 7 to 9: the split components go inert once they are in the strip.
  Seconds(0.5f);
  Tap("笋");
  Seconds(0.4f);
  EXPECT_EQ(Message(), "拖动鼠标下滑，拆分【笋】字");
  EXPECT_EQ(hand->CurrentState(), "tip_cut");
  Split("笋");
  EXPECT_EQ(ng->Step(), 8);
  Seconds(1.0f);
  EXPECT_FALSE(Clickable("尹"));
  EXPECT_FALSE(Blocks("尹"));
  EXPECT_FALSE(Blocks("⺮"));
  RunTo(9, 1);
  EXPECT_EQ(Message(), "点击【毡】，打开文字拆组界面");
  Stroke("毡");  // a stroke before 毡 is open is not its split
  Seconds(2);
  EXPECT_EQ(ng->Step(), 9);
  EXPECT_EQ(hand->CurrentState(), "tip_clickzhan");
  Tap("毡");
  Seconds(0.4f);
  Split("毡");
  // Together with the next wait this brackets the moment the components go inert: still reachable
  // at 0.9 s, no longer at 1.1 s.
  Seconds(0.9f);
  EXPECT_TRUE(Blocks("占")) << "1 s after the split";
  Seconds(0.2f);
  EXPECT_FALSE(Blocks("占"));
  EXPECT_FALSE(Blocks("毛"));
  RunTo(10, 1);

  // 10 to 12: 毛 opens again, ⺮ can only be dragged, then 笔 is given.
  EXPECT_TRUE(Clickable("毛"));
  EXPECT_TRUE(Blocks("毛"));
  EXPECT_EQ(hand->CurrentState(), "tip_clickmao");
  Tap("毛");
  Seconds(0.4f);
  EXPECT_TRUE(Blocks("⺮"));
  EXPECT_FALSE(Clickable("⺮"));
  EXPECT_EQ(Message(), "将【竹字头】拖拽到【毛】字上，进行组合");
  centre->OnClickToHideChar.Invoke();  // not before the fusion
  Seconds(0.5f);
  EXPECT_EQ(ng->Step(), 10);
  centre->OnDropFuse.Invoke(lib->GetWordInfo("笔"));
  EXPECT_EQ(ng->Step(), 11);
  Seconds(0.4f);
  EXPECT_EQ(Message(), "点击空白处关闭拆组字界面");
  EXPECT_EQ(hand->CurrentState(), "tip_tap");
  centre->OnClickToHideChar.Invoke();
  panel->CloneNewChar("笔");
  EXPECT_EQ(ng->Step(), 12);
  Seconds(0.9f);
  EXPECT_EQ(Message(), "现在，把【笔】给他吧");
  EXPECT_FALSE(Clickable("笔"));
  EXPECT_TRUE(Blocks("笔"));
  liaomu->OnSuccessDropEvent.Invoke(liaomu, "毛");  // only the brush counts
  EXPECT_EQ(ng->Step(), 12);
  liaomu->OnSuccessDropEvent.Invoke(liaomu, "笔");
  EXPECT_EQ(ng->Step(), 13);

  // 13 and 14: the writing, the standing up, then walking.
  LineEnds(10003001);  // the walking line cannot come first
  Seconds(0.5f);
  EXPECT_EQ(ng->Step(), 13);
  LineEnds(10002001);
  // The hero is still being moved 2.5 s after the writing line, so the walking line that follows
  // is dropped. Half a second later, at 3 s, the same line counts.
  Seconds(2.5f);
  EXPECT_TRUE(hero->IsForceMove);
  LineEnds(10003001);
  Seconds(0.5f);
  EXPECT_EQ(ng->Step(), 13) << "the walking line only counts after the hero has stood up";
  LineEnds(10003001);
  EXPECT_EQ(ng->Step(), 14);
  EXPECT_FALSE(hero->IsForceMove);
  // The walking zone has to be active by now, since entering it is what ends step 14.
  EXPECT_TRUE(walk->gameObject()->activeSelf());
  walk->OnPlayerEnterEvent.Invoke(nullptr);
  EXPECT_EQ(ng->Step(), 15);
  Seconds(0.5f);
  EXPECT_FALSE(msg->isShow);
  EXPECT_EQ(yl::Prefs::GetInt("kNewPlayer", 0), 0) << "only the end of the chapter stores it";
}

// Two locks are timed to within a tenth of a second: splitting after a tap, and closing the centre
// after the fusion. Both are still shut at 0.25 s and open at 0.35 s.
TEST_F(NewGuideTest, SplittingIsOffUntilAfterTheTapAndTheCentreStaysOpenUntilTheFusion) {
  Build();
  PlayTo(7);
  EXPECT_FALSE(centre->CanCutChar()) << "a stroke before the tap cannot split";
  Stroke("笋");
  // Waits well beyond the delays used elsewhere, so that a late reaction to the ignored stroke
  // would show up.
  Seconds(1.5f);
  EXPECT_EQ(ng->Step(), 7);
  Tap("毡");  // the wrong character opens nothing of the tutorial's
  Seconds(0.5f);
  EXPECT_FALSE(centre->CanCutChar());
  Tap("笋");
  Seconds(0.25f);
  EXPECT_FALSE(centre->CanCutChar()) << "still off 0.25 s after the tap";
  Seconds(0.1f);
  EXPECT_TRUE(centre->CanCutChar());
  EXPECT_FALSE(centre->CanClickToHide());
  // Through the second split and the opening of 毛, the centre cannot be closed.
  Split("笋");
  RunTo(9, 2);
  // A split switches splitting off again, so the next character needs a tap of its own before a
  // stroke counts.
  EXPECT_FALSE(centre->CanCutChar());
  EXPECT_FALSE(centre->CanClickToHide());
  Seconds(0.6f);
  Tap("毡");
  Seconds(0.4f);
  Split("毡");
  RunTo(10, 3);
  Seconds(0.6f);
  Tap("毛");
  Seconds(0.4f);
  EXPECT_FALSE(centre->CanClickToHide());
  centre->OnDropFuse.Invoke(lib->GetWordInfo("笔"));
  EXPECT_FALSE(centre->CanCutChar());
  Seconds(0.25f);
  EXPECT_FALSE(centre->CanClickToHide());
  Seconds(0.1f);
  EXPECT_TRUE(centre->CanClickToHide());
}

// Plays the tutorial twice in one test, once per platform. It goes by hand after step 9 because
// the splitting message has to be read between the tap and the split, a point at which PlayTo does
// not stop.
TEST_F(NewGuideTest, WalkingIsTaughtByKeysOnADesktopAndByTheJoystickOnAPhone) {
  struct Case {
    const char* platform;
    const char* cut;
    const char* walk;
    const char* hand;
  };
  for (Case c : {Case{"desktop", "拖动鼠标下滑，拆分【毡】字", "使用键盘 [A] [D] 控制行走", "null"},
                 Case{"phone", "手指下滑，拆分【毡】字", "手指左右滑动，控制辽沐行走", "tip_walk"}}) {
    SCOPED_TRACE(c.platform);
    Build(c.platform);
    PlayTo(9);
    Seconds(0.6f);
    Tap("毡");
    Seconds(0.4f);
    EXPECT_EQ(Message(), c.cut);
    Split("毡");
    RunTo(10, 3);
    Seconds(0.6f);
    Tap("毛");
    Seconds(0.4f);
    centre->OnDropFuse.Invoke(lib->GetWordInfo("笔"));
    Seconds(0.4f);
    centre->OnClickToHideChar.Invoke();
    panel->CloneNewChar("笔");
    Seconds(0.9f);
    liaomu->OnSuccessDropEvent.Invoke(liaomu, "笔");
    LineEnds(10002001);
    Seconds(3.2f);
    LineEnds(10003001);
    ASSERT_EQ(ng->Step(), 14);
    Seconds(0.5f);
    EXPECT_EQ(Message(), c.walk);
    EXPECT_EQ(hand->CurrentState(), c.hand);
    // The "null" state alone does not prove that the hand is hidden, so on a desktop the image's
    // alpha is checked as well.
    if (std::string(c.platform) == "desktop") {
      auto* img = On<yl::Image>("UI Canvas/Hand");
      ASSERT_TRUE(img);
      EXPECT_FLOAT_EQ(img->color.a, 0) << "no hand on a desktop";
    }
  }
}

TEST_F(NewGuideTest, QuittingBeforeTheEndLeavesTheTutorialToPlayAgain) {
  // Quitting leads to the title, whose start button comes back here: the stage list would have
  // no chapter open yet.
  Write("data/scenes/00_2GameLogin.json", R"({"objects": [{"name": "TitleMarker"}]})");
  // The title scene written above holds nothing but this marker, so finding it means that the
  // title has been loaded.
  auto atTitle = [] { return yl::World::Get().Find("TitleMarker") != nullptr; };
  Build();
  PlayTo(6);
  ng->QuitCurrentScene();
  // Polls for up to 300 frames, 5 s, and stops as soon as the title appears.
  for (int i = 0; i < 60 * 5 && !atTitle(); ++i) Step();
  ASSERT_TRUE(atTitle());
  EXPECT_FALSE(AtStageSelect());
  // Asks for the key itself and not its value: quitting must not even store a 0.
  EXPECT_FALSE(yl::Prefs::HasKey("kNewPlayer"));

  // Played to its end, the tutorial is stored as done and the next start passes it by.
  Build();
  PlayTo(14);
  walk->OnPlayerEnterEvent.Invoke(nullptr);
  ng->ToEndPosAndLoadNextScene();
  EXPECT_EQ(yl::Prefs::GetInt("kNewPlayer", 0), 1);
  for (int i = 0; i < 60 * 8 && !AtStageSelect(); ++i) Step();
  ASSERT_TRUE(AtStageSelect());
  // Moves the value away from 0, so that the 0 read at the end can only have been set by the
  // skipped tutorial.
  dm->GameData.playingStage = -2;
  Build();
  std::string skipped;
  // The field is read by its name and comes back as text, hence the comparison with the string
  // "true".
  EXPECT_TRUE(yl::QueryDeclaredField(*ng, "skipped", skipped));
  EXPECT_EQ(skipped, "true");
  Step(3);
  EXPECT_TRUE(AtStageSelect());
  EXPECT_EQ(dm->GameData.playingStage, 0);
}

}  // namespace
