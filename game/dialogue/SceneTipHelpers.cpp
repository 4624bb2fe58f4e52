#include "game/dialogue/SceneTipHelpers.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Tip.h"
#include "game/ui/UI_Manager.h"

namespace {
UI_Tip* FindTip() {
  if (auto* root = UI_Manager::Current())
    if (auto* t = root->Tip<UI_Tip>()) return t;
  return yl::FindObjectOfType<UI_Tip>(true);
}
void ReadType(const yl::SettingsReader& er, const char* key, TriggerType& t) {
  std::string s;
  if (er.Read(key, s)) ParseTriggerType(s, t);
  else er.Read(key, t);
}
}  // namespace

// ---- marker ----

void HelpTipHelperComponent::OnEnable() {
  if (isFirstShow) return;
  isFirstShow = true;
  OnFirstShowEvent.Invoke(gameObject());
}
void HelpTipHelperComponent::OnDisable() { OnDisableEvent.Invoke(gameObject()); }
void HelpTipHelperComponent::OnDestroy() { OnDestoryEvent.Invoke(gameObject()); }

// ---- scene tips ----

void SceneTipHelper::Start() {
  if (!uiTip) uiTip = yl::Ref<UI_Tip>(FindTip());
}

void SceneTipHelper::OnAreaFired(size_t index) {
  if (index >= sceneTipDatas.size()) return;
  SceneTriggerSceneTipItem e = sceneTipDatas[index];
  if (e.isAutoDestoty) {
    sceneTipDatas.erase(sceneTipDatas.begin() + long(index));
    if (auto* go = e.triggerGo.Get()) yl::Destroy(go);
  }
  if (!uiTip) Start();
  if (auto* t = uiTip.Get()) t->ShowSceneTip(e.sceneTipID, e.isPlayTipAudio);
}

void SceneTipHelper::TriggerCustomSceneTip(int sceneTipID) {
  for (size_t i = 0; i < sceneTipDatas.size(); ++i) {
    SceneTriggerSceneTipItem e = sceneTipDatas[i];
    if (e.type != TriggerType::Custom || e.sceneTipID != sceneTipID) continue;
    if (!uiTip) Start();
    if (auto* t = uiTip.Get()) t->ShowSceneTip(sceneTipID, e.isPlayTipAudio);
    if (e.isAutoDestoty && i < sceneTipDatas.size()) sceneTipDatas.erase(sceneTipDatas.begin() + long(i));
    return;
  }
  LLog::LogError(fmt::format("SceneTipHelperb不存在该ID:{0}", sceneTipID));
}

bool SceneTipHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "TriggerCustomSceneTip" && !args.empty()) {
    TriggerCustomSceneTip(std::atoi(args[0].c_str()));
    return true;
  }
  if (action == "OnAreaEvent" && args.size() >= 2) {
    TriggerType t;
    if (!ParseTriggerType(args[0], t) || t == TriggerType::Custom) return true;
    int id = std::atoi(args[1].c_str());
    for (size_t i = 0; i < sceneTipDatas.size(); ++i)
      if (sceneTipDatas[i].type == t && sceneTipDatas[i].sceneTipID == id) {
        OnAreaFired(i);
        break;
      }
    return true;
  }
  return false;
}

void SceneTipHelper::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.ReadRef("uiTip", uiTip);
  const auto& j = r.Json();
  if (!j.contains("sceneTipDatas") || !j["sceneTipDatas"].is_array()) return;
  for (const auto& e : j["sceneTipDatas"]) {
    yl::SettingsReader er(e, r.Context(), "SceneTipHelper");
    SceneTriggerSceneTipItem it;
    ReadType(er, "type", it.type);
    er.Read("isAutoDestoty", it.isAutoDestoty);
    er.Read("isPlayTipAudio", it.isPlayTipAudio);
    er.Read("sceneTipID", it.sceneTipID);
    er.ReadRef("triggerGo", it.triggerGo);
    sceneTipDatas.push_back(std::move(it));
  }
}

// ---- help tips ----

UI_Tip* SceneHelpTipHelper::Tip() {
  if (!helpTipSystem) helpTipSystem = yl::Ref<UI_Tip>(FindTip());
  return helpTipSystem.Get();
}

void SceneHelpTipHelper::Start() {
  Tip();
  auto hook = [this](std::vector<HelpComShowToHelp>& list, auto eventOf, bool add) {
    for (auto& e : list) {
      HelpTipHelperComponent* c = e.helpTipComponent.Get();
      if (!c) continue;
      int id = e.helpTipID;
      (c->*eventOf).Subscribe([this, id, add](yl::GameObject*) {
        if (auto* t = Tip()) add ? t->AddHelpTip(id, true) : t->RemoveHelpTip(id, true);
      }, this);
    }
  };
  hook(remove_disEnableToHelp, &HelpTipHelperComponent::OnDisableEvent, false);
  hook(remove_destoryToHelp, &HelpTipHelperComponent::OnDestoryEvent, false);
  hook(remove_interGoToHelp, &HelpTipHelperComponent::OnFirstShowEvent, false);
  hook(add_interGoToHelp, &HelpTipHelperComponent::OnFirstShowEvent, true);
}

void SceneHelpTipHelper::AreaFired(std::vector<TriggerToHelp>& list, TriggerType t, int tipID, bool add) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].triggerType != t || list[i].helpTipID != tipID) continue;
    TriggerToHelp e = list[i];
    if (auto* tip = Tip()) add ? tip->AddHelpTip(tipID, true) : tip->RemoveHelpTip(tipID, true);
    if (e.isAutoDestoty) {
      if (auto* go = e.triggerGo.Get()) yl::Destroy(go);
      if (i < list.size()) list.erase(list.begin() + long(i));
    }
    return;
  }
}

void SceneHelpTipHelper::OnTalkEnd(int dialogID) {
  for (auto& e : add_dialogToHelp)
    if (e.dialogID_tipID.first == dialogID)
      if (auto* t = Tip()) t->AddHelpTip(e.dialogID_tipID.second, true);
}

void SceneHelpTipHelper::OnDrop(int tipID, const std::string& dropped) {
  for (auto& e : remove_InterDropTohelp)
    if (e.ID == tipID && (e.targetChar.empty() || e.targetChar == dropped))
      if (auto* t = Tip()) t->RemoveHelpTip(e.ID, true);
}

void SceneHelpTipHelper::AddHelpTip(int tipID, bool isPlayAudio) {
  for (auto& c : add_CustomTohelp)
    if (c.ID == tipID) {
      if (auto* t = Tip()) t->AddHelpTip(tipID, isPlayAudio);
      return;
    }
  LLog::LogError(fmt::format("SceneHelpTipHelper不存在该ID:{0}", tipID));
}

void SceneHelpTipHelper::RemoveHelpTip(int tipID, bool isPlayAudio) {
  for (auto& c : remove_CustomTohelp)
    if (c.ID == tipID) {
      if (auto* t = Tip()) t->RemoveHelpTip(tipID, isPlayAudio);
      return;
    }
  LLog::LogError(fmt::format("SceneHelpTipHelper不存在该ID:{0}", tipID));
}

bool SceneHelpTipHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  auto num = [&](size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; };
  bool audio = true;
  if (action == "AddHelpTip") AddHelpTip(num(0), args.size() < 2 || args[1] != "false");
  else if (action == "RemoveHelpTip") RemoveHelpTip(num(0), args.size() < 2 || args[1] != "false");
  else if (action == "OnTalkEnd") OnTalkEnd(num(0));
  else if (action == "OnDrop") OnDrop(num(0), args.size() > 1 ? args[1] : "");
  else if (action == "OnAreaEvent" && args.size() >= 3) {
    TriggerType t;
    if (ParseTriggerType(args[1], t)) AreaFired(args[0] == "add" ? add_triggerToHelp : remove_triggerToHelp, t, num(2), args[0] == "add");
  } else return false;
  (void)audio;
  return true;
}

bool SceneHelpTipHelper::DriverGet(const std::string& name, std::string& out) const {
  if (name == "addAreas") {
    out = std::to_string(add_triggerToHelp.size());
    return true;
  }
  return false;
}

void SceneHelpTipHelper::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.ReadRef("helpTipSystem", helpTipSystem);
  const auto& j = r.Json();
  auto each = [&](const char* key, auto fn) {
    if (!j.contains(key) || !j[key].is_array()) return;
    for (const auto& e : j[key]) {
      yl::SettingsReader er(e, r.Context(), "SceneHelpTipHelper");
      fn(er);
    }
  };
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
