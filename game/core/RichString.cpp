/*
 * Builds markup by wrapping text in an opening and closing tag. Colour requests are resolved to a
 * hex string first, then all go through ColorHex.
 */
#include "game/core/RichString.h"

// Values are red, green, blue and alpha, two hex digits each, with ff as opaque. Green is the
// half-bright 008000; full green is Lime.
const std::map<ColorType, std::string> RichString::DictColor = {
    {ColorType::None, ""},           {ColorType::Red, "#ff0000ff"},    {ColorType::Yellow, "#ffff00ff"},
    {ColorType::Blue, "#0000ffff"},  {ColorType::Green, "#008000ff"},  {ColorType::Balck, "#000000ff"},
    {ColorType::White, "#ffffffff"}, {ColorType::Cyan, "#00ffffff"},   {ColorType::Orange, "#ffa500ff"},
    {ColorType::Purple, "#800080ff"}, {ColorType::Brown, "#a52a2aff"}, {ColorType::Grey, "#808080ff"},
    {ColorType::Teal, "#008080ff"},  {ColorType::Lime, "#00ff00ff"},
};

std::string RichString::Bold(const std::string& msg) { return "<b>" + msg + "</b>"; }
std::string RichString::Italic(const std::string& msg) { return "<i>" + msg + "</i>"; }
std::string RichString::Size(const std::string& msg, int size) {
  return "<size=" + std::to_string(size) + ">" + msg + "</size>";
}
std::string RichString::ColorHex(const std::string& msg, const std::string& hex_value) {
  return "<color=" + hex_value + ">" + msg + "</color>";
}
std::string RichString::Color(const std::string& msg, ColorType colorType, const std::string& hex_value) {
  // An explicit hex wins over colorType. Without one, Red turns "a" into
  // "<color=#ff0000ff>a</color>".
  if (!hex_value.empty()) return ColorHex(msg, hex_value);
  auto it = DictColor.find(colorType);
  return ColorHex(msg, it == DictColor.end() ? std::string() : it->second);
}
