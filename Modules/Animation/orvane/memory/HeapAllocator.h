#pragma once
// A labelled heap allocator: a value object built on the spot around a label; the caller frees
// each piece through it. Thread-safe as the engine's labelled allocation is.

#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace orvane::memory
{
class HeapAllocator final : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    ~HeapAllocator() = default;

    void* Allocate(size_t size, size_t alignment) override;
    // Null is ignored.
    void Deallocate(void* pointer) override;

    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace orvane::memory
