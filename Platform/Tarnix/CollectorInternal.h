#pragma once
// Collector allocation and thread identity for the runtime's own files; not for other areas.
#include <cstddef>
#include <cstdint>

namespace Tarnix
{
// Zeroed collector memory. Scanned memory is traced for references; atomic memory is not (only
// for objects that hold none). Null when the collector is out of memory.
void* AllocateScanned(size_t size);
void* AllocateAtomic(size_t size);

// The calling thread's identity: never 0, never given to another thread, even after it ended.
uintptr_t CurrentThreadKey();
} // namespace Tarnix
