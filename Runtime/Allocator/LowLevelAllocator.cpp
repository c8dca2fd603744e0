#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
    // Each thread keeps a few freed small blocks per size class and hands them out again, which
    // spares the system heap's own bookkeeping on the hot path (the allocators above still
    // record every block they hand out). Left out under AddressSanitizer, whose quarantine of
    // freed blocks finds use after free.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kCacheBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool kCacheBlocks = false;
#else
    constexpr bool kCacheBlocks = true;
#endif
#else
    constexpr bool kCacheBlocks = true;
#endif
    // Classes of 16 bytes of usable size; a class keeps at most kBlocksPerClass blocks.
    constexpr size_t kClassCount = 32;
    constexpr size_t kLargestCached = 16 * (kClassCount - 1) + 8;
    constexpr uint32_t kBlocksPerClass = 16;

    struct BlockCache
    {
        void* heads[kClassCount];
        uint32_t counts[kClassCount];
    };

    // The smallest class whose blocks hold size bytes; usable sizes of a class c lie in
    // [16c + 8, 16c + 24).
    inline size_t ClassForRequest(size_t size) { return (size + 7) / 16; }
    inline size_t ClassForUsable(size_t usable) { return (usable - 8) / 16; }

    thread_local BlockCache* t_Cache = nullptr;
    thread_local bool t_CacheClosed = false;

    struct CacheRelease
    {
        ~CacheRelease()
        {
            BlockCache* cache = t_Cache;
            t_Cache = nullptr;
            t_CacheClosed = true; // blocks freed later in the thread's exit go to the heap
            if (cache == nullptr)
                return;
            for (void* block : cache->heads)
            {
                while (block != nullptr)
                {
                    void* next;
                    memcpy(&next, block, sizeof(next));
                    free(block);
                    block = next;
                }
            }
            free(cache);
        }
    };

    BlockCache* Cache()
    {
        if (__builtin_expect(t_Cache != nullptr || t_CacheClosed, 1))
            return t_Cache;
        static thread_local CacheRelease release;
        (void)release;
        t_Cache = static_cast<BlockCache*>(calloc(1, sizeof(BlockCache)));
        t_CacheClosed = t_Cache == nullptr;
        return t_Cache;
    }
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (kCacheBlocks && size <= kLargestCached)
    {
        if (BlockCache* cache = Cache())
        {
            const size_t c = ClassForRequest(size);
            if (void* block = cache->heads[c])
            {
                memcpy(&cache->heads[c], block, sizeof(void*));
                --cache->counts[c];
                return block;
            }
        }
    }
    return malloc(size);
}

void* LowLevelAllocator::Realloc(void* pointer, size_t newSize, size_t oldSize)
{
    (void)oldSize;
    return realloc(pointer, newSize);
}

void LowLevelAllocator::Free(void* pointer, size_t size)
{
    (void)size;
    if (pointer == nullptr)
        return;
    if (kCacheBlocks)
    {
        const size_t usable = malloc_usable_size(pointer);
        if (usable >= 8 && usable <= kLargestCached + 15)
        {
            BlockCache* cache = Cache();
            const size_t c = ClassForUsable(usable);
            if (cache != nullptr && c < kClassCount && cache->counts[c] < kBlocksPerClass)
            {
                memcpy(pointer, &cache->heads[c], sizeof(void*));
                cache->heads[c] = pointer;
                ++cache->counts[c];
                return;
            }
        }
    }
    free(pointer);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (count != 0 && SIZE_MAX / count < size)
    {
        DebugStringToFile("Overflow in memory allocator.", "Runtime/Allocator/MemoryManager", 926, LogMode::kFatalError);
        return nullptr;
    }
    void* memory = Malloc(count * size);
    if (memory != nullptr)
        memset(memory, 0, count * size);
    return memory;
}
