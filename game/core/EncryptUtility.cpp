/*
 * Guards AES-CBC with size checks on the key and IV, and hands gzip work straight to the engine.
 * Both AES calls run the same check before any cipher work, so a wrongly sized string ends in a
 * logged error and an empty optional.
 */
#include "game/core/EncryptUtility.h"

#include <fmt/format.h>

#include "game/core/LLog.h"

namespace {
// Sizes count bytes, not characters, so a non-ASCII key is longer than it looks. The key is tested
// first; when both are wrong, only the key's error is logged.
bool CheckKeyIv(const std::string& key, const std::string& iv) {
  if (!yl::Aes::ValidKeySize(key.size())) {
    LLog::LogError(fmt::format("aes key 长度不等于16or24or32 current:{0}", key.size()));
    return false;
  }
  if (iv.size() != 16) {
    LLog::LogError(fmt::format("aes iv 长度不等于128 current{0}", iv.size()));
    return false;
  }
  return true;
}
}  // namespace

std::optional<yl::Bytes> EncryptUtility::AESEncrypt(std::span<const std::uint8_t> bytes, const std::string& key,
                                                    const std::string& iv) {
  if (!CheckKeyIv(key, iv)) return std::nullopt;
  return yl::Aes::CbcEncrypt(bytes, yl::AsBytes(key), yl::AsBytes(iv));
}

std::optional<yl::Bytes> EncryptUtility::AESDecrypt(std::span<const std::uint8_t> bytes, const std::string& key,
                                                    const std::string& iv) {
  if (!CheckKeyIv(key, iv)) return std::nullopt;
  return yl::Aes::CbcDecrypt(bytes, yl::AsBytes(key), yl::AsBytes(iv));
}

yl::Bytes CompressDecompressUtil::CompressBytes(std::span<const std::uint8_t> rawBytes) {
  return yl::Gzip::Compress(rawBytes);
}

yl::Bytes CompressDecompressUtil::DecompressFormBytes(std::span<const std::uint8_t> compressBytes) {
  return yl::Gzip::Decompress(compressBytes);
}
