#pragma once
// Reads the caller's byte vector (which must outlive the reader) in 256-byte blocks.

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    // Straight from the vector; bytes past its end read as zeros.
    void ReadRange(void* destination, uint64_t start, uint64_t count) override;
    void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockCount; }
    uint64_t GetBlockSize() const override { return 256; }
    core::string GetSourceName() const override;
    uint64_t GetLength() const override { return m_Bytes->size(); }
    void* GetAddressOfMemory() override { return m_Bytes->data(); }

private:
    dynamic_array<uint8_t>* m_Bytes;
    int32_t m_LockCount = 0;
};
