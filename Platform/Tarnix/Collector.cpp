/*
 * Puts the runtime's collector interface on top of bdwgc: allocation, collections, incremental
 * steps, events, thread registration and the choice of libraries whose static data is scanned.
 * Most methods are thin calls into the library, with units and result codes converted on the way.
 * The root filter has to be installed before the collector starts, and a thread has to register
 * before it touches script objects. The event callback and the thread key counter are the state
 * kept here; the rest lives in the library.
 */
#include "Platform/Tarnix/Collector.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Hooks.h"

#include <gc/gc.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace Tarnix
{
void Collector::StoreReference(void* slot, Object* value)
{
    GC_ptr_store_and_dirty(slot, value);
}

void* ScannedByCollector::operator new(size_t bytes)
{
    void* memory = GC_MALLOC_UNCOLLECTABLE(bytes);
    // A plain operator new must not return null, so running out of memory becomes bad_alloc.
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void ScannedByCollector::operator delete(void* memory) noexcept
{
    GC_FREE(memory);
}

void Collector::Collect()
{
    GC_gcollect();
}

void Collector::CollectAndReleaseMemory()
{
    GC_gcollect_and_unmap();
}

size_t Collector::GetHeapSize()
{
    return GC_get_heap_size();
}

size_t Collector::GetUsedHeapSize()
{
    return GC_get_heap_size() - GC_get_free_bytes();
}

void Collector::SetMaxHeapSize(size_t bytes)
{
    GC_set_max_heap_size(bytes);
}

size_t Collector::GetCollectionCount()
{
    return GC_get_gc_no();
}

namespace
{
Collector::EventCallback s_EventCallback = nullptr;

void GC_CALLBACK ForwardEvent(GC_EventType event)
{
    // The library also reports the suspending and resuming of single threads, with codes above
    // this one; CollectorEvent has no values for them.
    if (event > GC_EVENT_POST_START_WORLD)
        return;
    if (Collector::EventCallback callback = s_EventCallback)
        callback(static_cast<CollectorEvent>(event));
}
} // namespace

void Collector::SetEventCallback(EventCallback callback)
{
    // Set before the forwarder is installed, so the first event already finds it. On removal, an
    // event that still arrives finds null and does nothing.
    s_EventCallback = callback;
    GC_set_on_collection_event(callback ? &ForwardEvent : nullptr);
}

void Collector::EnableIncremental()
{
    GC_enable_incremental();
}

bool Collector::IsIncremental()
{
    return GC_is_incremental_mode() != 0;
}

bool Collector::CollectIncrementalStep()
{
    return IsIncremental() && GC_collect_a_little() != 0;
}

int64_t Collector::GetIncrementalTimeSlice()
{
    GC_timeval_s limit = GC_get_time_limit_tv();
    if (limit.tv_ms == GC_TIME_UNLIMITED)
        return INT64_MAX;
    // 5 ms and 250000 ns give 5250000.
    return static_cast<int64_t>(limit.tv_ms) * 1000000 + static_cast<int64_t>(limit.tv_nsec);
}

void Collector::SetIncrementalTimeSlice(int64_t nanoseconds)
{
    // INT64_MAX is what the getter answers for no limit: a saved slice restores exactly.
    if (nanoseconds == INT64_MAX)
    {
        GC_set_time_limit_tv(GC_timeval_s{GC_TIME_UNLIMITED, 0});
        return;
    }
    if (nanoseconds < 0)
        nanoseconds = 0;
    GC_timeval_s limit;
    limit.tv_ms = static_cast<unsigned long>(nanoseconds / 1000000);
    limit.tv_nsec = static_cast<unsigned long>(nanoseconds % 1000000);
    // A huge finite slice is held one millisecond below the library's mark for no limit, so it
    // never turns into unlimited.
    if (limit.tv_ms >= GC_TIME_UNLIMITED)
        limit = {GC_TIME_UNLIMITED - 1, 0};
    GC_set_time_limit_tv(limit);
}

void* Collector::OpenLibrary(const char* path, int flags)
{
    // Before the collector is initialised there are no collections to hold off, so plain dlopen
    // does.
    return GC_is_init_called() != 0 ? GC_dlopen(path, flags) : dlopen(path, flags);
}

bool Collector::RegisterCurrentThread()
{
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
    {
        TARNIX_LOG_ERROR("Tarnix: the stack of the calling thread cannot be found; it stays unregistered");
        return false;
    }
    return GC_register_my_thread(&base) == GC_SUCCESS;
}

void Collector::UnregisterCurrentThread()
{
    GC_unregister_my_thread();
}

bool Collector::IsCurrentThreadRegistered()
{
    return GC_thread_is_registered() != 0;
}

void* AllocateScanned(size_t size)
{
    return GC_MALLOC(size); // zeroed by the collector
}

void* AllocateAtomic(size_t size)
{
    void* memory = GC_MALLOC_ATOMIC(size);
    // Unlike GC_MALLOC, the atomic allocator does not clear its memory.
    if (memory)
        std::memset(memory, 0, size);
    return memory;
}

uintptr_t CurrentThreadKey()
{
    // From a counter, not an address: a later thread may get an ended thread's thread-local
    // block again and must not inherit its monitors or initialiser runs.
    static std::atomic<uintptr_t> s_NextKey{1};
    thread_local uintptr_t t_Key = 0;
    // 0 marks a thread without a key yet, which is why the counter starts at 1. Relaxed order is
    // enough, as only uniqueness matters.
    if (t_Key == 0)
        t_Key = s_NextKey.fetch_add(1, std::memory_order_relaxed);
    return t_Key;
}

bool ScansStaticRootsOf(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return true;
    const char* slash = std::strrchr(path, '/');
    // Tested before the folders, since this library usually sits in one of them. Eight characters
    // match "libgc.so.1" but not "libgcc_s.so.1".
    if (std::strncmp(slash != nullptr ? slash + 1 : path, "libgc.so", 8) == 0)
        return true;
    static const char* const kSystemFolders[] = { "/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/" };
    // Folders match only from the start of the path, so "/opt/game/lib/libplugin.so" is still
    // scanned.
    for (const char* folder : kSystemFolders)
        if (std::strncmp(path, folder, std::strlen(folder)) == 0)
            return false;
    return true;
}

namespace
{
    int GC_CALLBACK FilterStaticRoots(const char* path, void*, size_t)
    {
        return ScansStaticRootsOf(path) ? 1 : 0;
    }
}

void InstallStaticRootsFilter()
{
    GC_register_has_static_roots_callback(&FilterStaticRoots);
}
} // namespace Tarnix
