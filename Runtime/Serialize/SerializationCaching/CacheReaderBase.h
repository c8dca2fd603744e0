#pragma once
// A source of equal-size blocks, each made available as one contiguous byte range. Block i
// covers [i * block size, (i + 1) * block size); the last block may be shorter. One thread.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstdint>

class CacheReaderBase
{
public:
    CacheReaderBase() = default;
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;
    virtual ~CacheReaderBase() = default;

    // Copies count bytes at start into destination, block by block.
    virtual void ReadRange(void* destination, uint64_t start, uint64_t count);
    // An empty range (begin == end) for a block that has no bytes. The range stays valid until
    // the block's unlock, however many other blocks are locked meanwhile (each lock has its unlock).
    virtual void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t block) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    // The path or name used in messages.
    virtual core::string GetSourceName() const = 0;
    virtual uint64_t GetLength() const = 0;
    // The whole source in memory; sources that are not log an error and answer null.
    virtual void* GetAddressOfMemory();
    // True once a block or range could not be read: the bytes handed out since are not the
    // source's. Memory sources never fail.
    virtual bool HasReadError() const { return false; }
};
