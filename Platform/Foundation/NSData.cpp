#include "Platform/Foundation/NSData.h"

NSData::NSData(const void* bytes, size_t length)
    : m_Bytes(static_cast<const char*>(bytes), length)
{
}

void NSData::enumerateByteRangesUsingBlock(const std::function<void(const void* bytes, NSRange range, bool* stop)>& block) const
{
    if (m_Bytes.empty())
        return;
    bool stop = false;
    block(m_Bytes.data(), NSRange{0, m_Bytes.size()}, &stop);
}
