#pragma once
// AES-CBC and gzip over byte strings.
//
// Errors: every function here throws yl::CryptoError (a std::runtime_error) with a readable message
// when its input cannot be transformed: a key of the wrong size, an IV that is not 16 bytes, a bad
// padding or a truncated ciphertext, a stream that is not gzip or ends early. Nothing is logged here;
// the caller decides what a failure means.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace yl {

using Bytes = std::vector<std::uint8_t>;

struct CryptoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string ToString(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

struct Aes {
  // The key length picks the variant: 16 -> AES-128, 24 -> AES-192, 32 -> AES-256.
  // PKCS#7 padding; the output of CbcEncrypt is always a non-empty multiple of 16 bytes.
  static Bytes CbcEncrypt(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> key,
                          std::span<const std::uint8_t> iv);
  static Bytes CbcDecrypt(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key,
                          std::span<const std::uint8_t> iv);
  static bool ValidKeySize(std::size_t n) { return n == 16 || n == 24 || n == 32; }
};

struct Gzip {
  // A complete gzip member (RFC 1952 framing) holding the bytes.
  static Bytes Compress(std::span<const std::uint8_t> raw, int level = 6);
  // The bytes inside a gzip stream; concatenated members are joined. Refuses to grow past
  // maxOutput bytes so that a tiny hostile stream cannot exhaust memory.
  static Bytes Decompress(std::span<const std::uint8_t> gz, std::size_t maxOutput = 256u << 20);
};

// Lowercase hex, handy for logs and tests.
std::string ToHex(std::span<const std::uint8_t> b);

}  // namespace yl
