#pragma once
// The save record. It is written as compact JSON with the field names below as keys.
//
// list_SPZWords holds one character per element, each kept as the UTF-8 text of one UTF-16 code
// unit (a code point U+0000..U+FFFF that is not a surrogate), and written into the JSON array as a
// one-character string: ["笔","毡"]. Reading also accepts the numeric UTF-16 code (30908); any other
// element makes the record unreadable.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct AchievementData {
  std::uint8_t ID = 0;
  std::int32_t targetValue = 0;
  std::uint8_t index = 0;
  std::int32_t progress = 0;

  bool IsUnlock() const { return progress == targetValue; }
  bool operator==(const AchievementData&) const = default;
};
void to_json(nlohmann::ordered_json& j, const AchievementData& a);
void from_json(const nlohmann::json& j, AchievementData& a);

struct GameData {
  std::int32_t unlockStage = 0;
  std::int32_t playingStage = -1;
  std::int32_t memory = 0;
  std::vector<std::string> list_SPZWords;
  std::vector<AchievementData> list_achievements;

  // Copies every field; the lists are copied element by element so no two records share one.
  void SetOtherData(const GameData& otherData);
  // Indented JSON for logs; throws std::runtime_error("序列化出错 null") if it cannot be built.
  std::string ToString() const;
  std::string ToCompactJson() const;
  bool operator==(const GameData&) const = default;
};
void to_json(nlohmann::ordered_json& j, const GameData& d);
// Sets only the keys present; throws nlohmann::json::exception on a value of the wrong type.
void from_json(const nlohmann::json& j, GameData& d);

// True when `s` is exactly one character that fits one UTF-16 code unit.
bool IsSingleUtf16Char(const std::string& s);
