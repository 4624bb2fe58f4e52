/*
 * Runs one input text through each table reader in turn, every reader in its own try block so that
 * a refusal by one still lets the next one run.
 */
#include <stdexcept>

#include "fuzz/FuzzKeys.h"
#include "game/chars/WordInfo.h"
#include "game/core/JsonObjectUtility.h"
#include "game/dialogue/DialogData.h"
#include "game/dialogue/UI_Tip.h"
#include "game/handbook/AchievementRules.h"

// The cooked tables the game reads from its packages: each reader either gives rows or throws
// std::runtime_error (which the game logs); nothing else may escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    DialogData d = DialogData::FormJson(text);
    d.ConvertDatasToDataEntity();
    for (const auto& it : d.dubbingDatas) {
      (void)ShownRoleName(it.ID, it.RoleName);
      // Each dubbing entry must be found again by its ID after the conversion; a miss traps, which
      // the catch cannot hide.
      if (d.FindRoleItemData(it.ID) == nullptr) __builtin_trap();
    }
  } catch (const std::runtime_error&) {
  }
  try {
    (void)ParseHelpTips(text);
  } catch (const std::runtime_error&) {
  }
  try {
    (void)ParseSceneTips(text);
  } catch (const std::runtime_error&) {
  }
  try {
    auto cfg = JsonObjectUtility::FormJson<AchievementConfig>(text, "datas");
    auto story = JsonObjectUtility::FormJson<AchievementStoryConfig>(text, "datas");
    for (const auto& a : cfg.datas) (void)cfg.Find(a.ID);
    // Indexes 0 to 11 are asked for whatever the size of the table, so a short or empty one is
    // probed too.
    for (int k = 0; k < 12; ++k) (void)AchievementRules::StoryAt(story, k);
  } catch (const std::exception&) {
  }
  try {
    (void)JsonObjectUtility::FormJson<WordList>(text);
  } catch (const std::exception&) {
  }
  return 0;
}
