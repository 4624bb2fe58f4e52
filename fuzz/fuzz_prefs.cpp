#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (yl::Prefs::LoadFromText(text)) {
    yl::Prefs::GetInt("BGMVOLUME");
    yl::Prefs::GetFloat("BGMVOLUME");
    yl::Prefs::GetString("startpv");
  }
  return 0;
}
