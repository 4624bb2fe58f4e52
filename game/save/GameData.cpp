/*
 * Converts the save record and its achievements to and from JSON, and checks that each
 * list_SPZWords element is one character. Writing goes through to_json, which both text forms
 * share. Reading goes through from_json, which overlays the keys it finds on an existing record,
 * so callers can fill that record with defaults first.
 */
#include "game/save/GameData.h"

#include <stdexcept>

#include "game/core/JsonObjectUtility.h"

namespace {

// Decodes one UTF-8 code point from the whole string; -1 when it is not exactly one valid one.
long DecodeOne(const std::string& s) {
  if (s.empty()) return -1;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  std::size_t len;
  long cp;
  // The lead byte gives the length and the top bits. Example: E7 AC 94 has length 3 and starts
  // with 7; adding six bits from each following byte (2C, then 14) gives 1EC and then 7B14.
  if (c < 0x80) len = 1, cp = c;
  else if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
  else return -1;
  // Refuses a cut-off sequence as well as further text after the first character.
  if (s.size() != len) return -1;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  static const long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by length and rejects overlong forms: C0 80 decodes to 0, below the 0x80 that
  // two bytes must reach. Surrogates and values past U+10FFFF are refused too.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

// Expects 0 to FFFF without surrogates, which from_json checks first. Example: 30908 is 78BC and
// becomes E7 A2 BC.
std::string EncodeBmp(long cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Throws the JSON library's own type, so a bad element reaches callers like any other value of the
// wrong type.
[[noreturn]] void BadChar(const nlohmann::json& j) {
  throw nlohmann::json::type_error::create(302, "list_SPZWords element " + j.dump() + " is not one character", &j);
}

}  // namespace

bool IsSingleUtf16Char(const std::string& s) {
  // DecodeOne gives -1 for bad or empty text; above FFFF a character would need two UTF-16 units.
  long cp = DecodeOne(s);
  return cp >= 0 && cp <= 0xFFFF;
}

void to_json(nlohmann::ordered_json& j, const AchievementData& a) {
  j = nlohmann::ordered_json::object();
  j["ID"] = a.ID;
  j["targetValue"] = a.targetValue;
  j["index"] = a.index;
  j["progress"] = a.progress;
}

void from_json(const nlohmann::json& j, AchievementData& a) {
  JsonField(j, "ID", a.ID);
  JsonField(j, "targetValue", a.targetValue);
  JsonField(j, "index", a.index);
  JsonField(j, "progress", a.progress);
}

void to_json(nlohmann::ordered_json& j, const GameData& d) {
  // ordered_json keeps insertion order, so the keys are written in the order assigned here.
  j = nlohmann::ordered_json::object();
  j["unlockStage"] = d.unlockStage;
  j["playingStage"] = d.playingStage;
  j["memory"] = d.memory;
  // Starting from an explicit array makes an empty list come out as [] rather than null.
  auto words = nlohmann::ordered_json::array();
  for (const auto& w : d.list_SPZWords) words.push_back(w);
  j["list_SPZWords"] = std::move(words);
  auto ach = nlohmann::ordered_json::array();
  for (const auto& a : d.list_achievements) {
    nlohmann::ordered_json e;
    to_json(e, a);
    ach.push_back(std::move(e));
  }
  j["list_achievements"] = std::move(ach);
}

// A throw can leave fields read earlier already changed. Callers that need all or nothing read
// into a separate record.
void from_json(const nlohmann::json& j, GameData& d) {
  JsonField(j, "unlockStage", d.unlockStage);
  JsonField(j, "playingStage", d.playingStage);
  JsonField(j, "memory", d.memory);
  if (j.contains("list_SPZWords")) {
    const auto& arr = j["list_SPZWords"];
    if (!arr.is_array()) throw nlohmann::json::type_error::create(302, "\"list_SPZWords\" is not an array", &j);
    // Filled aside and moved in at the end, so a bad element leaves the record's old list whole.
    std::vector<std::string> words;
    for (const auto& e : arr) {
      if (e.is_string()) {
        auto s = e.get<std::string>();
        if (!IsSingleUtf16Char(s)) BadChar(e);
        words.push_back(std::move(s));
      } else if (e.is_number_integer()) {
        auto v = e.get<std::int64_t>();
        // An unsigned number too big for int64 turns negative in the conversion and is refused
        // here as well.
        if (v < 0 || v > 0xFFFF || (v >= 0xD800 && v <= 0xDFFF)) BadChar(e);
        words.push_back(EncodeBmp(static_cast<long>(v)));
      } else {
        BadChar(e);
      }
    }
    d.list_SPZWords = std::move(words);
  }
  if (j.contains("list_achievements")) {
    const auto& arr = j["list_achievements"];
    if (!arr.is_array()) throw nlohmann::json::type_error::create(302, "\"list_achievements\" is not an array", &j);
    std::vector<AchievementData> list;
    for (const auto& e : arr) {
      // A fresh object for each element, so a missing key gets its default and not the previous
      // element's value.
      AchievementData a;
      from_json(e, a);
      list.push_back(a);
    }
    d.list_achievements = std::move(list);
  }
}

void GameData::SetOtherData(const GameData& otherData) {
  // Without this, clearing the lists below would empty the source too.
  if (&otherData == this) return;
  unlockStage = otherData.unlockStage;
  playingStage = otherData.playingStage;
  memory = otherData.memory;
  list_SPZWords.clear();
  for (const auto& w : otherData.list_SPZWords) list_SPZWords.push_back(w);
  list_achievements.clear();
  for (const auto& a : otherData.list_achievements) list_achievements.push_back(AchievementData(a));
}

std::string GameData::ToString() const {
  // Any failure, such as text that is not valid UTF-8, is turned into the one documented
  // exception.
  try {
    nlohmann::ordered_json j;
    to_json(j, *this);
    return j.dump(4);
  } catch (const std::exception&) {
    throw std::runtime_error("序列化出错 null");
  }
}

// Unlike ToString, lets the JSON library's exceptions through to the caller.
std::string GameData::ToCompactJson() const {
  nlohmann::ordered_json j;
  to_json(j, *this);
  return j.dump();
}
