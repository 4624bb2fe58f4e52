#pragma once
// The process's own memory as the system counts it (resident set), and freed heap handed back.
#include <cstddef>

namespace yl::ProcessMemory {

// Resident bytes now and the highest so far (0 where the system does not tell).
size_t ResidentBytes();
size_t PeakResidentBytes();
// Hands freed heap pages back to the system (after a scene change: the old scene's blocks are
// spread through the heap, where the allocator would otherwise keep them).
void ReturnFreed();

}  // namespace yl::ProcessMemory
