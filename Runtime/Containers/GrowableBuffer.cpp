#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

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
    if (m_Size + length > m_Capacity)
    {
        size_t capacity = m_Capacity + (m_GrowSize > m_Capacity ? m_GrowSize : m_Capacity);
        if (capacity < m_Size + length)
            capacity = m_Size + length;
        m_Data = TRELM_REALLOC_ALIGNED(m_Label, m_Data, capacity, kAlignment);
        m_Capacity = capacity;
    }
    memcpy(static_cast<char*>(m_Data) + m_Size, bytes, length);
    m_Size += length;
}
