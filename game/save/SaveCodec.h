#pragma once
// The save file's bytes: compact JSON of the record, UTF-8, AES-CBC/PKCS#7, nothing else.
#include <optional>
#include <string>

#include "engine/crypto/Crypto.h"
#include "game/save/GameData.h"

struct SaveCodec {
  // Nullopt when the key or IV has the wrong length (logged by the AES routine).
  static std::optional<yl::Bytes> Encode(const GameData& data, const std::string& key, const std::string& iv);
  // Decrypts, parses over the defaults of `base` and repairs the digit-flag achievement. Throws
  // (std::exception) with a readable message when the bytes are not a whole record.
  static GameData Decode(std::span<const std::uint8_t> bytes, const std::string& key, const std::string& iv,
                         const GameData& base = GameData{});
  // The achievement at position 8 keeps its progress as decimal digits 0/1; any other digit (and a
  // minus sign) becomes 0. Throws std::out_of_range when the list has fewer than nine entries.
  static void RepairDigitFlags(GameData& data);
  static constexpr std::size_t kDigitFlagAchievement = 8;
};
