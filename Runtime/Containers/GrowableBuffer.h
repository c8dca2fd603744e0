#pragma once
// GrowableBuffer: a labelled byte buffer, 64-byte aligned. Appending grows the capacity by at
// least the grow size (doubling when that is more), so repeated appends are amortised.
// A copy has the source's label, capacity, size and grow size. Not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

class GrowableBuffer
{
public:
    explicit GrowableBuffer(MemLabelId label, size_t growSize = 4096);
    GrowableBuffer(const GrowableBuffer& source);
    GrowableBuffer& operator=(const GrowableBuffer& source);
    ~GrowableBuffer();

    // bytes may lie in this buffer. A size that cannot be allocated is reported by the memory
    // manager and leaves the buffer unchanged.
    void Append(const void* bytes, size_t length);
    void Clear() { m_Size = 0; }

    const void* GetData() const { return m_Data; }
    void* GetData() { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetGrowSize() const { return m_GrowSize; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    void CopyFrom(const GrowableBuffer& source);
    void Free();

    MemLabelId m_Label;
    void* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_GrowSize;
};
