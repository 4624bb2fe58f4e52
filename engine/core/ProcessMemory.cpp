#include "engine/core/ProcessMemory.h"

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace yl::ProcessMemory {

namespace {
// A "Name:   1234 kB" line of /proc/self/status, in bytes.
size_t StatusField(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  size_t n = std::strlen(field), kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      std::sscanf(line + n + 1, "%zu", &kb);
      break;
    }
  std::fclose(f);
  return kb * 1024;
}
}  // namespace

size_t ResidentBytes() {
  // statm is one short line: cheap enough to read every frame.
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  size_t size = 0, resident = 0;
  int got = std::fscanf(f, "%zu %zu", &size, &resident);
  std::fclose(f);
  return got == 2 ? resident * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

size_t PeakResidentBytes() { return StatusField("VmHWM"); }

void ReturnFreed() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace yl::ProcessMemory
