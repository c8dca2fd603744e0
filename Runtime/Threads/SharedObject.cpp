#include "Runtime/Threads/SharedObject.h"

#include "Runtime/Allocator/MemoryManager.h"

void SharedObject::ReleaseReference(SharedObject* object)
{
    if (object == nullptr)
        return;
    if (object->m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_acquire);
    const MemLabelId label = object->m_Label;
    object->~SharedObject();
    FreeLabelled(object, label);
}
