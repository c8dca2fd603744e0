#pragma once
// Collector: the runtime's garbage collector (bdwgc: conservative, non-moving, stop-the-world).
// Roots are the registered threads' stacks and registers, the static storage of the program and
// of libraries outside the system's folders, strong GC handles and collector memory reachable
// from them. Threads other than the one that called Initialize must
// be registered before they touch a script object.
#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Object;

// Progress of one collection, with the collector's codes (6: the world is about to be stopped,
// 9: it has been restarted).
enum class CollectorEvent : int32_t
{
    Start = 0,
    MarkStart = 1,
    MarkEnd = 2,
    ReclaimStart = 3,
    ReclaimEnd = 4,
    End = 5,
    PreStopWorld = 6,
    PostStopWorld = 7,
    PreStartWorld = 8,
    PostStartWorld = 9,
};

class Collector
{
public:
    // Called on the collecting thread with the collector's lock held, some events with the world
    // stopped: the callback must not allocate, lock or touch script objects. Null removes it.
    using EventCallback = void (*)(CollectorEvent event);
    static void SetEventCallback(EventCallback callback);

    // Stores a reference into heap or static memory, telling the collector the slot changed
    // (its write barrier); stack slots need no barrier.
    static void StoreReference(void* slot, Object* value);
    // StoreReference into a slot of the value's own type: a slot of another type fails to compile.
    template<class T>
    static void Store(T** slot, T* value) { StoreReference(slot, value); }

    // Full collection.
    static void Collect();
    // Full collection that also returns free heap pages to the system (low-memory path).
    static void CollectAndReleaseMemory();
    // Heap bytes, without pages returned to the system.
    static size_t GetHeapSize();
    // Heap bytes in use (heap size less free bytes).
    static size_t GetUsedHeapSize();
    // Caps the heap at that many bytes, 0 for no cap: an allocation past it answers null, which
    // the runtime raises as OutOfMemoryException. Tests use it to show that a size read from data
    // is refused before it is asked for.
    static void SetMaxHeapSize(size_t bytes);
    // Number of collections since start-up.
    static size_t GetCollectionCount();

    // Incremental collection is off unless switched on, once, at start-up on the main thread
    // (it cannot be switched off again). Then collections advance in steps of about the time
    // slice, which the frame pacer spends in spare frame time.
    static void EnableIncremental();
    static bool IsIncremental();
    // One step; true while the cycle has work left. False at once when not incremental.
    static bool CollectIncrementalStep();
    // Nanoseconds one incremental step may take.
    static int64_t GetIncrementalTimeSlice();
    static void SetIncrementalTimeSlice(int64_t nanoseconds);

    // Makes the calling thread's stack and registers collector roots; first thing in every engine
    // thread's start routine (loading threads too). False when it was registered already.
    static bool RegisterCurrentThread();
    // Last thing before the thread ends; the thread must hold no script object afterwards.
    static void UnregisterCurrentThread();
    static bool IsCurrentThreadRegistered();

    // dlopen for any thread: once the collector runs, collections are held off while the
    // library loads (a registered thread stopped inside dlopen holds the loader's lock, which
    // the collector's walk of the loaded libraries needs). Null with dlerror() set on failure.
    static void* OpenLibrary(const char* path, int flags);
};

// A base for C++ objects made with new whose members hold script objects (test fixtures, which
// the test framework allocates on the malloc heap the collector does not scan): their memory is
// a root, never collected, freed by delete. Containers they own keep their elements in malloc
// memory, which is still not scanned.
class ScannedByCollector
{
public:
    static void* operator new(size_t bytes);
    static void operator delete(void* memory) noexcept;
};
} // namespace Tarnix
