#include <cstdlib>

#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  // The store reads and writes nothing but the fuzz input: open it once on an empty folder.
  static bool opened = [] {
    char tmpl[] = "/tmp/yl_fuzz_prefs_XXXXXX";
    yl::Prefs::Open(mkdtemp(tmpl) ? tmpl : "/tmp");
    return true;
  }();
  (void)opened;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (yl::Prefs::LoadFromText(text)) {
    yl::Prefs::GetInt("BGMVOLUME");
    yl::Prefs::GetFloat("BGMVOLUME");
    yl::Prefs::GetString("startpv");
  }
  return 0;
}
