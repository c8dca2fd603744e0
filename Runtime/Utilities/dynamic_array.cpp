#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>

namespace DynamicArrayStorage
{
    namespace
    {
        const char* const kFile = "Runtime/Utilities/dynamic_array";
        const int kLineAllocate = 69;
        const int kLineReallocate = 77;

        // SIZE_MAX, which the memory manager refuses as an overflow, when the bytes do not fit
        // a size_t or the count does not fit the capacity word (one bit is the ownership flag).
        size_t ByteSize(size_t count, size_t elementSize)
        {
            size_t bytes;
            if (count > (SIZE_MAX >> 1) || __builtin_mul_overflow(count, elementSize, &bytes))
                return SIZE_MAX;
            return bytes;
        }
    }

    void* Allocate(size_t count, size_t elementSize, size_t alignment, MemLabelId label)
    {
        return AllocateLabelled(ByteSize(count, elementSize), alignment, label, 0, kFile, kLineAllocate);
    }

    void* Reallocate(void* ptr, size_t count, size_t elementSize, size_t alignment, MemLabelId label)
    {
        return ReallocateLabelled(ptr, ByteSize(count, elementSize), alignment, label, 0, kFile, kLineReallocate);
    }

    void Free(void* ptr, MemLabelId label)
    {
        FreeLabelled(ptr, label);
    }
}
