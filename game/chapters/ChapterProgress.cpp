// Chapters report the furthest chapter through the achievement rules, so reaching the last one
// unlocks the achievement in its place in the unlock order.
#include "game/flow/SceneManagerBase.h"
#include "game/handbook/AchievementRules.h"
#include "game/save/GameDataManager.h"

#include "engine/core/Scene.h"

namespace {
const bool installed = [] {
  SceneManagerBase::setAchievementData = [](int id, int progress) {
    auto* dm = yl::FindObjectOfType<GameDataManager>(true);
    if (!dm) return;
    AchievementRules::SetProgress(dm->GameData, id, progress);
    dm->SaveData();
  };
  return true;
}();
}  // namespace
