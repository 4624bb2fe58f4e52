#pragma once
// One entry of the character library and the whole table as the "WordAll" text holds it.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct WordInfo {
  std::string Name;
  std::string Comp1;
  std::string Comp2;
  bool IsSPZ = false;
  std::string PY;
  std::string SY;
  bool IsCompose2 = false;
  std::string Comp3;
  std::string Comp4;
  bool operator==(const WordInfo&) const = default;
};

struct WordList {
  std::vector<WordInfo> listWordInfos;
};

// Absent keys keep their defaults, unknown keys are ignored, a value of the wrong type throws.
void to_json(nlohmann::json& j, const WordInfo& w);
void from_json(const nlohmann::json& j, WordInfo& w);
void to_json(nlohmann::json& j, const WordList& l);
void from_json(const nlohmann::json& j, WordList& l);
