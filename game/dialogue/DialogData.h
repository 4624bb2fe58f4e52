#pragma once
// The dialogue table: a bare JSON array of line objects (the "dialogdubing" text of the
// "dialogdubbing" package), read into raw rows and then into playable lines.
#include <optional>
#include <string>
#include <vector>

#include "game/dialogue/ITalkable.h"

struct JsonDialogEnity {
  int ID = 0;
  int NextID = 0;
  std::string RoleName, Content;
  std::string RoleName1, AnimaState1;
  bool AnimaLoop1 = false;
  float DelayTime1 = 0;
  std::string DialogEndEvent1;
  std::string RoleName2, AnimaState2;
  bool AnimaLoop2 = false;
  float DelayTime2 = 0;
  std::string DialogEndEvent2;
};

struct DialogData {
  std::vector<DialogItem> dubbingDatas;
  std::vector<JsonDialogEnity> jsonDialogEnity;

  // Parses the table text. Throws std::runtime_error with the reason when it is not an array of
  // line objects; missing keys keep their defaults, unknown keys are ignored.
  static DialogData FormJson(const std::string& tableText);
  void ConvertDatasToDataEntity();
  // The first line with that id, or null.
  const DialogItem* FindRoleItemData(int id) const;
};

// The name shown for a speaker: for the chapter-09 lines the part before the first "_" (the
// rest picks a portrait variant), otherwise the whole name.
std::string ShownRoleName(int id, const std::string& roleName);

// The portraits a line may show, best first: the speaker with a talker's animation of the line
// ("小卒_angry" for a shout), the speaker's own name, and the name before the first "_".
std::vector<std::string> PortraitNames(const DialogItem& item);
