/*
 * Holds bytes in one aligned block and reallocates it when an append does not fit. Copy
 * construction and assignment share CopyFrom, which overwrites the pointer without freeing
 * anything, so a block already held has to go through Free first. The size never exceeds the
 * capacity, so the free space computed in Append cannot wrap.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>
#include <cstring>

namespace
{
    const size_t kAlignment = 64;
}

GrowableBuffer::GrowableBuffer(MemLabelId label, size_t growSize)
    : m_Label(label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_GrowSize(growSize > 0 ? growSize : 1)
{
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& source)
    : m_Label(source.m_Label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_GrowSize(source.m_GrowSize)
{
    CopyFrom(source);
}

GrowableBuffer& GrowableBuffer::operator=(const GrowableBuffer& source)
{
    if (&source != this)
    {
        // The block is freed while m_Label is still the one it was allocated under.
        Free();
        m_Label = source.m_Label;
        m_GrowSize = source.m_GrowSize;
        CopyFrom(source);
    }
    return *this;
}

GrowableBuffer::~GrowableBuffer()
{
    Free();
}

void GrowableBuffer::CopyFrom(const GrowableBuffer& source)
{
    m_Capacity = source.m_Capacity;
    m_Size = source.m_Size;
    if (m_Capacity == 0)
        return;
    m_Data = TRELM_MALLOC_ALIGNED(m_Label, m_Capacity, kAlignment);
    memcpy(m_Data, source.m_Data, m_Size);
}

void GrowableBuffer::Free()
{
    if (m_Data != nullptr)
        TRELM_FREE(m_Label, m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}

void GrowableBuffer::Append(const void* bytes, size_t length)
{
    // Subtracting keeps the test from wrapping, which m_Size + length could do for a huge length.
    if (length > m_Capacity - m_Size)
    {
        // Sums that overflow ask for SIZE_MAX, which the memory manager refuses with its report.
        size_t needed, capacity;
        if (__builtin_add_overflow(m_Size, length, &needed))
            needed = SIZE_MAX;
        // With a grow size of 16 the capacity goes 0, 16, 32, 64; a full 64 that must take 100
        // more gets 164, not 128.
        if (__builtin_add_overflow(m_Capacity, m_GrowSize > m_Capacity ? m_GrowSize : m_Capacity, &capacity))
            capacity = SIZE_MAX;
        if (capacity < needed)
            capacity = needed;
        // The bytes may be our own, which the reallocation may move.
        const uintptr_t source = reinterpret_cast<uintptr_t>(bytes);
        // Kept as a number, since m_Data is replaced before the offset is taken.
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_Data);
        const bool fromSelf = m_Data != nullptr && source >= base && source < base + m_Size;
        void* data = TRELM_REALLOC_ALIGNED(m_Label, m_Data, capacity, kAlignment);
        if (data == nullptr)
            return;   // reported; the buffer is unchanged
        m_Data = data;
        m_Capacity = capacity;
        if (fromSelf)
            bytes = static_cast<const char*>(m_Data) + (source - base);
    }
    memmove(static_cast<char*>(m_Data) + m_Size, bytes, length);
    m_Size += length;
}
