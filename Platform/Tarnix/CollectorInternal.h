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

// Whether a collection scans a loaded file's writable segments for references: the program's
// own (an empty or null path), the collector's library ("libgc.so...") and any library outside
// the system's library folders, such as a bundle's plug-ins; not the system's libraries (the
// driver, LLVM, codecs: most of the player's libraries), which hold no script references, and
// whose data every collection walked page by page.
bool ScansStaticRootsOf(const char* path);
// Gives the collector that filter; called before it starts.
void InstallStaticRootsFilter();
} // namespace Tarnix
