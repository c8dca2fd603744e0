#pragma once
// Collector allocation for the runtime's own files; not for other areas.
#include <cstddef>

namespace Tarnix
{
// Zeroed collector memory. Scanned memory is traced for references; atomic memory is not (only
// for objects that hold none). Null when the collector is out of memory.
void* AllocateScanned(size_t size);
void* AllocateAtomic(size_t size);
} // namespace Tarnix
