/*
 * Fires the world events that scene tip scripts listen to and checks what the tip panel then
 * offers, opens or logs. A test hands Build the JSON of one script; Build adds it to a fixed
 * scene, loads that, initialises the panel, starts counting panel openings and runs one frame so
 * that the script is listening. Events raised before that frame would find nobody attached. From
 * there the tests raise the events of zones, talker, drop target and marked object, or call script
 * and panel directly, and read the result back from the panel's lists, button, text and opening
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "game/dialogue/SceneTipHelpers.h"
#include "game/dialogue/UI_Tip.h"
#include "game/world/Interactable_Object.h"
#include "game/world/RoleTalkBase.h"
#include "game/world/TriggerEvent.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Help tips are keyed by tipID. The last row has id 0 and no solution, to prove that such a row
// never reaches dict_HelpTipDatas. The tests use 123456 as an id that no row has.
const char* kHelpTable = R"([
 {"tipID": 101001, "desc": "太阳", "solution": "取下阳"},
 {"tipID": 101002, "desc": "石头", "solution": "破"},
 {"tipID": 101003, "desc": "桥", "solution": "坠"},
 {"tipID": 101004, "desc": "影子", "solution": "影"},
 {"tipID": 101005, "desc": "脚本", "solution": "本"},
 {"tipID": 0, "desc": "被忽略"}])";
// Scene tips are keyed by "ID", not "tipID", and reuse the numbers 101001 to 101003 with other
// texts. The same number therefore means a different tip depending on whether a help tip or a
// scene tip is asked for.
const char* kSceneTable = R"([
 {"ID": 101001, "desc": "一草一木"}, {"ID": 101002, "desc": "桥那头"}, {"ID": 101003, "desc": "天暗了"}])";

// A tip panel with its help button, box and text; zones, a talker, a drop target and a marked
// object that appears later; the scene's tip scripts are added by each test.
class SceneHelpers : public GameTest {
 protected:
  // Call it once, first thing in a test: tip is null until it has run. The parameter is the JSON
  // of the script component without its panel reference, which is filled in below.
  void Build(const nlohmann::json& helper) {
    nlohmann::json objects = nlohmann::json::parse(R"([
      {"id": "c", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "tip", "name": "Tip", "components": [{"type": "RectTransform"}, {"type": "UI_Tip", "useBlurBG": false,
           "btn_Show": "show", "btn_Hide": "hide", "CG_HelpTip": "box", "btn_Solution": "sol", "dialogText": "txt"}],
         "children": [
          {"id": "show", "name": "Show", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "ButtonPlus"}, {"type": "CanvasGroup"}]},
          {"id": "box", "name": "Box", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0}],
           "children": [
            {"id": "txt", "name": "Text", "components": [{"type": "RectTransform", "size": [800, 200]}, {"type": "Text"},
              {"type": "TextPlus"}]},
            {"id": "sol", "name": "Solution", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
            {"id": "hide", "name": "Hide", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]}]},
      {"name": "Services", "components": [{"type": "SceneUniversalMgr"}]},
      {"id": "zoneA", "name": "ZoneA", "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "TriggerEvent"}]},
      {"id": "zoneB", "name": "ZoneB", "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "TriggerEvent"}]},
      {"id": "talker", "name": "Talker", "components": [{"type": "RoleTalkBase", "rolename": "Zu"}]},
      {"id": "drop", "name": "Stone", "components": [{"type": "BoxCollider2D"},
        {"type": "Interactable_DropObject", "dropStrs": ["石", "破"], "isDropEndHideGo": false}]},
      {"id": "mark", "name": "Shadow", "active": false, "components": [{"type": "HelpTipHelperComponent"}]}])");
    // The tables go in as JSON text inside a string field; dump() does the escaping. The path is
    // by position: object 0 is the canvas, its child 0 the tip, and component 1 its UI_Tip, so
    // reordering the scene above breaks these two lines.
    objects[0]["children"][0]["components"][1]["helpTipsText"] = kHelpTable;
    objects[0]["children"][0]["components"][1]["sceneTipsText"] = kSceneTable;
    nlohmann::json script = helper;
    // The two scripts name their panel field differently, so the key depends on the script's type.
    // The value "tip" is the id the panel has in the scene above.
    script[script["type"] == "SceneHelpTipHelper" ? "helpTipSystem" : "uiTip"] = "tip";  // no UI root here
    objects.push_back({{"id", "helper"}, {"name", "Helper"}, {"components", {script}}});
    ASSERT_TRUE(LoadScene("s", nlohmann::json{{"objects", objects}}.dump()));
    tip = On<UI_Tip>("Canvas/Tip");
    ASSERT_TRUE(tip);
    // Init runs before the listener is attached, so nothing it raises is counted as an opening.
    tip->Init();
    opened = 0;
    // The event carries true for open and false for closed. Adding the bool counts openings only:
    // open, close, open gives 2.
    tipSub = tip->OnHelpTipPlaneStateEvent.Listen([this](bool open) { opened += open; });
    Step();  // the scripts start and listen
  }
  TriggerEvent* Zone(const char* name) { return On<TriggerEvent>(name); }
  // Raises the event directly, without physics or a player body. Entering is the route of entries
  // marked "Trigger"; touching, below, is the route of those marked "Collision".
  void Enter(const char* zone) { Zone(zone)->OnPlayerEnterEvent.Invoke(nullptr); }
  void Touch(const char* zone) { Zone(zone)->OnPlayerTouchEvent.Invoke(yl::Collision2D{}); }
  // The outcome arrives with a delay, so run enough frames before reading the panel.
  void Drop(const std::string& s) {
    On<Interactable_DropObject>("Stone")->ForceSuccessDrop(s);
  }
  // Keeps the panel's own order, so comparing with an expected vector checks the order of arrival
  // as well as the contents.
  std::vector<int> Available() {
    std::vector<int> ids;
    for (auto& h : tip->listHelptips) ids.push_back(h.tipID);
    return ids;
  }
  std::string Text() { return On<yl::Text>("Canvas/Tip/Box/Text")->text(); }

  UI_Tip* tip = nullptr;
  int opened = 0;
  // Holds the listener that counts openings. Its callback captures the fixture, so it belongs here
  // and not in a longer-lived place.
  yl::Subscription tipSub;
};

// Each step fires one scene event; the hints available afterwards, oldest first, and the error
// line it logs, if any.
TEST_F(SceneHelpers, HelpTipsFollowTheEventsTheirListsName) {
  Build(nlohmann::json::parse(R"({"type": "SceneHelpTipHelper",
    "add_triggerToHelp": [
      {"triggerType": "Trigger", "isAutoDestoty": false, "triggerGo": "zoneA", "helpTipID": 101001},
      {"triggerType": "Collision", "isAutoDestoty": true, "triggerGo": "zoneB", "helpTipID": 101002}],
    "add_dialogToHelp": [{"roleTalk": "talker", "dialogID_tipID": [10101003, 101003]}],
    "add_interGoToHelp": [{"helpTipComponent": "mark", "helpTipID": 101004}],
    "add_CustomTohelp": [{"ID": 101005}],
    "remove_disEnableToHelp": [{"helpTipComponent": "mark", "helpTipID": 101004}],
    "remove_InterDropTohelp": [
      {"inter_dropObject": "drop", "targetChar": "破", "ID": 101002},
      {"inter_dropObject": "drop", "targetChar": "", "ID": 101003}],
    "remove_CustomTohelp": [{"ID": 101005}]})"));
  auto* helper = On<SceneHelpTipHelper>("Helper");
  // The available field is the whole list after the step, not the change it made. A null error
  // demands that no error at all is logged.
  struct Case {
    const char* what;
    std::function<void()> fire;
    std::vector<int> available;
    const char* error;
  };
  // The steps build on each other and cannot be reordered or run alone. For example, dropping 石
  // takes out 101003 and leaves 101002, so that the later drop of 破 still has 101002 to remove.
  const Case steps[] = {
      {"the hero touches the trigger zone: the wrong route", [&] { Touch("ZoneA"); }, {}, nullptr},
      {"the hero enters the trigger zone", [&] { Enter("ZoneA"); }, {101001}, nullptr},
      {"and again: the entry stays and adds nothing new", [&] { Enter("ZoneA"); }, {101001}, nullptr},
      {"the hero enters the collision zone: the wrong route", [&] { Enter("ZoneB"); }, {101001}, nullptr},
      {"the hero touches the collision zone", [&] { Touch("ZoneB"); }, {101001, 101002}, nullptr},
      {"another of the talker's lines ends", [&] { On<RoleTalkBase>("Talker")->OnEndItemTalkEvent.Invoke("", 10101002); },
       {101001, 101002}, nullptr},
      {"the named line ends", [&] { On<RoleTalkBase>("Talker")->OnEndItemTalkEvent.Invoke("Zu_Talk_End", 10101003); },
       {101001, 101002, 101003}, nullptr},
      {"a drop of another character withdraws only the any-character entry", [&] { Drop("石"); }, {101001, 101002},
       nullptr},
      {"the withdrawn hint cannot come back", [&] { tip->AddHelpTip(101003); }, {101001, 101002}, nullptr},
      {"the marked object appears", [&] { yl::World::Get().Find("Shadow", true)->SetActive(true); },
       {101001, 101002, 101004}, nullptr},
      {"and goes", [&] { yl::World::Get().Find("Shadow", true)->SetActive(false); }, {101001, 101002}, nullptr},
      {"it comes back: its first showing is over", [&] { yl::World::Get().Find("Shadow", true)->SetActive(true); },
       {101001, 101002}, nullptr},
      {"the stone takes its character", [&] { Drop("破"); }, {101001}, nullptr},
      {"the script adds a listed id", [&] { helper->AddHelpTip(101005); }, {101001, 101005}, nullptr},
      {"the script adds an unlisted id", [&] { helper->AddHelpTip(101004); }, {101001, 101005},
       "SceneHelpTipHelper不存在该ID:101004"},
      {"the script withdraws a listed id", [&] { helper->RemoveHelpTip(101005); }, {101001}, nullptr},
      {"the script withdraws an unlisted id", [&] { helper->RemoveHelpTip(101001); }, {101001},
       "SceneHelpTipHelper不存在该ID:101001"},
  };
  for (const Case& c : steps) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each step, opened before the event fires, keeps errors of earlier steps
    // out and still covers what is logged during the frames that follow.
    LogCapture log;
    c.fire();
    // At 60 frames a second ten frames last about 0.167 s, just beyond the delay; with nine,
    // exactly 0.15 s, the result would hang on rounding.
    Step(10);  // the drops land 0.15 s late
    EXPECT_EQ(Available(), c.available);
    // The help button can be used exactly when there is at least one hint, which ties its state to
    // the list at each step.
    EXPECT_EQ(tip->BtnHelpCanInteract(), !c.available.empty());
    auto errors = log.Of(yl::LogType::Error);
    // The vectors must match exactly, so a second error line fails the step too. In the other
    // branch errors.front() is evaluated only when the check fails, that is when the vector is not
    // empty.
    if (c.error) EXPECT_EQ(errors, std::vector<std::string>{c.error});
    else EXPECT_TRUE(errors.empty()) << errors.front();
  }
  // The self-destroying collision entry went with its zone; the other one is still listened to.
  EXPECT_EQ(yl::World::Get().Find("ZoneB"), nullptr);
  ASSERT_NE(yl::World::Get().Find("ZoneA"), nullptr);
  // Two entries were configured; the one for zone B removed itself, which leaves the one for zone
  // A.
  EXPECT_EQ(helper->add_triggerToHelp.size(), 1u);
  EXPECT_EQ(opened, 0) << "help tips never open the panel by themselves";
}

// A single entry into zone A sets off both lists. Were additions handled first, the hint would
// appear and then vanish, or the block would come too late to be seen; zone B has no withdrawal
// and shows that adding works at all.
TEST_F(SceneHelpers, WithdrawalsComeFirstAndAreasFireUntilTheirEntryGoes) {
  // The same zone both withdraws and adds: withdrawals are listened to first, so an entry that
  // adds a hint a withdrawal blocks has no effect.
  Build(nlohmann::json::parse(R"({"type": "SceneHelpTipHelper",
    "add_triggerToHelp": [{"triggerType": "Trigger", "isAutoDestoty": false, "triggerGo": "zoneA", "helpTipID": 101001},
                          {"triggerType": "Trigger", "isAutoDestoty": false, "triggerGo": "zoneB", "helpTipID": 101002}],
    "remove_triggerToHelp": [{"triggerType": "Trigger", "isAutoDestoty": true, "triggerGo": "zoneA", "helpTipID": 101001}]})"));
  Enter("ZoneA");
  // A frame passes before the zone is looked up, because a self-destroying zone can still be found
  // within the frame of its event; the double touch in the next test depends on that.
  Step();
  EXPECT_TRUE(Available().empty()) << "withdrawn before it was added";
  EXPECT_EQ(yl::World::Get().Find("ZoneA"), nullptr) << "the withdrawing entry destroys its zone";
  Enter("ZoneB");
  EXPECT_EQ(Available(), std::vector<int>{101002});
}

// The entries for 101002 and 101003 leave out isAutoDestoty and are expected to go after one use,
// so the default is to self-destroy. Number 101001 stands both in an area entry and in a custom
// one; the script's call must find the custom one.
TEST_F(SceneHelpers, SceneTipsOpenOnTheirAreasAndOnTheScriptsCall) {
  Build(nlohmann::json::parse(R"({"type": "SceneTipHelper", "sceneTipDatas": [
    {"type": "Trigger", "isAutoDestoty": false, "sceneTipID": 101001, "triggerGo": "zoneA"},
    {"type": "Collision", "sceneTipID": 101002, "triggerGo": "zoneB"},
    {"type": "Custom", "sceneTipID": 101003},
    {"type": "Custom", "isAutoDestoty": false, "sceneTipID": 101001}]})"));
  auto* helper = On<SceneTipHelper>("Helper");
  struct Case {
    const char* what;
    std::function<void()> fire;
    int opens;          // panel openings so far
    const char* error;  // logged by this step
  };
  // The opens column is a running total, so a step that must do nothing repeats the number before
  // it. The double touch raises it only from 2 to 3, since the entry is spent by the first touch
  // although its zone still exists.
  const Case steps[] = {
      {"the trigger zone's touch is not its route", [&] { Touch("ZoneA"); }, 0, nullptr},
      {"the hero enters the trigger zone", [&] { Enter("ZoneA"); }, 1, nullptr},
      {"and again: it stays", [&] { Enter("ZoneA"); }, 2, nullptr},
      {"the collision zone, touched twice before it is gone", [&] { Touch("ZoneB"); Touch("ZoneB"); }, 3, nullptr},
      {"the script's custom tip", [&] { helper->TriggerCustomSceneTip(101003); }, 4, nullptr},
      {"a self-destroying custom tip opens once", [&] { helper->TriggerCustomSceneTip(101003); }, 4,
       "SceneTipHelperb不存在该ID:101003"},
      {"a custom entry that stays", [&] { helper->TriggerCustomSceneTip(101001); }, 5, nullptr},
      {"and opens again", [&] { helper->TriggerCustomSceneTip(101001); }, 6, nullptr},
      {"an area entry is not the script's", [&] { helper->TriggerCustomSceneTip(101002); }, 6,
       "SceneTipHelperb不存在该ID:101002"},
  };
  for (const Case& c : steps) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    c.fire();
    Step();
    EXPECT_EQ(opened, c.opens);
    auto errors = log.Of(yl::LogType::Error);
    if (c.error) EXPECT_EQ(errors, std::vector<std::string>{c.error});
    else EXPECT_TRUE(errors.empty()) << errors.front();
  }
  EXPECT_EQ(yl::World::Get().Find("ZoneB"), nullptr);
  EXPECT_NE(yl::World::Get().Find("ZoneA"), nullptr);
  // The last tip opened was the custom 101001, so its row gives the text to expect, read after 120
  // more frames.
  Step(120);
  EXPECT_EQ(Text(), "一草一木") << "the panel shows the tip's text";
  EXPECT_EQ(helper->sceneTipDatas.size(), 2u) << "the self-destroying entries are gone";
}

// The tip panel's own rules the scene scripts lean on.
TEST_F(SceneHelpers, AnUnknownHintLeavesTheHelpButtonAsItWas) {
  // The script gets no entries here, so the panel changes only through the calls this test makes
  // on it.
  Build(nlohmann::json::parse(R"({"type": "SceneTipHelper"})"));
  LogCapture log;
  tip->AddHelpTip(123456);
  EXPECT_FALSE(tip->BtnHelpCanInteract()) << "nothing to show behind it";
  EXPECT_TRUE(log.Has(yl::LogType::Error, "提示字典中不存在这个id:123456"));
  tip->AddHelpTip(101001);
  // The same unknown id again, now with a valid hint present: the button was off before the first
  // attempt and stayed off, and is on now and must stay on.
  tip->AddHelpTip(123456);
  EXPECT_TRUE(tip->BtnHelpCanInteract());
  EXPECT_EQ(Available(), std::vector<int>{101001});
  // Row 0 of the table is ignored.
  EXPECT_EQ(tip->dict_HelpTipDatas.count(0), 0u);
}

// First fills the lists Dispose has to clear: one hint stays available, one is withdrawn, and
// showing the remaining one and clicking for its solution unlocks it.
TEST_F(SceneHelpers, DisposeForgetsTheVisitsHints) {
  Build(nlohmann::json::parse(R"({"type": "SceneTipHelper"})"));
  tip->AddHelpTip(101001);
  tip->AddHelpTip(101002);
  tip->RemoveHelpTip(101002);
  tip->ShowHelpTip();
  tip->OnBtnSolutionClick();
  tip->Hide();
  // Stops here if nothing was unlocked, as finding the list empty after Dispose would then prove
  // nothing.
  ASSERT_EQ(tip->listUnlockHelpTip, std::vector<int>{101001});
  tip->Dispose();
  EXPECT_TRUE(tip->listHelptips.empty());
  EXPECT_TRUE(tip->list_Removedtip.empty());
  EXPECT_TRUE(tip->listUnlockHelpTip.empty());
  EXPECT_FALSE(tip->hasCurrentTip);
  EXPECT_FALSE(tip->BtnHelpCanInteract());
  // The tables stay; a hint withdrawn before is available again.
  tip->AddHelpTip(101002);
  // A withdrawn id is normally refused, so getting 101002 back shows that the record of
  // withdrawals is really gone and not just the visible list.
  EXPECT_EQ(Available(), std::vector<int>{101002});
}

}  // namespace
