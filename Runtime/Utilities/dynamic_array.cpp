#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace DynamicArrayStorage
{
    namespace
    {
        const char* const kFile = "Runtime/Utilities/dynamic_array";
        const int kLineAllocate = 69;
        const int kLineReallocate = 77;
    }

    void* Allocate(size_t bytes, size_t alignment, MemLabelId label)
    {
        return AllocateLabelled(bytes, alignment, label, 0, kFile, kLineAllocate);
    }

    void* Reallocate(void* ptr, size_t bytes, size_t alignment, MemLabelId label)
    {
        return ReallocateLabelled(ptr, bytes, alignment, label, 0, kFile, kLineReallocate);
    }

    void Free(void* ptr, MemLabelId label)
    {
        FreeLabelled(ptr, label);
    }
}
