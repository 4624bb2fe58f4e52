/*
 * Turns byte spans into new byte vectors with OpenSSL and zlib, and throws CryptoError when a step
 * fails. Both AES directions go through one routine that checks key, IV and length before it
 * touches OpenSSL, then runs init, update and final in that order. Compress writes one gzip member
 * with a single deflate call, while Decompress walks the members one after another and checks the
 * output limit as it grows. Nothing is kept between calls.
 */
#include "engine/crypto/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

namespace yl {
namespace {

const EVP_CIPHER* CipherFor(std::size_t keySize) {
  switch (keySize) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
  }
}

// Takes the oldest entry of the thread's OpenSSL error queue for the text, then empties the queue,
// so a later failure does not report a leftover of this one. With an empty queue the message is
// just the given text.
std::string OpenSslError(const char* what) {
  std::string msg = what;
  if (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    msg += ": ";
    msg += buf;
  }
  ERR_clear_error();
  return msg;
}

Bytes CbcRun(std::span<const std::uint8_t> in, std::span<const std::uint8_t> key,
             std::span<const std::uint8_t> iv, bool encrypt) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (!cipher)
    throw CryptoError("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
  if (iv.size() != 16) throw CryptoError("AES IV must be 16 bytes, got " + std::to_string(iv.size()));
  // Padded ciphertext holds at least one whole block, so 0 or 20 bytes are refused here. Plaintext
  // may have any length, even none.
  if (!encrypt && (in.empty() || in.size() % 16 != 0))
    throw CryptoError("AES ciphertext length " + std::to_string(in.size()) +
                      " is not a positive multiple of 16");

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       &EVP_CIPHER_CTX_free);
  if (!ctx) throw CryptoError(OpenSslError("EVP_CIPHER_CTX_new failed"));
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    throw CryptoError(OpenSslError("AES init failed"));

  // PKCS#7 padding adds 1 to 16 bytes, so 16 bytes of input encrypt to 32 and this size is enough.
  // The resize at the end cuts it to what was written.
  Bytes out(in.size() + 16);
  int n1 = 0, n2 = 0;
  // EVP takes int lengths; feed large inputs in pieces.
  std::size_t done = 0, written = 0;
  // 2^30 fits in an int and is a multiple of the 16-byte block. The context carries the chaining
  // from one piece to the next, so the split does not show in the result.
  constexpr std::size_t kChunk = 1u << 30;
  while (done < in.size()) {
    std::size_t len = std::min(kChunk, in.size() - done);
    if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n1, in.data() + done,
                         static_cast<int>(len)) != 1)
      throw CryptoError(OpenSslError("AES update failed"));
    done += len;
    written += static_cast<std::size_t>(n1);
  }
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &n2) != 1)
    throw CryptoError(OpenSslError(encrypt ? "AES final block failed"
                                           : "AES decryption failed (bad padding: wrong key/IV or damaged data)"));
  out.resize(written + static_cast<std::size_t>(n2));
  return out;
}

}  // namespace

Bytes Aes::CbcEncrypt(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> key,
                      std::span<const std::uint8_t> iv) {
  return CbcRun(plain, key, iv, true);
}

Bytes Aes::CbcDecrypt(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key,
                      std::span<const std::uint8_t> iv) {
  return CbcRun(cipher, key, iv, false);
}

Bytes Gzip::Compress(std::span<const std::uint8_t> raw, int level) {
  z_stream zs{};
  // 15 window bits + 16 selects the gzip wrapper.
  if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw CryptoError("gzip: deflateInit2 failed");
  // deflateBound gives the worst case for these settings, which lets one deflate call with
  // Z_FINISH reach Z_STREAM_END. Another return code is treated as a failure below.
  Bytes out(deflateBound(&zs, static_cast<uLong>(raw.size())) + 32);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  std::size_t total = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw CryptoError("gzip: deflate did not finish");
  out.resize(total);
  return out;
}

Bytes Gzip::Decompress(std::span<const std::uint8_t> gz, std::size_t maxOutput) {
  // A gzip member has a header of at least 10 bytes and a trailer of 8, so fewer than 18 bytes
  // cannot hold one.
  if (gz.size() < 18) throw CryptoError("gzip: stream of " + std::to_string(gz.size()) + " bytes is too short");
  if (gz[0] != 0x1f || gz[1] != 0x8b) throw CryptoError("gzip: missing gzip header");
  Bytes out;
  std::size_t pos = 0;
  std::uint8_t buf[16384];
  while (pos < gz.size()) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw CryptoError("gzip: inflateInit2 failed");
    zs.next_in = const_cast<Bytef*>(gz.data() + pos);
    zs.avail_in = static_cast<uInt>(gz.size() - pos);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      zs.next_out = buf;
      zs.avail_out = sizeof buf;
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        std::string msg = zs.msg ? zs.msg : (rc == Z_BUF_ERROR ? "stream ends early" : "inflate error");
        inflateEnd(&zs);
        throw CryptoError("gzip: " + msg);
      }
      std::size_t got = sizeof buf - zs.avail_out;
      // Checked before the append, so out does not grow past maxOutput. The zlib state has no
      // destructor, hence the inflateEnd before each throw in this loop.
      if (out.size() + got > maxOutput) {
        inflateEnd(&zs);
        throw CryptoError("gzip: output exceeds " + std::to_string(maxOutput) + " bytes");
      }
      out.insert(out.end(), buf, buf + got);
      if (rc == Z_OK && zs.avail_in == 0 && got == 0) {
        inflateEnd(&zs);
        throw CryptoError("gzip: stream ends early");
      }
    }
    // total_in counts what this member used, trailer included, so pos lands on the byte after it,
    // where padding or another member may begin.
    pos += zs.total_in;
    inflateEnd(&zs);
    // Trailing zero padding after the last member is tolerated, anything else starts a new member.
    while (pos < gz.size() && gz[pos] == 0) ++pos;
    if (pos < gz.size() && (gz.size() - pos < 2 || gz[pos] != 0x1f || gz[pos + 1] != 0x8b))
      throw CryptoError("gzip: trailing garbage after the stream");
  }
  return out;
}

std::string ToHex(std::span<const std::uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (auto c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

}  // namespace yl
