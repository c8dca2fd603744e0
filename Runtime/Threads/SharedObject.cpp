#include "Runtime/Threads/SharedObject.h"

#include "Runtime/Allocator/MemoryManager.h"

void SharedObject::ReleaseReferences(SharedObject* object, int32_t count)
{
    if (object == nullptr)
        return;
    // acq_rel rather than release plus an acquire fence: same ordering, and ThreadSanitizer
    // follows it (it does not model stand-alone fences).
    if (object->m_RefCount.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    const MemLabelId label = object->m_Label;
    object->~SharedObject();
    FreeLabelled(object, label);
}
