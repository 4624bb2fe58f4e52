#pragma once
// How many glyphs of a character the player holds right now: the strip's slots plus the one open
// in the centre. Counting clone events instead overcounts, since closing the centre clones the
// open glyph back into the strip.
#include <string>

class CharsManager;

int HeldGlyphCount(const CharsManager* panel, const std::string& ch);
