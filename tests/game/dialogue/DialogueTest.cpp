#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "game/dialogue/SceneDubbingHelper.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/dialogue/UI_PlotReview.h"
#include "game/ui/HeroHold.h"
#include "game/world/ITalkable.h"
#include "game/world/Interactable_Object.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/core/GameFixture.h"

namespace {

// A talker that writes down what it is told.
struct TestTalker : yl::Component, ITalkable {
  std::string name;
  std::vector<std::string> said;  // "start:<anim>:<id>" and "end:<marker>:<id>"
  const std::string& RoleName() const override { return name; }
  void SetRoleName(const std::string& n) override { name = n; }
  void AddToDialogSystem() override {}
  void OnNewItemTalk(const Role& r, const DialogItem& d) override {
    said.push_back("start:" + r.AnimaState + ":" + std::to_string(d.ID));
  }
  void OnEndItemTalk(const std::string& m, int id) override { said.push_back("end:" + m + ":" + std::to_string(id)); }
};

// The table as the cook writes it: a bare array with the fourteen keys.
const char* kTable = R"([
 {"ID": 10102003, "NextID": 10102004, "RoleName": "丘翁", "Content": "天上挂着两个太阳。", "RoleName1": "Qiu",
  "AnimaState1": "talk", "AnimaLoop1": true, "DelayTime1": 0, "DialogEndEvent1": "", "RoleName2": "Liaomu",
  "AnimaState2": "look", "AnimaLoop2": false, "DelayTime2": 2.0, "DialogEndEvent2": "Liao_End",
  "Unknown": 5},
 {"ID": 10102004, "NextID": 0, "RoleName": "丘翁", "Content": "就来我这里拿。", "RoleName1": "Qiu",
  "AnimaState1": "idle2", "AnimaLoop1": true, "DelayTime1": 0, "DialogEndEvent1": "Qiu_Talk_End",
  "RoleName2": "", "AnimaState2": "", "AnimaLoop2": false, "DelayTime2": 0, "DialogEndEvent2": ""},
 {"ID": 10901001, "NextID": 0, "RoleName": "阿婆_笑", "Content": "来。"},
 {"ID": 10101001, "NextID": 0, "RoleName": "阿婆_笑", "Content": "走。"}
])";

TEST(DialogTable, ReadInItsDocumentedForm) {
  DialogData d = DialogData::FormJson(kTable);
  d.ConvertDatasToDataEntity();
  ASSERT_EQ(d.dubbingDatas.size(), 4u);
  const DialogItem* a = d.FindRoleItemData(10102003);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->NextID, 10102004);
  EXPECT_EQ(a->Content, "天上挂着两个太阳。");
  ASSERT_EQ(a->roleAnimations.size(), 2u);
  EXPECT_EQ(a->roleAnimations[0].RoleName, "Qiu");
  EXPECT_TRUE(a->roleAnimations[0].AnimaLoop);
  EXPECT_FLOAT_EQ(a->roleAnimations[1].DelayTime, 2.0f);
  EXPECT_EQ(a->roleAnimations[1].DialogEndEvent, "Liao_End");
  // An empty second talker makes no role; missing keys give the defaults.
  EXPECT_EQ(d.FindRoleItemData(10102004)->roleAnimations.size(), 1u);
  const DialogItem* bare = d.FindRoleItemData(10901001);
  EXPECT_TRUE(bare->roleAnimations.empty());
  EXPECT_EQ(bare->NextID, 0);
  EXPECT_EQ(d.FindRoleItemData(12345678), nullptr);

  EXPECT_THROW(DialogData::FormJson("{\"ID\": 1}"), std::runtime_error);
  EXPECT_THROW(DialogData::FormJson("[{\"ID\": \"one\"}]"), std::runtime_error);
  EXPECT_THROW(DialogData::FormJson("[1, 2"), std::runtime_error);
  // Ids that no int holds (or that are not whole) are refused, not cast into garbage.
  EXPECT_THROW(DialogData::FormJson("[{\"ID\": 1e300}]"), std::runtime_error);
  EXPECT_THROW(DialogData::FormJson("[{\"NextID\": 4294967296}]"), std::runtime_error);
  EXPECT_THROW(DialogData::FormJson("[{\"ID\": 10001001.5}]"), std::runtime_error);
  EXPECT_EQ(DialogData::FormJson("[{\"ID\": null, \"Content\": null}]").jsonDialogEnity.size(), 1u);
}

TEST(DialogTable, ChapterNineShowsTheNameBeforeTheUnderscore) {
  EXPECT_EQ(ShownRoleName(10901001, "阿婆_笑"), "阿婆");
  EXPECT_EQ(ShownRoleName(10906003, "阿婆_笑_大"), "阿婆");
  EXPECT_EQ(ShownRoleName(10906004, "阿婆_笑"), "阿婆_笑");
  EXPECT_EQ(ShownRoleName(10101001, "阿婆_笑"), "阿婆_笑");
  EXPECT_EQ(ShownRoleName(10901001, "阿婆"), "阿婆");
}

class DialoguePanel : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    yl::ComponentRegistry::Register<TestTalker>("TestTalker");
    Write("data/templates/ui/plot_entry.json", R"({"object": {"name": "Entry", "components": [{"type": "RectTransform"}],
      "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                   {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})");
    nlohmann::json table = nlohmann::json::parse(kTable);
    std::string scene = R"({"objects": [{"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [
       {"id": "dlg", "name": "Dialogue", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
         {"type": "UI_Dialogue", "useBlurBG": false, "cg_Plane": "dlg", "textPlus": "txt", "nameText": "name",
          "btnToNext": "next", "transRolesParent": "roles", "tableText": )" + nlohmann::json(table.dump()).dump() + R"(}],
        "children": [
         {"id": "txt", "name": "Line", "components": [{"type": "RectTransform", "size": [800, 200]}, {"type": "Text"},
            {"type": "TextPlus", "isFadeTyper": true}]},
         {"id": "name", "name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
         {"id": "next", "name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
         {"id": "roles", "name": "Roles", "components": [{"type": "RectTransform"}], "children": [
           {"name": "丘翁"}, {"name": "丘翁_idle2"}, {"name": "阿婆_笑"}, {"name": "辽沐"}, {"name": "阿婆"}]}]},
       {"id": "pr", "name": "Review", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
         {"type": "UI_PlotReview", "useBlurBG": false, "cg": "pr", "trans_scrollContent": "pr/Content"}],
        "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]}]},
      {"name": "UIRoot", "components": [{"type": "UI_Manager", "ui_Dialogue": "dlg", "ui_PlotReview": "pr"}]},
      {"id": "qiu", "name": "Qiu", "components": [{"type": "TestTalker"}]},
      {"id": "liao", "name": "Liaomu", "components": [{"type": "TestTalker"}]}]})";
    ASSERT_TRUE(LoadScene("d", scene));
    dlg = yl::World::Get().Find("Dialogue")->GetComponent<UI_Dialogue>();
    review = yl::World::Get().Find("Review")->GetComponent<UI_PlotReview>();
    qiu = yl::World::Get().Find("Qiu")->GetComponent<TestTalker>();
    liao = yl::World::Get().Find("Liaomu")->GetComponent<TestTalker>();
    dlg->Init();
    review->Init();
    dlg->AddTalker("Qiu", qiu);
    dlg->AddTalker("Liaomu", liao);
    HeroHold::Bind([this] { ++stops; }, [this] { ++resumes; }, this);
  }
  void TearDown() override {
    HeroHold::Unbind(this);
    GameTest::TearDown();
  }
  // A player's tap on a line that has been up for a moment; TapNow is one at this very frame.
  void Tap() {
    while (dlg->isDialoging && dlg->dialogTimer < UI_Dialogue::kTapGuard) Step();
    TapNow();
  }
  void TapNow() { dlg->btnToNext->Press(); }
  UI_Dialogue* dlg = nullptr;
  UI_PlotReview* review = nullptr;
  TestTalker *qiu = nullptr, *liao = nullptr;
  int stops = 0, resumes = 0;
};

TEST_F(DialoguePanel, TapsWalkTheChainAndEveryLineEndsOnce) {
  dlg->ShowDialogue(10102003);
  EXPECT_TRUE(dlg->IsActive());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(dlg->nameText->text(), "丘翁");
  EXPECT_TRUE(yl::World::Get().Find("Canvas/Dialogue/Roles/丘翁", true)->activeSelf());
  EXPECT_EQ(qiu->said, (std::vector<std::string>{"start:talk:10102003"}));
  Step(30);  // 0.5 s: the second talker waits for its 2 seconds
  EXPECT_TRUE(liao->said.empty());
  Tap();
  // Cut short: the delayed talker never starts but still hears the end.
  EXPECT_EQ(liao->said, (std::vector<std::string>{"end:Liao_End:10102003"}));
  EXPECT_EQ(qiu->said, (std::vector<std::string>{"start:talk:10102003", "end::10102003", "start:idle2:10102004"}));
  Step(150);  // past the delayed talker's time: it belonged to the line left behind
  EXPECT_EQ(liao->said.size(), 1u);
  Tap();
  EXPECT_EQ(qiu->said.back(), "end:Qiu_Talk_End:10102004");
  EXPECT_EQ(std::count(qiu->said.begin(), qiu->said.end(), "end:Qiu_Talk_End:10102004"), 1);
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_FALSE(dlg->isDialoging);
  EXPECT_EQ(resumes, 1);
  Tap();  // the panel is closed: a stray tap does nothing
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(review->PlotCount(), 2);
}

// Taps that land just as a line appears (by itself, or as the dialogue opens) leave it on screen;
// a later tap moves one line on, however many taps arrive in one frame.
TEST_F(DialoguePanel, ATapAsALineAppearsDoesNotSkipIt) {
  dlg->ShowDialogue(10102003);
  TapNow();
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102003) << "the opening tap";
  Step(20);
  TapNow();
  TapNow();
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102004) << "two taps in one frame: one line";
  EXPECT_TRUE(dlg->IsActive());
  // A line that ends by itself: a tap just after the next one appears is not spent on it.
  dlg->ShowDialogue(10102003);
  for (int i = 0; i < 600 && dlg->CurrentItem()->ID == 10102003; ++i) Step();
  ASSERT_EQ(dlg->CurrentItem()->ID, 10102004);
  Step(2);
  TapNow();
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102004);
  EXPECT_TRUE(dlg->IsActive());
  EXPECT_EQ(resumes, 0);
}

TEST_F(DialoguePanel, ALineWithoutVoiceEndsByItselfAfterSixAndAHalfSeconds) {
  dlg->ShowDialogue(10102004);
  EXPECT_FLOAT_EQ(dlg->dialogItemAudioDuration, 6.0f);
  Step(389);  // 6.483 s
  EXPECT_TRUE(dlg->isDialoging);
  Step(2);
  EXPECT_FALSE(dlg->isDialoging);
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_EQ(qiu->said.back(), "end:Qiu_Talk_End:10102004");
  EXPECT_EQ(resumes, 1);
}

TEST_F(DialoguePanel, UnknownIdLogsAndLeavesThePanelAsItWas) {
  LogCapture log;
  dlg->ShowDialogue(19999999);
  EXPECT_TRUE(log.Has(yl::LogType::Error, "当前对话ID配置为null 19999999"));
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_EQ(stops, 0) << "the hero keeps walking";
  Step(500);
  EXPECT_FALSE(dlg->isDialoging);

  // In the middle of a line: the line goes on and a tap still closes the panel.
  dlg->ShowDialogue(10102004);
  dlg->ShowDialogue(19999999);
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102004);
  EXPECT_TRUE(dlg->isDialoging);
  Step(10);
  Tap();
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(review->PlotCount(), 1) << "an unknown id adds no review entry";
}

TEST_F(DialoguePanel, RepeatedInitKeepsOneTapOneLine) {
  dlg->Init();
  review->Init();
  dlg->ShowDialogue(10102003);
  Tap();
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102004) << "one tap left one line";
  EXPECT_EQ(review->PlotCount(), 2) << "one entry per line";
  float before = dlg->dialogTimer;
  Step();
  EXPECT_NEAR(dlg->dialogTimer - before, 1.f / 60.f, 1e-5) << "one update per frame";
}

// The face follows the line: a talker's animation with a portrait of its own picks it; a speaker
// with a variant name and no portrait of that name shows the plain one; always exactly one.
TEST_F(DialoguePanel, PortraitFollowsTheLinesAnimationOrTheSpeakersName) {
  struct Case {
    int id;
    const char* shown;
  };
  for (Case c : {Case{10102004, "丘翁_idle2"}, Case{10102003, "丘翁"}, Case{10101001, "阿婆_笑"}}) {
    SCOPED_TRACE(c.id);
    dlg->ShowDialogue(c.id);
    int active = 0;
    for (yl::Transform* ch : yl::World::Get().Find("Canvas/Dialogue/Roles", true)->transform()->children())
      if (ch->gameObject()->activeSelf()) {
        ++active;
        EXPECT_EQ(ch->gameObject()->name(), c.shown);
      }
    EXPECT_EQ(active, 1);
  }
  DialogItem shout;
  shout.RoleName = "阿婆_急";
  EXPECT_EQ(PortraitNames(shout), (std::vector<std::string>{"阿婆_急", "阿婆"}));
}

TEST_F(DialoguePanel, ChapterNinePortraitAndTalkersOfAGoneSceneAreDropped) {
  dlg->ShowDialogue(10901001);
  EXPECT_EQ(dlg->nameText->text(), "阿婆");
  EXPECT_TRUE(yl::World::Get().Find("Canvas/Dialogue/Roles/阿婆_笑", true)->activeSelf());
  EXPECT_FALSE(yl::World::Get().Find("Canvas/Dialogue/Roles/丘翁", true)->activeSelf());
  Tap();

  // The talker's object goes (a scene reloaded in place): a new one of that name is taken.
  LogCapture log;
  yl::Destroy(qiu->gameObject());
  Step();
  auto* again = yl::GameObject::Create("Qiu2")->AddComponent<TestTalker>();
  dlg->AddTalker("Qiu", again);
  EXPECT_TRUE(log.Of(yl::LogType::Error).empty());
  dlg->ShowDialogue(10102004);
  EXPECT_EQ(again->said, (std::vector<std::string>{"start:idle2:10102004"}));
  dlg->AddTalker("Qiu", liao);  // a live one is kept
  EXPECT_FALSE(log.Of(yl::LogType::Error).empty());
  Tap();
  EXPECT_EQ(again->said.back(), "end:Qiu_Talk_End:10102004");

  review->Dispose();
  Step();
  EXPECT_EQ(review->PlotCount(), 0);
  EXPECT_EQ(review->trans_scrollContent->childCount(), 0);
}

class Dubbing : public DialoguePanel {};

TEST_F(Dubbing, EachDialogueStartsOncePerVisitFromItsAreaDropOrScript) {
  ASSERT_TRUE(yl::World::Get().LoadSceneNow("d"));  // fresh objects
  SetUp();
  auto* area = yl::GameObject::Create("Area")->AddComponent<TriggerEvent>();
  auto* touch = yl::GameObject::Create("Touch")->AddComponent<TriggerEvent>();
  auto* target = yl::GameObject::Create("Target")->AddComponent<Interactable_DropObject>();
  target->dropStrs = {"毛", "笔"};
  target->isDropEndHideGo = false;
  auto* h = yl::GameObject::Create("Dubbing")->AddComponent<SceneDubbingHelper>();
  h->dubbingSystem = yl::Ref<UI_Dialogue>(dlg);
  SceneDubbbingDataItem a;
  a.triggerType = TriggerType::Trigger;
  a.triggerGo = yl::Ref<TriggerEvent>(area);
  a.isAutoDestoty = false;
  a.dubbingID = 10102004;
  h->list_dubbingDatas.push_back(a);
  SceneDubbbingDataItem c;
  c.triggerType = TriggerType::Custom;
  c.dubbingID = 10102004;
  h->list_dubbingDatas.push_back(c);
  SceneDubbbingDataItem t;
  t.triggerType = TriggerType::Collision;
  t.triggerGo = yl::Ref<TriggerEvent>(touch);
  t.dubbingID = 10101001;
  h->list_dubbingDatas.push_back(t);
  SceneDubbbingDropItem d;
  d.Interactable_DropObject = yl::Ref<Interactable_DropObject>(target);
  d.targetStr = "笔";
  d.dubbingID = 10901001;
  h->list_dubbingDropDatas.push_back(d);
  Step();  // the script starts and listens

  area->OnPlayerTouchEvent.Invoke(yl::Collision2D{});
  EXPECT_FALSE(dlg->IsActive()) << "a trigger entry does not answer a touch";
  area->OnPlayerEnterEvent.Invoke(nullptr);
  ASSERT_TRUE(dlg->IsActive());
  EXPECT_EQ(dlg->CurrentItem()->ID, 10102004);
  Tap();
  area->OnPlayerEnterEvent.Invoke(nullptr);
  EXPECT_FALSE(dlg->IsActive()) << "the second entry of the hero starts nothing";
  Step();
  EXPECT_TRUE(area->gameObject()->IsAlive()) << "not destroyed when isAutoDestoty is off";

  // The script's call finds only the custom entry, once; the area entries stay.
  LogCapture log;
  h->TriggerCustomDialogue(10102004);
  EXPECT_TRUE(dlg->IsActive());
  Tap();
  h->TriggerCustomDialogue(10102004);
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_TRUE(log.Has(yl::LogType::Error, "SceneDubbingHelper不存在该ID:10102004"));

  // The collision entry after the custom one went: it is still found, and destroys its zone.
  touch->OnPlayerTouchEvent.Invoke(yl::Collision2D{});
  ASSERT_TRUE(dlg->IsActive());
  EXPECT_EQ(dlg->CurrentItem()->ID, 10101001);
  yl::Ref<TriggerEvent> gone(touch);
  Tap();
  Step();
  EXPECT_FALSE(gone) << "isAutoDestoty destroys the area";

  target->ForceSuccessDrop("毛");
  EXPECT_FALSE(dlg->IsActive()) << "another character is ignored";
  target->ForceSuccessDrop("笔");
  ASSERT_TRUE(dlg->IsActive());
  EXPECT_EQ(dlg->CurrentItem()->ID, 10901001);
  Tap();
  target->ForceSuccessDrop("笔");
  EXPECT_FALSE(dlg->IsActive());
  EXPECT_EQ(h->list_dubbingDatas.size(), 2u);
}

}  // namespace
