#include "Platform/Tarnix/Collector.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Hooks.h"

#include <gc/gc.h>

#include <cstring>

namespace Tarnix
{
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

size_t Collector::GetCollectionCount()
{
    return GC_get_gc_no();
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
    if (memory)
        std::memset(memory, 0, size);
    return memory;
}
} // namespace Tarnix
