/*
 * Keeps the allocator macros out of the template header by passing raw table storage through two
 * plain functions.
 */
#include "Runtime/Core/Containers/hash_set.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace core
{
    namespace hash_set_detail
    {
        void* AllocateBuckets(size_t bytes, size_t alignment, MemLabelId label)
        {
            return TRELM_MALLOC_ALIGNED(label, bytes, alignment);
        }

        // Runs no destructors: rebuild and release must destroy the live elements first.
        void FreeBuckets(void* buckets, MemLabelId label)
        {
            TRELM_FREE(label, buckets);
        }
    }
}
