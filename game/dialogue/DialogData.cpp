/*
 * Parses a dialogue table from JSON and reshapes it for playback. FormJson fills only the raw
 * rows; ConvertDatasToDataEntity must run next to build the items that FindRoleItemData searches.
 * Two free functions derive the displayed name and candidate portrait names.
 */
#include "game/dialogue/DialogData.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/core/JsonObjectUtility.h"


DialogData DialogData::FormJson(const std::string& tableText) {
  DialogData d;
  try {
    // The table text is a bare array, so it is wrapped in an object to give it a key.
    nlohmann::json wrapped = nlohmann::json::parse("{\"jsonDialogEnity\":" + tableText + "}");
    const nlohmann::json& rows = wrapped["jsonDialogEnity"];
    if (!rows.is_array()) throw std::runtime_error("jsonDialogEnity 不是数组");
    for (const auto& row : rows) {
      if (!row.is_object()) throw std::runtime_error("对话行不是对象: " + row.dump());
      JsonDialogEnity e;
      JsonCell(row, "ID", e.ID);
      JsonCell(row, "NextID", e.NextID);
      JsonCell(row, "RoleName", e.RoleName);
      JsonCell(row, "Content", e.Content);
      JsonCell(row, "RoleName1", e.RoleName1);
      JsonCell(row, "AnimaState1", e.AnimaState1);
      JsonCell(row, "AnimaLoop1", e.AnimaLoop1);
      JsonCell(row, "DelayTime1", e.DelayTime1);
      JsonCell(row, "DialogEndEvent1", e.DialogEndEvent1);
      JsonCell(row, "RoleName2", e.RoleName2);
      JsonCell(row, "AnimaState2", e.AnimaState2);
      JsonCell(row, "AnimaLoop2", e.AnimaLoop2);
      JsonCell(row, "DelayTime2", e.DelayTime2);
      JsonCell(row, "DialogEndEvent2", e.DialogEndEvent2);
      d.jsonDialogEnity.push_back(std::move(e));
    }
  } catch (const nlohmann::json::exception& e) {
    // JSON library errors are rethrown as runtime_error, the type the shape checks above already
    // throw.
    throw std::runtime_error(e.what());
  }
  return d;
}

void DialogData::ConvertDatasToDataEntity() {
  // Clearing lets the conversion be repeated, but invalidates pointers returned earlier by
  // FindRoleItemData.
  dubbingDatas.clear();
  dubbingDatas.reserve(jsonDialogEnity.size());
  for (const auto& e : jsonDialogEnity) {
    DialogItem it;
    it.ID = e.ID;
    it.NextID = e.NextID;
    it.RoleName = e.RoleName;
    it.Content = e.Content;
    // A slot without a role name is skipped, so an item has zero to two animations and slot 2 may
    // come first.
    if (!e.RoleName1.empty())
      it.roleAnimations.push_back({e.RoleName1, e.AnimaState1, e.AnimaLoop1, e.DelayTime1, e.DialogEndEvent1});
    if (!e.RoleName2.empty())
      it.roleAnimations.push_back({e.RoleName2, e.AnimaState2, e.AnimaLoop2, e.DelayTime2, e.DialogEndEvent2});
    dubbingDatas.push_back(std::move(it));
  }
}

// With duplicate IDs the first row wins; an unknown ID gives null.
const DialogItem* DialogData::FindRoleItemData(int id) const {
  for (const auto& it : dubbingDatas)
    if (it.ID == id) return &it;
  return nullptr;
}

std::string ShownRoleName(int id, const std::string& roleName) {
  // Both ends are included. Inside the range "Amy_2" is shown as "Amy"; outside it the name stays
  // whole.
  if (id >= 10901001 && id <= 10906003) {
    auto p = roleName.find('_');
    if (p != std::string::npos) return roleName.substr(0, p);
  }
  return roleName;
}

// Names run from most to least specific: RoleName "Amy_2" with state "smile" gives "Amy_2_smile",
// "Amy_2", "Amy".
std::vector<std::string> PortraitNames(const DialogItem& item) {
  std::vector<std::string> names;
  for (const Role& r : item.roleAnimations)
    if (!r.AnimaState.empty()) names.push_back(item.RoleName + "_" + r.AnimaState);
  names.push_back(item.RoleName);
  // Requiring p > 0 keeps a name with a leading underscore from adding an empty candidate.
  if (auto p = item.RoleName.find('_'); p != std::string::npos && p > 0) names.push_back(item.RoleName.substr(0, p));
  return names;
}
