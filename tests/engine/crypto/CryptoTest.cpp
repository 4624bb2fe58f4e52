/*
 * Checks AES-CBC and gzip helpers with known answers, round trips and damaged input. The AES tests
 * go from published vectors to padding lengths to refusals, so a failure in the first points at
 * the cipher and one in the second alone at the padding. Refused input is expected to surface as
 * yl::CryptoError. The tests share nothing but constants and can run in any order.
 */
#include "engine/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Takes two digits per byte and drops an odd last one: "0a1" gives the single byte 0x0a. A pair
// that does not start with a hex digit makes std::stoi throw, which is acceptable for constants.
yl::Bytes FromHex(std::string_view hex) {
  yl::Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// NIST SP 800-38A, F.2.1 / F.2.3 / F.2.5 (CBC encrypt), same IV and plaintext for all three.
constexpr std::string_view kIv = "000102030405060708090a0b0c0d0e0f";
constexpr std::string_view kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

struct Vector {
  const char* name;
  std::string_view key, cipher;
};
// Keys of 16, 24 and 32 bytes: the key's length is what selects the AES variant, as CbcEncrypt
// gets no other hint.
const Vector kVectors[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(Aes, MatchesNistCbcVectorsAndAddsOnePaddingBlock) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.name);
    auto key = FromHex(v.key), iv = FromHex(kIv), plain = FromHex(kPlain);
    auto out = yl::Aes::CbcEncrypt(plain, key, iv);
    // 64 bytes of whole blocks, so PKCS#7 appends a full block of 0x10 after the NIST blocks.
    ASSERT_EQ(out.size(), 80u);
    // The vectors do not cover the padding block, so it is left out here and checked by the
    // decryption below.
    EXPECT_EQ(yl::ToHex(std::span(out).first(64)), v.cipher);
    EXPECT_EQ(yl::Aes::CbcDecrypt(out, key, iv), plain);
  }
}

TEST(Aes, PaddingRoundTripsEveryLengthAroundABlock) {
  std::string key = "kfeq7tuzr9mvbhxo", iv = "pzn5yrkacumt8lvw";
  std::mt19937 rng(7);
  // 0 to 33 covers empty input and one byte below, at and above both one and two blocks.
  for (std::size_t n = 0; n <= 33; ++n) {
    yl::Bytes plain(n);
    for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
    auto c = yl::Aes::CbcEncrypt(plain, yl::AsBytes(key), yl::AsBytes(iv));
    // Padding adds 1 to 16 bytes: 15 bytes become 16, but 16 become 32.
    EXPECT_EQ(c.size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(yl::Aes::CbcDecrypt(c, yl::AsBytes(key), yl::AsBytes(iv)), plain) << n;
  }
}

TEST(Aes, RejectsBadKeysIvsAndCiphertexts) {
  std::string good = "0123456789abcdef";
  yl::Bytes data(20, 1);
  EXPECT_THROW(yl::Aes::CbcEncrypt(data, yl::AsBytes("short"), yl::AsBytes(good)), yl::CryptoError);
  EXPECT_THROW(yl::Aes::CbcEncrypt(data, yl::AsBytes(good), yl::AsBytes("0123456789abcdefg")),
               yl::CryptoError);
  auto c = yl::Aes::CbcEncrypt(data, yl::AsBytes(good), yl::AsBytes(good));
  // Truncated, empty, and decrypted under another key: all must throw rather than return junk.
  EXPECT_THROW(yl::Aes::CbcDecrypt(std::span(c).first(c.size() - 1), yl::AsBytes(good), yl::AsBytes(good)),
               yl::CryptoError);
  EXPECT_THROW(yl::Aes::CbcDecrypt({}, yl::AsBytes(good), yl::AsBytes(good)), yl::CryptoError);
  int wrongKeyAccepted = 0;
  // A wrong key can by chance leave a valid padding byte, so a return is tolerated and only one
  // equal to the plaintext counts.
  for (int i = 0; i < 50; ++i) {
    // Fourteen characters plus a number from 10 to 59 keep the key at 16 bytes.
    std::string other = "fedcba98765432" + std::to_string(10 + i);
    try {
      auto p = yl::Aes::CbcDecrypt(c, yl::AsBytes(other), yl::AsBytes(good));
      wrongKeyAccepted += p == data;
    } catch (const yl::CryptoError&) {
    }
  }
  EXPECT_EQ(wrongKeyAccepted, 0);
}

TEST(Gzip, RoundTripsAndIsRealGzip) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "笔毡笋 " + std::to_string(i);
  auto gz = yl::Gzip::Compress(yl::AsBytes(text));
  // A gzip header takes 10 bytes and the trailer 8.
  ASSERT_GE(gz.size(), 18u);
  EXPECT_EQ(gz[0], 0x1f);
  EXPECT_EQ(gz[1], 0x8b);
  EXPECT_LT(gz.size(), text.size() / 2);
  EXPECT_EQ(yl::ToString(yl::Gzip::Decompress(gz)), text);
  EXPECT_EQ(yl::Gzip::Decompress(yl::Gzip::Compress({})).size(), 0u);

  // Two members back to back read as one stream (what `cat a.gz b.gz` yields).
  auto a = yl::Gzip::Compress(yl::AsBytes("left|")), b = yl::Gzip::Compress(yl::AsBytes("right"));
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(yl::ToString(yl::Gzip::Decompress(a)), "left|right");
}

TEST(Gzip, RejectsDamagedStreams) {
  auto gz = yl::Gzip::Compress(yl::AsBytes(std::string(5000, 'x') + "tail"));
  EXPECT_THROW(yl::Gzip::Decompress({}), yl::CryptoError);
  EXPECT_THROW(yl::Gzip::Decompress(yl::AsBytes("plain text, not gzip at all")), yl::CryptoError);
  EXPECT_THROW(yl::Gzip::Decompress(std::span(gz).first(gz.size() - 3)), yl::CryptoError);
  auto flipped = gz;
  // The trailer is four CRC bytes, then four of length, so size - 6 is the third CRC byte.
  flipped[flipped.size() - 6] ^= 0x55;  // CRC32 of the trailer
  EXPECT_THROW(yl::Gzip::Decompress(flipped), yl::CryptoError);
  // A bomb: a small stream of many zeros beyond the limit.
  auto bomb = yl::Gzip::Compress(yl::Bytes(1 << 20, 0));
  EXPECT_THROW(yl::Gzip::Decompress(bomb, 1000), yl::CryptoError);
}

}  // namespace
