#pragma once
// Writes into the caller's byte vector (which must outlive the writer) in 256-byte blocks.

#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    // The vector becomes exactly length bytes; false when it could not be had.
    bool FinishWriting(uint64_t length) override;
    // Grows the vector to hold block i (doubling below 1 GiB, in 256 MiB steps above); an empty
    // range when the memory is refused, and FinishWriting then fails.
    void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockCount; }
    uint64_t GetBlockSize() const override { return 256; }
    core::string GetSourceName() const override;

private:
    dynamic_array<uint8_t>* m_Bytes;
    int32_t m_LockCount = 0;
    bool m_Failed = false;
};
