/*
 * Turns a save record into encrypted bytes and back. Encoding writes compact JSON and encrypts it;
 * decoding decrypts, lays the parsed fields over a base record and then repairs one achievement's
 * progress. Both directions need the same key and IV.
 */
#include "game/save/SaveCodec.h"

#include <charconv>
#include <stdexcept>

#include "game/core/EncryptUtility.h"

std::optional<yl::Bytes> SaveCodec::Encode(const GameData& data, const std::string& key, const std::string& iv) {
  std::string json = data.ToCompactJson();
  return EncryptUtility::AESEncrypt(yl::AsBytes(json), key, iv);
}

GameData SaveCodec::Decode(std::span<const std::uint8_t> bytes, const std::string& key, const std::string& iv,
                           const GameData& base) {
  auto plain = EncryptUtility::AESDecrypt(bytes, key, iv);
  if (!plain) throw std::runtime_error("存档密钥或IV长度错误");
  // Fields absent from the file keep the defaults of `base`.
  GameData d;
  d.SetOtherData(base);
  from_json(nlohmann::json::parse(yl::ToString(*plain)), d);
  RepairDigitFlags(d);
  return d;
}

void SaveCodec::RepairDigitFlags(GameData& data) {
  if (data.list_achievements.size() <= kDigitFlagAchievement)
    throw std::out_of_range("list_achievements 只有 " + std::to_string(data.list_achievements.size()) +
                            " 项, 缺少第9项");
  auto& a = data.list_achievements[kDigitFlagAchievement];
  std::string digits = std::to_string(a.progress);
  bool replaced = false;
  // Works on the decimal text, one character at a time: 1021 becomes 1001, and -11 becomes 011,
  // which parses back to 11.
  for (auto& c : digits)
    if (c != '0' && c != '1') {
      c = '0';
      replaced = true;
    }
  // A progress made only of 0 and 1 digits is left untouched.
  if (!replaced) return;
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  a.progress = ec == std::errc() && end == digits.data() + digits.size() ? v : 0;
}
