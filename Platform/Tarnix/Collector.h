#pragma once
// Collector: the runtime's garbage collector (bdwgc: conservative, non-moving, stop-the-world).
// Roots are the registered threads' stacks and registers, static storage, strong GC handles and
// collector memory reachable from them. Threads other than the one that called Initialize must
// be registered before they touch a script object.
#include <cstddef>

namespace Tarnix
{
class Collector
{
public:
    // Full collection.
    static void Collect();
    // Full collection that also returns free heap pages to the system (low-memory path).
    static void CollectAndReleaseMemory();
    // Heap bytes, without pages returned to the system.
    static size_t GetHeapSize();
    // Heap bytes in use (heap size less free bytes).
    static size_t GetUsedHeapSize();
    // Number of collections since start-up.
    static size_t GetCollectionCount();

    // Makes the calling thread's stack and registers collector roots; first thing in every engine
    // thread's start routine (loading threads too). False when it was registered already.
    static bool RegisterCurrentThread();
    // Last thing before the thread ends; the thread must hold no script object afterwards.
    static void UnregisterCurrentThread();
    static bool IsCurrentThreadRegistered();
};
} // namespace Tarnix
