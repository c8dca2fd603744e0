#include "Platform/Foundation/NSData.h"

NSData::NSData(const void* bytes, size_t length)
    : m_Bytes(static_cast<const char*>(bytes), length), m_Pointer(m_Bytes.data()), m_Length(length)
{
}

NSData::NSData(void* bytes, size_t length, Deallocator deallocator)
    : m_Pointer(bytes), m_Length(length), m_Deallocator(std::move(deallocator))
{
}

NSData::~NSData()
{
    if (m_Deallocator)
        m_Deallocator(const_cast<void*>(m_Pointer), m_Length);
}

void NSData::enumerateByteRangesUsingBlock(const std::function<void(const void* bytes, NSRange range, bool* stop)>& block) const
{
    if (m_Length == 0)
        return;
    bool stop = false;
    block(m_Pointer, NSRange{0, m_Length}, &stop);
}
