#include "game/dialogue/SceneDubbingHelper.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/ui/UI_Manager.h"

bool ParseTriggerType(const std::string& s, TriggerType& out) {
  if (s == "1" || s == "Trigger") out = TriggerType::Trigger;
  else if (s == "2" || s == "Collision") out = TriggerType::Collision;
  else if (s == "4" || s == "Custom") out = TriggerType::Custom;
  else return false;
  return true;
}

void SceneDubbingHelper::Start() {
  UI_Dialogue* d = nullptr;
  if (auto* root = UI_Manager::Current()) d = root->Dialogue<UI_Dialogue>();
  if (!d) d = yl::FindObjectOfType<UI_Dialogue>(true);
  dubbingSystem = yl::Ref<UI_Dialogue>(d);
}

void SceneDubbingHelper::Play(int id) {
  if (!dubbingSystem) Start();
  if (auto* d = dubbingSystem.Get()) d->ShowDialogue(id);
  else LLog::LogError(fmt::format("SceneDubbingHelper: 没有对话面板, 对话 {0} 没有播放", id));
}

void SceneDubbingHelper::OnAreaFired(size_t index) {
  if (index >= list_dubbingDatas.size()) return;
  if (list_dubbingDatas[index].isDialogOver) return;
  Play(list_dubbingDatas[index].dubbingID);
  // The list may have changed while the dialogue started; look the entry up again.
  if (index >= list_dubbingDatas.size()) return;
  SceneDubbbingDataItem& e = list_dubbingDatas[index];
  if (e.toDo.Count() > 0) e.toDo.InvokeWith({});
  if (e.isAutoDestoty)
    if (auto* go = e.triggerGo.Get()) yl::Destroy(go);
  e.isDialogOver = true;
}

void SceneDubbingHelper::OnDropFired(size_t index, const std::string& dropped) {
  if (index >= list_dubbingDropDatas.size()) return;
  SceneDubbbingDropItem& e = list_dubbingDropDatas[index];
  if (e.isDialogOver) return;
  if (!e.targetStr.empty() && e.targetStr != dropped) return;
  e.isDialogOver = true;
  Play(e.dubbingID);
}

void SceneDubbingHelper::TriggerCustomDialogue(int dialogID) {
  for (size_t i = 0; i < list_dubbingDatas.size(); ++i) {
    if (list_dubbingDatas[i].triggerType == TriggerType::Custom && list_dubbingDatas[i].dubbingID == dialogID) {
      list_dubbingDatas.erase(list_dubbingDatas.begin() + long(i));
      Play(dialogID);
      return;
    }
  }
  LLog::LogError(fmt::format("SceneDubbingHelper不存在该ID:{0}", dialogID));
}

bool SceneDubbingHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "TriggerCustomDialogue" && !args.empty()) {
    TriggerCustomDialogue(std::atoi(args[0].c_str()));
    return true;
  }
  if (action == "OnAreaEvent" && args.size() >= 2) {
    TriggerType t;
    if (!ParseTriggerType(args[0], t) || t == TriggerType::Custom) return true;
    int id = std::atoi(args[1].c_str());
    for (size_t i = 0; i < list_dubbingDatas.size(); ++i)
      if (list_dubbingDatas[i].triggerType == t && list_dubbingDatas[i].dubbingID == id) {
        OnAreaFired(i);
        break;
      }
    return true;
  }
  if (action == "OnDrop" && args.size() >= 2) {
    int id = std::atoi(args[0].c_str());
    for (size_t i = 0; i < list_dubbingDropDatas.size(); ++i)
      if (list_dubbingDropDatas[i].dubbingID == id) OnDropFired(i, args[1]);
    return true;
  }
  return false;
}

bool SceneDubbingHelper::DriverGet(const std::string& name, std::string& out) const {
  if (name == "waiting") {
    int n = 0;
    for (auto& e : list_dubbingDatas) n += e.isDialogOver ? 0 : 1;
    for (auto& e : list_dubbingDropDatas) n += e.isDialogOver ? 0 : 1;
    out = std::to_string(n);
    return true;
  }
  return false;
}

void SceneDubbingHelper::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  const auto& j = r.Json();
  if (j.contains("list_dubbingDatas") && j["list_dubbingDatas"].is_array()) {
    for (const auto& e : j["list_dubbingDatas"]) {
      yl::SettingsReader er(e, r.Context(), "SceneDubbingHelper");
      SceneDubbbingDataItem it;
      std::string t;
      if (er.Read("triggerType", t)) ParseTriggerType(t, it.triggerType);
      else er.Read("triggerType", it.triggerType);
      er.ReadRef("triggerGo", it.triggerGo);
      er.Read("isAutoDestoty", it.isAutoDestoty);
      er.Read("dubbingID", it.dubbingID);
      it.toDo.Read(er, "toDo");
      list_dubbingDatas.push_back(std::move(it));
    }
  }
  if (j.contains("list_dubbingDropDatas") && j["list_dubbingDropDatas"].is_array()) {
    for (const auto& e : j["list_dubbingDropDatas"]) {
      yl::SettingsReader er(e, r.Context(), "SceneDubbingHelper");
      SceneDubbbingDropItem it;
      er.ReadRef("Interactable_DropObject", it.Interactable_DropObject);
      er.Read("targetStr", it.targetStr);
      er.Read("dubbingID", it.dubbingID);
      list_dubbingDropDatas.push_back(std::move(it));
    }
  }
}

YL_REGISTER_COMPONENT(SceneDubbingHelper);
