/*
 * Gives block sources a range copy built on their own LockBlock and UnlockBlock, and a logged null
 * for sources that have no single address.
 */
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/SerializationCaching/CacheReaderBase.cpp"

void CacheReaderBase::ReadRange(void* destination, uint64_t start, uint64_t count)
{
    // With start 0 and count 0, the last-block sum below would wrap.
    if (count == 0)
        return;
    const uint64_t blockSize = GetBlockSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t offset = start % blockSize;
    // With 256-byte blocks, start 250 and count 10 give blocks 0 to 1: 6 bytes from offset 250,
    // then 4 from offset 0.
    const uint64_t lastBlock = (start + count - 1) / blockSize;
    for (uint64_t block = start / blockSize; block <= lastBlock && count > 0; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        LockBlock(int32_t(block), begin, end);
        const uint64_t available = uint64_t(end - begin) > offset ? uint64_t(end - begin) - offset : 0;
        const uint64_t piece = std::min(count, available);
        if (piece > 0)
            memcpy(out, begin + offset, piece);
        // Unlocked only after the copy, as the range is valid no longer than the lock.
        UnlockBlock(int32_t(block));
        // A short block ends the copy; what it could not give stays zero.
        if (piece < std::min(count, blockSize - offset))
        {
            memset(out + piece, 0, count - piece);
            return;
        }
        out += piece;
        count -= piece;
        offset = 0;
    }
}

void* CacheReaderBase::GetAddressOfMemory()
{
    TRELM_ERROR("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
