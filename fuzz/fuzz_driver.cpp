#include "engine/driver/Driver.h"
#include "fuzz/FuzzKeys.h"

// A driver script is read and every line parsed before anything runs: a script either loads or
// is refused with the line at fault, in bounded time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  yl::DriverSystem driver;
  driver.quitAtEnd = false;
  std::string error;
  if (!driver.Load(text, "fuzz.drive", error) && error.empty()) __builtin_trap();
  return 0;
}
