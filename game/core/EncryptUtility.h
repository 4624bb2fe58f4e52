#pragma once
// AES-CBC/PKCS#7 of the configuration and save files. Key and IV are the UTF-8 bytes of strings.
// A key that is not 16/24/32 bytes or an IV that is not 16 bytes logs its error and gives nullopt;
// a failed transformation (a padding error while decrypting) throws yl::CryptoError.
#include <optional>
#include <string>

#include "engine/crypto/Crypto.h"

struct EncryptUtility {
  static std::optional<yl::Bytes> AESEncrypt(std::span<const std::uint8_t> bytes, const std::string& key,
                                             const std::string& iv);
  static std::optional<yl::Bytes> AESDecrypt(std::span<const std::uint8_t> bytes, const std::string& key,
                                             const std::string& iv);
};

struct CompressDecompressUtil {
  static yl::Bytes CompressBytes(std::span<const std::uint8_t> rawBytes);
  // Throws yl::CryptoError when the bytes are not a whole gzip stream.
  static yl::Bytes DecompressFormBytes(std::span<const std::uint8_t> compressBytes);
};
