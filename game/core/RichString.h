/*
 * Offers string helpers that return a marked-up copy and leave their input untouched, so calls can
 * be nested to combine styles. The named colour shortcuts pass through Color, which takes its hex
 * from the shared table unless the caller supplies one.
 */
#pragma once
// Rich-text markup for log lines and texts: bold, italic, size and a fixed colour table.
#include <map>
#include <string>

#include "engine/core/Math.h"

// These values are the keys of DictColor. A colour added here needs a row there too, otherwise
// Color falls back to an empty hex.
enum class ColorType {
  None = 0,
  Red = 1,
  Yellow = 2,
  Blue = 3,
  Green = 4,
  Balck = 5,
  White = 6,
  Cyan = 7,
  Orange = 8,
  Purple = 9,
  Brown = 10,
  Grey = 11,
  Teal = 12,
  Lime = 13,
};

struct RichString {
  // Built during static initialisation of its source file, so static initialisers elsewhere must
  // not rely on it being filled.
  static const std::map<ColorType, std::string> DictColor;

  static std::string Bold(const std::string& msg);
  static std::string Italic(const std::string& msg);
  static std::string Size(const std::string& msg, int size);
  static std::string ColorHex(const std::string& msg, const std::string& hex_value);
  // The given hex when not empty, otherwise the table's colour (empty for None).
  static std::string Color(const std::string& msg, ColorType colorType = ColorType::None,
                           const std::string& hex_value = "");
  static std::string ColorRed(const std::string& msg) { return Color(msg, ColorType::Red); }
  static std::string ColorYellow(const std::string& msg) { return Color(msg, ColorType::Yellow); }
  static std::string ColorBlue(const std::string& msg) { return Color(msg, ColorType::Blue); }
  static std::string ColorGreen(const std::string& msg) { return Color(msg, ColorType::Green); }
  static std::string ColorCyan(const std::string& msg) { return Color(msg, ColorType::Cyan); }
  static std::string ColorOrange(const std::string& msg) { return Color(msg, ColorType::Orange); }
  static std::string ColorLime(const std::string& msg) { return Color(msg, ColorType::Lime); }
  static std::string ColorWhite(const std::string& msg) { return Color(msg, ColorType::White); }
  // A colour value instead of markup: white with zero alpha, fully transparent.
  static constexpr yl::Color ColorAlpha0() { return {1, 1, 1, 0}; }
};
