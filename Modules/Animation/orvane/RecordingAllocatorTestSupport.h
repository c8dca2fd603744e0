#pragma once
// An allocator for the animation runtime's tests: records every allocation's size and alignment
// and counts what is live, freeing through the labelled heap.

#include "Modules/Animation/orvane/memory/HeapAllocator.h"

#include <cstddef>
#include <vector>

class RecordingAllocator final : public RuntimeBaseAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        sizes.push_back(size);
        alignments.push_back(alignment);
        ++live;
        return m_Heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            --live;
        m_Heap.Deallocate(pointer);
    }
    std::vector<size_t> sizes;
    std::vector<size_t> alignments;
    int live = 0;

private:
    orvane::memory::HeapAllocator m_Heap{kMemAnimation};
};
