#pragma once
// The process's own memory as the system counts it (resident set), and the allocator set up so
// that what the game frees goes back to the system: a scene's pictures are large blocks, and the
// allocator's default lets its threshold for giving such blocks their own mapping climb after the
// first ones are freed, after which later pictures land in the heap and stay resident when freed.
#include <cstddef>

namespace yl::ProcessMemory {

// Resident bytes now and the highest so far (0 where the system does not tell).
size_t ResidentBytes();
size_t PeakResidentBytes();
// Fixes the allocator's large-block threshold (called once, early, by Engine::Configure).
void TuneAllocator();
// Hands freed heap pages back to the system (after a scene change).
void ReturnFreed();

}  // namespace yl::ProcessMemory
