/*
 * Feeds the fuzz input to the encrypted config reader, either as raw file bytes or as text it
 * encrypts first, then looks up a key and dumps the JSON.
 */
#include "fuzz/FuzzKeys.h"
#include "game/core/AppConfig.h"
#include "game/core/EncryptUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file = rest;
  if (PlainMode(data, size)) file = yl::ToString(*EncryptUtility::AESEncrypt(yl::AsBytes(rest), kFuzzKey, kFuzzIV));
  if (auto c = AppConfig::FromFileBytes(file, kFuzzKey, kFuzzIV)) {
    c->GetValue("key");
    nlohmann::json j = *c;
    (void)j.dump();
  }
  return 0;
}
