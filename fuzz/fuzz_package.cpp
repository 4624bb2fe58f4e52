/*
 * Opens the fuzz input as an asset package held in memory and reads every entry the package itself
 * lists.
 */
#include "engine/assets/AssetPackage.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  auto p = yl::AssetPackage::OpenFromMemory({data, size}, "yl.ink-bamboo.7Qv2xR9mLd4T", "fuzz");
  if (!p) return 0;
  for (const auto& name : p->ListNames()) {
    auto bytes = p->ReadBytes(name);
    (void)bytes;
  }
  return 0;
}
