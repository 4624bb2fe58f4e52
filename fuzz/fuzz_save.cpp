/*
 * Decodes the fuzz input as a save, raw or encrypted here first, and checks that an accepted
 * record survives another round of encoding and decoding.
 */
#include "fuzz/FuzzKeys.h"
#include "game/core/EncryptUtility.h"
#include "game/save/SaveCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  yl::Bytes file(rest.begin(), rest.end());
  if (PlainMode(data, size)) file = *EncryptUtility::AESEncrypt(yl::AsBytes(rest), kFuzzKey, kFuzzIV);
  try {
    GameData d = SaveCodec::Decode(file, kFuzzKey, kFuzzIV);
    // Whatever loads must save and load back to the same record.
    auto again = SaveCodec::Decode(*SaveCodec::Encode(d, kFuzzKey, kFuzzIV), kFuzzKey, kFuzzIV);
    // A trap ends the process instead of throwing, so the catch below cannot swallow a mismatch.
    if (!(again == d)) __builtin_trap();
    (void)d.ToString();
  } catch (const std::exception&) {
  }
  return 0;
}
