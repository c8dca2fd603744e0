/*
 * Allocates shared records and frees them when the last reference goes.
 */
#include "Runtime/Utilities/WeakPtr.h"

#include "Runtime/Allocator/MemoryManager.h"

void* WeakPtrSharedData::Allocate(size_t size, size_t alignment, MemLabelId label)
{
    return TRELM_MALLOC_ALIGNED(label, size, alignment);
}

void WeakPtrSharedData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label lives inside the record, so it is copied before the destructor runs.
    const MemLabelId label = m_Label;
    this->~WeakPtrSharedData();
    TRELM_FREE(label, this);
}
