/*
 * Turns "#" plus six or eight hex digits into a Color, writing the result only once every pair has
 * parsed.
 */
#include "engine/core/Math.h"

#include <cstring>

namespace yl {

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Color::FromHex(const char* hex, Color& out) {
  if (!hex || hex[0] != '#') return false;
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return false;
  // Six digits fill three channels, so the fourth stays 1.
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < n / 2; ++i) {
    int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    // "80" gives 8 * 16 + 0 = 128, about 0.502.
    ch[i] = float(hi * 16 + lo) / 255.f;
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

}  // namespace yl
