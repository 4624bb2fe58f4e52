/*
 * Routes scene events to the tip panel for two kinds of tips. Both helpers read their lists from
 * the scene settings and subscribe in Start, holding the subscriptions in subs_ until they are
 * destroyed. Scene tips go from a zone or a script call to ShowSceneTip. Help tips pass through
 * one add-or-remove switch, fed by zones, finished dialogue lines, successful drops and the events
 * of marker components. The script calls for help tips skip that switch and accept an id when the
 * matching custom list holds it. The panel is looked up when needed and then cached.
 */
#include "game/dialogue/SceneTipHelpers.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Tip.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/RoleTalkBase.h"
#include "game/world/TriggerEvent.h"

namespace {
UI_Tip* RootTip() {
  auto* root = UI_Manager::Current();
  return root ? root->Tip<UI_Tip>() : nullptr;
}
// Accepts the type as text first and as a number otherwise; text that ParseTriggerType does not
// know leaves the caller's default in `t`.
void ReadType(const yl::SettingsReader& er, const char* key, TriggerType& t) {
  std::string s;
  if (er.Read(key, s)) ParseTriggerType(s, t);
  else er.Read(key, t);
}
}  // namespace

// An empty cache is filled from the UI root, so a panel that appears after Start is still found.
// The result may be null, and callers must check it.
UI_Tip* SceneTipPanel(yl::Ref<UI_Tip>& cached, const char* who) {
  if (!cached) cached = yl::Ref<UI_Tip>(RootTip());
  if (!cached) LLog::LogError(fmt::format("{0}: 没有提示面板 (UI_Manager.ui_Tip)", who));
  return cached.Get();
}

// ---- marker ----

void HelpTipHelperComponent::OnEnable() {
  if (isFirstShow) return;
  // Set before the event goes out, so a listener that switches the object off and on again does
  // not cause a second first showing.
  isFirstShow = true;
  OnFirstShowEvent.Invoke(gameObject());
}
// Unlike the first showing this has no latch: the event goes out again whenever the object is
// disabled.
void HelpTipHelperComponent::OnDisable() { OnDisableEvent.Invoke(gameObject()); }
void HelpTipHelperComponent::OnDestroy() { OnDestoryEvent.Invoke(gameObject()); }

// ---- scene tips ----

UI_Tip* SceneTipHelper::Tip() { return SceneTipPanel(uiTip, "SceneTipHelper"); }

void SceneTipHelper::Start() {
  // Tries the root without logging, since a missing panel matters once a tip is due; Tip() then
  // looks again and logs.
  if (!uiTip) uiTip = yl::Ref<UI_Tip>(RootTip());
  subs_.clear();
  yl::Ref<SceneTipHelper> self(this);
  for (auto& e : sceneTipDatas) {
    TriggerEvent* zone = e.triggerGo.Get();
    // Custom entries need no zone. They get an empty subscription below and wait for
    // TriggerCustomSceneTip.
    if (e.IsNotCustom() && !zone) {
      LLog::LogError(fmt::format("SceneTipHelper: 场景提示 {0} 没有区域", e.sceneTipID));
      continue;
    }
    TriggerType type = e.type;
    int id = e.sceneTipID;
    // The listener carries zone, type and id by value because entries are erased as they are used,
    // which would make an index or a reference point at a neighbour.
    subs_.push_back(ListenToArea(zone, type, [self, zone, type, id] {
      if (self) self->OnAreaFired(zone, type, id);
    }));
  }
}

void SceneTipHelper::OnDestroy() { subs_.clear(); }

// Shows the first entry that matches and stops there. An entry with isAutoDestoty off stays in the
// list, so entering its zone again shows the tip again.
void SceneTipHelper::OnAreaFired(const TriggerEvent* zone, TriggerType type, int sceneTipID) {
  for (size_t i = 0; i < sceneTipDatas.size(); ++i) {
    // Working on a copy keeps the entry readable after ShowSceneTip and after the erase below.
    SceneTriggerSceneTipItem e = sceneTipDatas[i];
    if (e.triggerGo.Get() != zone || e.type != type || e.sceneTipID != sceneTipID) continue;
    if (auto* t = Tip()) t->ShowSceneTip(e.sceneTipID, e.isPlayTipAudio);
    if (e.isAutoDestoty) {
      // Dropped from the list first: the zone's destruction only takes effect at the frame's end.
      for (size_t k = 0; k < sceneTipDatas.size(); ++k)
        if (sceneTipDatas[k].triggerGo.Get() == zone && sceneTipDatas[k].type == type &&
            sceneTipDatas[k].sceneTipID == sceneTipID) {
          sceneTipDatas.erase(sceneTipDatas.begin() + long(k));
          break;
        }
      // The zone comes from the copy, as the list entry is already gone at this point.
      if (auto* z = e.triggerGo.Get()) yl::Destroy(z->gameObject());
    }
    return;
  }
}

// With isAutoDestoty on, the entry serves one call and a later call with the same id logs an
// error, unless a second entry holds it. With it off, the script may ask repeatedly.
void SceneTipHelper::TriggerCustomSceneTip(int sceneTipID) {
  for (size_t i = 0; i < sceneTipDatas.size(); ++i) {
    SceneTriggerSceneTipItem e = sceneTipDatas[i];
    if (e.type != TriggerType::Custom || e.sceneTipID != sceneTipID) continue;
    if (auto* t = Tip()) t->ShowSceneTip(sceneTipID, e.isPlayTipAudio);
    // The bounds check covers a list that became shorter while the tip was being shown.
    if (e.isAutoDestoty && i < sceneTipDatas.size()) sceneTipDatas.erase(sceneTipDatas.begin() + long(i));
    return;
  }
  LLog::LogError(fmt::format("SceneTipHelperb不存在该ID:{0}", sceneTipID));
}

bool SceneTipHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "TriggerCustomSceneTip" && !args.empty()) {
    // Text that is not a number becomes id 0 through atoi.
    TriggerCustomSceneTip(std::atoi(args[0].c_str()));
    return true;
  }
  return false;
}

void SceneTipHelper::DeclareFields(yl::Fields& f) {
  f.Ref("uiTip", uiTip)
      .Ref("player", player)
      .Custom("sceneTipDatas",
              [this](const yl::SettingsReader& r, const char* key) {
                const auto& j = r.Json();
                // A missing key or a value that is not an array leaves the list as it is, without
                // an error.
                if (!j.contains(key) || !j[key].is_array()) return;
                for (const auto& e : j[key]) {
                  yl::SettingsReader er(e, r.Context(), "SceneTipHelper");
                  SceneTriggerSceneTipItem it;
                  ReadType(er, "type", it.type);
                  er.Read("isAutoDestoty", it.isAutoDestoty);
                  er.Read("isPlayTipAudio", it.isPlayTipAudio);
                  er.Read("sceneTipID", it.sceneTipID);
                  er.ReadRef("triggerGo", it.triggerGo);
                  sceneTipDatas.push_back(std::move(it));
                }
              })
      .State("entries", [this] { return sceneTipDatas.size(); });
}

// ---- help tips ----

UI_Tip* SceneHelpTipHelper::Tip() { return SceneTipPanel(helpTipSystem, "SceneHelpTipHelper"); }

// The shared end of the event-driven paths, which ask for the tip's sound in both directions. The
// choice of sound exists for the script calls, which go to the panel directly.
void SceneHelpTipHelper::Apply(bool add, int tipID) {
  if (auto* t = Tip()) add ? t->AddHelpTip(tipID, true) : t->RemoveHelpTip(tipID, true);
}

// Serves the add list and the remove list alike, with `add` telling the listener which way to go.
// Custom entries are reported as errors here, because script-driven help tips have lists of their
// own.
void SceneHelpTipHelper::ListenToAreas(std::vector<TriggerToHelp>& list, bool add) {
  yl::Ref<SceneHelpTipHelper> self(this);
  // The pointer refers to a member vector of this component, so it is valid exactly while the
  // component lives; the listener tests `self` before using it.
  auto* which = &list;
  for (auto& e : list) {
    TriggerEvent* zone = e.triggerGo.Get();
    if (!zone || e.triggerType == TriggerType::Custom) {
      LLog::LogError(fmt::format("SceneHelpTipHelper: 帮助提示 {0} 没有区域", e.helpTipID));
      continue;
    }
    TriggerType type = e.triggerType;
    int id = e.helpTipID;
    subs_.push_back(ListenToArea(zone, type, [self, which, zone, type, id, add] {
      if (self) self->AreaFired(*which, zone, type, id, add);
    }));
  }
}

// Finds the entry again by zone, type and id, since earlier erasures may have moved it. An entry
// without isAutoDestoty stays, and its zone applies the tip on later entries too.
void SceneHelpTipHelper::AreaFired(std::vector<TriggerToHelp>& list, TriggerEvent* zone, TriggerType t,
                                   int tipID, bool add) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].triggerGo.Get() != zone || list[i].triggerType != t || list[i].helpTipID != tipID) continue;
    // Read before Apply, because the panel's reaction could change the list and make list[i]
    // another entry or none.
    bool autoDestroy = list[i].isAutoDestoty;
    Apply(add, tipID);
    if (autoDestroy) {
      if (i < list.size()) list.erase(list.begin() + long(i));
      yl::Destroy(zone->gameObject());
    }
    return;
  }
}

// The member pointer picks which of a marker's events to follow, so one routine serves first
// showing, disabling and destruction. A listener keeps the tip id by value and no longer needs the
// list entry.
void SceneHelpTipHelper::ListenToMarks(std::vector<HelpComShowToHelp>& list,
                                       yl::Event<yl::GameObject*> HelpTipHelperComponent::*event, bool add) {
  yl::Ref<SceneHelpTipHelper> self(this);
  for (auto& e : list) {
    HelpTipHelperComponent* c = e.helpTipComponent.Get();
    if (!c) {
      LLog::LogError(fmt::format("SceneHelpTipHelper: 帮助提示 {0} 没有 HelpTipHelperComponent", e.helpTipID));
      continue;
    }
    int id = e.helpTipID;
    subs_.push_back((c->*event).Listen([self, id, add](yl::GameObject*) {
      if (self) self->Apply(add, id);
    }));
  }
}

void SceneHelpTipHelper::Start() {
  if (!helpTipSystem) helpTipSystem = yl::Ref<UI_Tip>(RootTip());
  // Clearing first keeps a repeated Start from applying a tip twice for one event.
  subs_.clear();
  yl::Ref<SceneHelpTipHelper> self(this);
  ListenToAreas(remove_triggerToHelp, false);
  ListenToMarks(remove_disEnableToHelp, &HelpTipHelperComponent::OnDisableEvent, false);
  ListenToMarks(remove_destoryToHelp, &HelpTipHelperComponent::OnDestoryEvent, false);
  ListenToMarks(remove_interGoToHelp, &HelpTipHelperComponent::OnFirstShowEvent, false);
  for (auto& e : remove_InterDropTohelp) {
    auto* target = e.inter_dropObject.Get();
    if (!target) {
      LLog::LogError(fmt::format("SceneHelpTipHelper: 帮助提示 {0} 没有拖放目标", e.ID));
      continue;
    }
    // Name and id are copied into the listener, so it does not depend on the list afterwards. An
    // empty name accepts whatever was dropped.
    std::string want = e.targetChar;
    int id = e.ID;
    subs_.push_back(target->OnSuccessDropEvent.Listen([self, want, id](Interactable_DropObject*, const std::string& s) {
      if (self && (want.empty() || want == s)) self->Apply(false, id);
    }));
  }
  ListenToAreas(add_triggerToHelp, true);
  for (auto& e : add_dialogToHelp) {
    auto* talker = e.roleTalk.Get();
    if (!talker) {
      LLog::LogError(fmt::format("SceneHelpTipHelper: 帮助提示 {0} 没有说话的角色", e.dialogID_tipID.second));
      continue;
    }
    // Plain names, not a structured binding: clang 14 (the fuzz build) cannot capture bindings.
    int line = e.dialogID_tipID.first, id = e.dialogID_tipID.second;
    subs_.push_back(talker->OnEndItemTalkEvent.Listen([self, line, id](const std::string&, int ended) {
      if (self && ended == line) self->Apply(true, id);
    }));
  }
  ListenToMarks(add_interGoToHelp, &HelpTipHelperComponent::OnFirstShowEvent, true);
}

void SceneHelpTipHelper::OnDestroy() { subs_.clear(); }

// The custom list is a gate: an id missing from it is logged and does not reach the panel. The
// entry is not used up, so the same id may be asked for again.
void SceneHelpTipHelper::AddHelpTip(int tipID, bool isPlayAudio) {
  for (auto& c : add_CustomTohelp)
    if (c.ID == tipID) {
      if (auto* t = Tip()) t->AddHelpTip(tipID, isPlayAudio);
      return;
    }
  LLog::LogError(fmt::format("SceneHelpTipHelper不存在该ID:{0}", tipID));
}

// Checks the removal list, which is separate from the one for adding. An id that a script both
// adds and removes must stand in both.
void SceneHelpTipHelper::RemoveHelpTip(int tipID, bool isPlayAudio) {
  for (auto& c : remove_CustomTohelp)
    if (c.ID == tipID) {
      if (auto* t = Tip()) t->RemoveHelpTip(tipID, isPlayAudio);
      return;
    }
  LLog::LogError(fmt::format("SceneHelpTipHelper不存在该ID:{0}", tipID));
}

bool SceneHelpTipHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // A missing or non-numeric id becomes 0, which the custom lists then accept or reject like
  // another id.
  int id = args.empty() ? 0 : std::atoi(args[0].c_str());
  // Sound stays on unless the second argument is exactly "false"; "0" or "False" leaves it on.
  bool audio = args.size() < 2 || args[1] != "false";
  if (action == "AddHelpTip") AddHelpTip(id, audio);
  else if (action == "RemoveHelpTip") RemoveHelpTip(id, audio);
  else return false;
  return true;
}

void SceneHelpTipHelper::DeclareFields(yl::Fields& f) {
  f.Ref("helpTipSystem", helpTipSystem)
      .State("addAreas", [this] { return add_triggerToHelp.size(); })
      .State("removeAreas", [this] { return remove_triggerToHelp.size(); });
}

// The help lists share their item readers, so they stay read here.
void SceneHelpTipHelper::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  const auto& j = r.Json();
  // Runs `fn` once per element of the array under `key`. An absent key or another kind of value is
  // skipped, so a scene may leave out lists it does not use.
  auto each = [&](const char* key, auto fn) {
    if (!j.contains(key) || !j[key].is_array()) return;
    for (const auto& e : j[key]) {
      yl::SettingsReader er(e, r.Context(), "SceneHelpTipHelper");
      fn(er);
    }
  };
  // Items start from the struct's defaults and are appended whatever could be read; a missing
  // reference is reported later, when Start subscribes.
  auto triggers = [&](const char* key, std::vector<TriggerToHelp>& out) {
    each(key, [&](yl::SettingsReader& er) {
      TriggerToHelp t;
      ReadType(er, "triggerType", t.triggerType);
      er.Read("isAutoDestoty", t.isAutoDestoty);
      er.ReadRef("triggerGo", t.triggerGo);
      er.Read("helpTipID", t.helpTipID);
      out.push_back(t);
    });
  };
  auto shows = [&](const char* key, std::vector<HelpComShowToHelp>& out) {
    each(key, [&](yl::SettingsReader& er) {
      HelpComShowToHelp h;
      er.ReadRef("helpTipComponent", h.helpTipComponent);
      er.Read("helpTipID", h.helpTipID);
      out.push_back(h);
    });
  };
  auto customs = [&](const char* key, std::vector<CustomData>& out) {
    each(key, [&](yl::SettingsReader& er) {
      CustomData c;
      er.Read("ID", c.ID);
      out.push_back(c);
    });
  };
  triggers("add_triggerToHelp", add_triggerToHelp);
  each("add_dialogToHelp", [&](yl::SettingsReader& er) {
    DialogToHelp d;
    er.ReadRef("roleTalk", d.roleTalk);
    std::vector<int> pair;
    if (er.Read("dialogID_tipID", pair) && pair.size() == 2) d.dialogID_tipID = {pair[0], pair[1]};
    add_dialogToHelp.push_back(d);
  });
  shows("add_interGoToHelp", add_interGoToHelp);
  customs("add_CustomTohelp", add_CustomTohelp);
  triggers("remove_triggerToHelp", remove_triggerToHelp);
  shows("remove_disEnableToHelp", remove_disEnableToHelp);
  shows("remove_destoryToHelp", remove_destoryToHelp);
  shows("remove_interGoToHelp", remove_interGoToHelp);
  each("remove_InterDropTohelp", [&](yl::SettingsReader& er) {
    InterDropData d;
    er.ReadRef("inter_dropObject", d.inter_dropObject);
    er.Read("targetChar", d.targetChar);
    er.Read("ID", d.ID);
    remove_InterDropTohelp.push_back(d);
  });
  customs("remove_CustomTohelp", remove_CustomTohelp);
}

YL_REGISTER_COMPONENT(HelpTipHelperComponent);
YL_REGISTER_COMPONENT(SceneTipHelper);
YL_REGISTER_COMPONENT(SceneHelpTipHelper);
