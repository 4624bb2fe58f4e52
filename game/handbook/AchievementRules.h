#pragma once
// The rules of the ten achievements over the save record, without any UI: reporting progress,
// unlock order, the progress text and the decimal-digit flag sets.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/GameData.h"

// "Achievement" of the package: one description per id.
struct AchievementConfigItem {
  int ID = 0;
  std::string al;
};
struct AchievementConfig {
  std::vector<AchievementConfigItem> datas;
  // The description of an id; null when the table has none.
  const std::string* Find(int id) const;
};
// "Achievement_Story": the story parts in story order.
struct AchievementStoryConfigItem {
  std::string al_story;
};
struct AchievementStoryConfig {
  std::vector<AchievementStoryConfigItem> datas;
};
void from_json(const nlohmann::json& j, AchievementConfigItem& v);
void from_json(const nlohmann::json& j, AchievementConfig& v);
void from_json(const nlohmann::json& j, AchievementStoryConfigItem& v);
void from_json(const nlohmann::json& j, AchievementStoryConfig& v);

struct AchievementRules {
  // Achievements whose progress is a set of decimal-digit flags (memories, the music scores).
  static constexpr int kMemoryId = 107;
  static constexpr int kQingpuId = 109;
  static bool IsDigitFlag(int id) { return id == kMemoryId || id == kQingpuId; }

  enum class Report { Missing, Frozen, Progressed, Unlocked };
  // Sets the progress of `id`. An unlocked achievement keeps its value; reaching the target
  // exactly unlocks it and gives it the next unlock position (jumping past the target does not).
  static Report SetProgress(GameData& data, int id, int progress);

  static AchievementData* Find(GameData& data, int id);
  static const AchievementData* Find(const GameData& data, int id);
  static int UnlockedCount(const GameData& data);
  // Unlocked records by unlock position, first unlocked first; then the locked ones in list order.
  static std::vector<const AchievementData*> DisplayOrder(const GameData& data);

  // "{progress} /{target}"; digit-flag achievements count the "1" digits of both.
  static std::string ProgressText(const AchievementData& a);
  static int CountOnes(int value);
  // Whether the flag `flagId` (a power of ten) is set in `stored`: the digit of `stored` at the
  // position of flagId's leading digit is "1". Never for ids above the stored number.
  static bool HasFlag(int stored, int flagId);
  // The flag id a collectible's picture is named by ("1", "10", ... "1000000000"); 0 when the name
  // is not a power of ten that fits the stored number.
  static int FlagIdOfName(const std::string& name);
  // 10^k for k = 0..9; 0 beyond.
  static int FlagOfCard(int k);

  // "壹" .. "拾" for positions 0..9; "" beyond.
  static std::string UnlockTitle(int position);
  // The story part for an unlock position; nullopt when the story is too short.
  static std::optional<std::string> StoryAt(const AchievementStoryConfig& story, int position);
};
