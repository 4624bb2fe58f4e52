/*
 * Counts the copies of one character in the bottom strip and the open centre view, with a missing
 * panel or part counting as zero.
 */
#include "game/chapters/kit/HeldGlyphs.h"

#include <algorithm>

#include "game/chars/CharsManager.h"
#include "game/chars/CharsManager_Bottom.h"
#include "game/chars/CharsManager_Center.h"

int HeldGlyphCount(const CharsManager* panel, const std::string& ch) {
  if (!panel) return 0;
  int n = 0;
  if (auto* bottom = panel->charsMgr_Bottom.Get()) {
    std::vector<std::string> names = bottom->CharNames();
    n += int(std::count(names.begin(), names.end(), ch));
  }
  // A centre that is not showing adds nothing, whatever its current word.
  if (auto* centre = panel->charsMgr_Center.Get(); centre && CharsManager_Center::IsShow)
    if (const WordInfo* w = centre->CurrentWord(); w && w->Name == ch) ++n;
  return n;
}
