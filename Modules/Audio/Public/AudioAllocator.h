#pragma once
// The audio module's allocator object: blocks from the engine allocator under one label, handed
// to code that takes an allocator (the mixers hold one under their own label). Any thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

namespace audio::memory
{
class HeapAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    virtual ~HeapAllocator() = default;

    // Null when the engine allocator has no block of that size.
    virtual void* Allocate(size_t size, size_t alignment);
    // Null is ignored.
    virtual void Free(void* pointer);

    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace audio::memory
