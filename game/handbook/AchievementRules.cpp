/*
 * Looks up, updates and formats the achievements held in GameData, and reads their config from
 * JSON. SetProgress stores new progress and numbers each unlock, and DisplayOrder sorts by that
 * number. Some achievements keep a set of flags in one decimal number, a digit of 0 or 1 per flag,
 * which CountOnes, HasFlag and FlagOfCard work with.
 */
#include "game/handbook/AchievementRules.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/core/JsonObjectUtility.h"

// The first entry with the ID wins. The pointer leads into datas, so it holds only while that list
// is unchanged.
const std::string* AchievementConfig::Find(int id) const {
  for (auto& d : datas)
    if (d.ID == id) return &d.al;
  return nullptr;
}

void from_json(const nlohmann::json& j, AchievementConfigItem& v) {
  JsonField(j, "ID", v.ID);
  JsonField(j, "al", v.al);
}
void from_json(const nlohmann::json& j, AchievementConfig& v) { JsonField(j, "datas", v.datas); }
void from_json(const nlohmann::json& j, AchievementStoryConfigItem& v) { JsonField(j, "al_story", v.al_story); }
void from_json(const nlohmann::json& j, AchievementStoryConfig& v) { JsonField(j, "datas", v.datas); }

AchievementData* AchievementRules::Find(GameData& data, int id) {
  for (auto& a : data.list_achievements)
    if (a.ID == id) return &a;
  return nullptr;
}

const AchievementData* AchievementRules::Find(const GameData& data, int id) {
  for (auto& a : data.list_achievements)
    if (a.ID == id) return &a;
  return nullptr;
}

int AchievementRules::UnlockedCount(const GameData& data) {
  return int(std::count_if(data.list_achievements.begin(), data.list_achievements.end(),
                           [](const AchievementData& a) { return a.IsUnlock(); }));
}

AchievementRules::Report AchievementRules::SetProgress(GameData& data, int id, int progress) {
  AchievementData* a = Find(data, id);
  if (!a) return Report::Missing;
  // An unlocked entry is final: later progress changes neither its value nor its place in the
  // order.
  if (a->IsUnlock()) return Report::Frozen;
  a->progress = progress;
  if (!a->IsUnlock()) return Report::Progressed;
  // Counted after the new progress is stored, so this entry is included: with two unlocked before,
  // it gets 3.
  a->index = std::uint8_t(UnlockedCount(data));
  return Report::Unlocked;
}

std::vector<const AchievementData*> AchievementRules::DisplayOrder(const GameData& data) {
  std::vector<const AchievementData*> unlocked, locked;
  for (auto& a : data.list_achievements) (a.IsUnlock() ? unlocked : locked).push_back(&a);
  std::stable_sort(unlocked.begin(), unlocked.end(),
                   [](const AchievementData* x, const AchievementData* y) { return x->index < y->index; });
  unlocked.insert(unlocked.end(), locked.begin(), locked.end());
  return unlocked;
}

int AchievementRules::CountOnes(int value) {
  std::string s = std::to_string(value);
  return int(std::count(s.begin(), s.end(), '1'));
}

// For digit flags, progress 101 of target 111 reads 2/3 instead of 101/111.
std::string AchievementRules::ProgressText(const AchievementData& a) {
  if (IsDigitFlag(a.ID)) return fmt::format("{0}/{1}", CountOnes(a.progress), CountOnes(a.targetValue));
  return fmt::format("{0}/{1}", a.progress, a.targetValue);
}

// Lines the two numbers up at their last digits. For stored 101, flag 100 looks at position 0 and
// finds 1, flag 10 at position 1 and finds 0. Rejecting stored < flagId also keeps the length
// subtraction from going below zero.
bool AchievementRules::HasFlag(int stored, int flagId) {
  if (flagId <= 0 || stored < flagId) return false;
  std::string s = std::to_string(stored), f = std::to_string(flagId);
  size_t pos = s.size() - f.size();
  return s[pos] == '1';
}

int AchievementRules::FlagIdOfName(const std::string& name) {
  // Accepts a 1 followed by zeros, so "100" gives card 2 and flag 100. Ten characters is the limit
  // because 1000000000 still fits in a 32-bit int.
  if (name.empty() || name.size() > 10 || name[0] != '1') return 0;
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] != '0') return 0;
  return FlagOfCard(int(name.size()) - 1);
}

int AchievementRules::FlagOfCard(int k) {
  if (k < 0 || k > 9) return 0;
  int v = 1;
  while (k-- > 0) v *= 10;
  return v;
}

std::string AchievementRules::UnlockTitle(int position) {
  static const char* kTitles[] = {"壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖", "拾"};
  if (position < 0 || position >= 10) return "";
  return kTitles[position];
}

std::optional<std::string> AchievementRules::StoryAt(const AchievementStoryConfig& story, int position) {
  // Positions count from 0; nullopt tells a missing story apart from one whose text is empty.
  if (position < 0 || size_t(position) >= story.datas.size()) return std::nullopt;
  return story.datas[size_t(position)].al_story;
}
