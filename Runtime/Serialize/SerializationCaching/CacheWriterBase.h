#pragma once
// A sink of equal-size blocks, each made available as one contiguous byte range to write into.
// One thread.

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstdint>

class CacheWriterBase
{
public:
    CacheWriterBase() = default;
    CacheWriterBase(const CacheWriterBase&) = delete;
    CacheWriterBase& operator=(const CacheWriterBase&) = delete;
    virtual ~CacheWriterBase() = default;

    // The stream is length bytes long; true on success.
    virtual bool FinishWriting(uint64_t length) = 0;
    // Makes block i exist; an empty range when it could not be made.
    virtual void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) = 0;
    virtual void UnlockBlock(int32_t block) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual core::string GetSourceName() const = 0;
    // Sinks that do not hold the stream in one piece log an error and answer null.
    virtual void* GetAddressOfMemory();
};
