// Chapters report the furthest chapter through the achievement page, so reaching a new one shows
// the unlock effect when the page is there.
#include "game/flow/SceneManagerBase.h"
#include "game/handbook/UI_Handbook_Achievement.h"
#include "game/save/GameDataManager.h"

#include "engine/core/Scene.h"

namespace {
const bool installed = [] {
  SceneManagerBase::setAchievementData = [](int id, int progress) {
    Achievements::Report(id, progress);
    // The report leaves the save alone when the record is missing or frozen; the chapter's own
    // record (playingStage) must reach the disk either way.
    if (auto* dm = yl::FindObjectOfType<GameDataManager>(true)) dm->SaveData();
  };
  return true;
}();
}  // namespace
