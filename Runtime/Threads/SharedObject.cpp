#include "Runtime/Threads/SharedObject.h"

#include "Runtime/Allocator/MemoryManager.h"

void SharedObject::ReleaseReference(SharedObject* object)
{
    if (object == nullptr)
        return;
    // acq_rel rather than release plus an acquire fence: same ordering, and ThreadSanitizer
    // follows it (it does not model stand-alone fences).
    if (object->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId label = object->m_Label;
    object->~SharedObject();
    FreeLabelled(object, label);
}
