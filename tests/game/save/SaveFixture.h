#pragma once
#include "game/save/GameDataManager.h"

// The save key and IV of the tests (the game's own live in the boot scene).
inline const std::string kSaveKey = "s4ve-k3y-7emplat";
inline const std::string kSaveIV = "iv-0f-the-save!!";

// Ten achievements 101..110, the digit-flag one at position 8.
inline GameData TemplateRecord() {
  GameData d;
  for (int i = 0; i < 10; ++i)
    d.list_achievements.push_back(
        {static_cast<std::uint8_t>(101 + i), i == 8 ? 1111 : 3 + i, static_cast<std::uint8_t>(i), 0});
  return d;
}

// A full record whose every field follows from k.
inline GameData RecordFor(int k) {
  GameData d = TemplateRecord();
  d.unlockStage = k;
  d.playingStage = k;
  d.memory = k;
  const char* words[] = {"笔", "毡", "⺮", "笋", "明"};
  for (int i = 0; i < 1 + k % 5; ++i) d.list_SPZWords.push_back(words[i]);
  for (auto& a : d.list_achievements) a.progress = k % 2;
  return d;
}

inline bool IsRecordFor(const GameData& d, int k) { return d == RecordFor(k); }

inline void ConfigureSaveManager(GameDataManager& m) {
  m.gameDataEncryptKey = kSaveKey;
  m.gameDataEncryptIV = kSaveIV;
  m.NewGameData = TemplateRecord();
}
