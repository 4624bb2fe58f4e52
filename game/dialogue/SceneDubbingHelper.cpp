/*
 * Turns scene events and script requests into dialogue ids handed to the dialogue panel.
 * DeclareFields fills two lists from the scene settings, and Start subscribes to the zones and
 * drop targets they name. A fired zone is matched back to its entry by zone, type and id, while a
 * drop is matched by its index in the list. Area and drop entries are spent by a flag, custom ones
 * by leaving the list. The subscriptions live in subs_ and end with the component.
 */
#include "game/dialogue/SceneDubbingHelper.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/ui/UI_Manager.h"
#include "game/world/Interactable_Object.h"
#include "game/world/PlayerCtrl.h"
#include "game/world/TriggerEvent.h"

// On unknown text `out` keeps its value, so a caller's default survives: "3" returns false and
// leaves Trigger as Trigger.
bool ParseTriggerType(const std::string& s, TriggerType& out) {
  if (s == "1" || s == "Trigger") out = TriggerType::Trigger;
  else if (s == "2" || s == "Collision") out = TriggerType::Collision;
  else if (s == "4" || s == "Custom") out = TriggerType::Custom;
  else return false;
  return true;
}

yl::Subscription ListenToArea(TriggerEvent* zone, TriggerType type, std::function<void()> fire) {
  if (!zone) return {};
  switch (type) {
    case TriggerType::Trigger:
      return zone->OnPlayerEnterEvent.Listen([fire = std::move(fire)](yl::Collider2D*) { fire(); });
    case TriggerType::Collision:
      return zone->OnPlayerTouchEvent.Listen([fire = std::move(fire)](const yl::Collision2D&) { fire(); });
    case TriggerType::Custom:
      break;
  }
  return {};
}

void SceneDubbingHelper::Start() {
  // A panel set in the scene wins; the one from the UI root fills in when that reference is empty.
  if (!dubbingSystem)
    if (auto* root = UI_Manager::Current()) dubbingSystem = yl::Ref<UI_Dialogue>(root->Dialogue<UI_Dialogue>());
  // Old subscriptions go first, so a repeated Start does not leave two listeners that would answer
  // one event twice.
  subs_.clear();
  yl::Ref<SceneDubbingHelper> self(this);
  for (auto& e : list_dubbingDatas) {
    TriggerEvent* zone = e.triggerGo.Get();
    // A custom entry may lack a zone: it passes this check, and ListenToArea then returns an empty
    // subscription for it.
    if (e.IsNotCustom() && !zone) {
      LLog::LogError(fmt::format("SceneDubbingHelper: 对话 {0} 没有区域", e.dubbingID));
      continue;
    }
    // Plain values are captured instead of a reference to the entry, because erasing a custom
    // entry shifts the vector's elements under any reference.
    TriggerType type = e.triggerType;
    int id = e.dubbingID;
    subs_.push_back(ListenToArea(zone, type, [self, zone, type, id] {
      if (self) self->OnAreaFired(zone, type, id);
    }));
  }
  for (size_t i = 0; i < list_dubbingDropDatas.size(); ++i) {
    auto* target = list_dubbingDropDatas[i].Interactable_DropObject.Get();
    if (!target) {
      LLog::LogError(fmt::format("SceneDubbingHelper: 对话 {0} 没有拖放目标", list_dubbingDropDatas[i].dubbingID));
      continue;
    }
    // The index can serve as the key here because the drop list is not reordered or shortened
    // after loading.
    subs_.push_back(target->OnSuccessDropEvent.Listen([self, i](Interactable_DropObject*, const std::string& s) {
      if (self) self->OnDropFired(i, s);
    }));
  }
}

void SceneDubbingHelper::OnDestroy() { subs_.clear(); }

void SceneDubbingHelper::Play(int id) {
  if (auto* d = dubbingSystem.Get()) d->ShowDialogue(id);
  else LLog::LogError(fmt::format("SceneDubbingHelper: 没有对话面板 (UI_Manager.ui_Dialogue), 对话 {0} 没有播放", id));
}

void SceneDubbingHelper::OnAreaFired(const TriggerEvent* zone, TriggerType type, int dubbingID) {
  // Custom entries leave the list when started, so entries are found again rather than by index.
  auto find = [&]() -> SceneDubbbingDataItem* {
    for (auto& e : list_dubbingDatas)
      if (e.triggerGo.Get() == zone && e.triggerType == type && e.dubbingID == dubbingID) return &e;
    return nullptr;
  };
  SceneDubbbingDataItem* e = find();
  if (!e || e->isDialogOver) return;
  Play(dubbingID);
  if (!(e = find())) return;  // the dialogue's start may have changed the list
  if (e->toDo.Count() > 0) e->toDo.InvokeWith({});
  if (!(e = find())) return;
  if (e->isAutoDestoty)
    if (auto* z = e->triggerGo.Get()) yl::Destroy(z->gameObject());
  e->isDialogOver = true;
}

void SceneDubbingHelper::OnDropFired(size_t index, const std::string& dropped) {
  if (index >= list_dubbingDropDatas.size()) return;
  SceneDubbbingDropItem& e = list_dubbingDropDatas[index];
  if (e.isDialogOver) return;
  // An empty targetStr accepts whatever was dropped; otherwise the names must match exactly, and a
  // wrong drop leaves the entry waiting.
  if (!e.targetStr.empty() && e.targetStr != dropped) return;
  // Marked before playing, so a further drop raised while the line starts cannot play it again.
  e.isDialogOver = true;
  Play(e.dubbingID);
}

// Uses up the first custom entry with this id. With a single entry for id 7, the first call plays
// it and the second logs the id as missing.
void SceneDubbingHelper::TriggerCustomDialogue(int dialogID) {
  for (size_t i = 0; i < list_dubbingDatas.size(); ++i) {
    if (list_dubbingDatas[i].triggerType == TriggerType::Custom && list_dubbingDatas[i].dubbingID == dialogID) {
      Play(dialogID);
      if (i < list_dubbingDatas.size()) list_dubbingDatas.erase(list_dubbingDatas.begin() + long(i));
      return;
    }
  }
  LLog::LogError(fmt::format("SceneDubbingHelper不存在该ID:{0}", dialogID));
}

bool SceneDubbingHelper::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "TriggerCustomDialogue" && !args.empty()) {
    // atoi turns text that is not a number into 0, which is then looked up like an ordinary id.
    TriggerCustomDialogue(std::atoi(args[0].c_str()));
    return true;
  }
  return false;
}

void SceneDubbingHelper::DeclareFields(yl::Fields& f) {
  f.Ref("dubbingSystem", dubbingSystem)
      .Ref("player", player)
      .Custom("list_dubbingDatas",
              [this](const yl::SettingsReader& r, const char* key) {
                const auto& j = r.Json();
                if (!j.contains(key) || !j[key].is_array()) return;
                for (const auto& e : j[key]) {
                  yl::SettingsReader er(e, r.Context(), "SceneDubbingHelper");
                  SceneDubbbingDataItem it;
                  std::string t;
                  // The type may be stored as text or as a number, so text is tried first. Unknown
                  // text keeps the default, Trigger.
                  if (er.Read("triggerType", t)) ParseTriggerType(t, it.triggerType);
                  else er.Read("triggerType", it.triggerType);
                  er.ReadRef("triggerGo", it.triggerGo);
                  er.Read("isAutoDestoty", it.isAutoDestoty);
                  er.Read("dubbingID", it.dubbingID);
                  it.toDo.Read(er, "toDo");
                  list_dubbingDatas.push_back(std::move(it));
                }
              })
      .Custom("list_dubbingDropDatas",
              [this](const yl::SettingsReader& r, const char* key) {
                const auto& j = r.Json();
                if (!j.contains(key) || !j[key].is_array()) return;
                for (const auto& e : j[key]) {
                  yl::SettingsReader er(e, r.Context(), "SceneDubbingHelper");
                  SceneDubbbingDropItem it;
                  er.ReadRef("Interactable_DropObject", it.Interactable_DropObject);
                  er.Read("targetStr", it.targetStr);
                  er.Read("dubbingID", it.dubbingID);
                  list_dubbingDropDatas.push_back(std::move(it));
                }
              })
      .State("waiting", [this] {
        // Custom entries count until they are erased. Three area entries with one over, plus two
        // unused drops, give 2 + 2 = 4.
        int n = 0;
        for (auto& e : list_dubbingDatas) n += e.isDialogOver ? 0 : 1;
        for (auto& e : list_dubbingDropDatas) n += e.isDialogOver ? 0 : 1;
        return n;
      });
}

YL_REGISTER_COMPONENT(SceneDubbingHelper);
