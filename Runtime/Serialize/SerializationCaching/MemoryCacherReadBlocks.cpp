/*
 * Lends out the caller's blocks directly, without copying, and shortens the last one to the stated
 * length.
 */
#include "Runtime/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"

#include "Runtime/Core/Containers/String.h"

#include <algorithm>

void MemoryCacherReadBlocks::LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end)
{
    const uint64_t start = uint64_t(block) * m_BlockSize;
    // No block past the length: the array ends there.
    if (block < 0 || start >= m_Length)
    {
        begin = end = nullptr;
        return;
    }
    begin = m_Blocks[block];
    // With length 600 and blocks of 256, block 2 starts at 512 and spans 88 bytes.
    end = begin + std::min<uint64_t>(m_BlockSize, m_Length - start);
}

core::string MemoryCacherReadBlocks::GetSourceName() const
{
    return core::string("none");
}
