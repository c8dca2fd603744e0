#pragma once
// Memory file bytes in fixed blocks, so a growing file never moves what it holds. A block never
// written is null and reads as zeros.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    // label: the object's and its blocks' memory.
    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // Above one block the bytes are a temporary copy (writes to it are lost).
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t ReadAt(uint64_t offset, uint64_t size, void* destination) override;
    // Nothing is written when a block cannot be allocated or the end would pass 2^64.
    uint64_t WriteAt(uint64_t offset, uint64_t size, const void* source) override;
    // A size whose block list cannot be allocated is refused (the size stays).
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    MemoryFileData* Clone() override;

    // For tests: whether block index holds memory.
    bool IsBlockAllocated(uint64_t index);

private:
    bool GrowBlockList(uint64_t count);
    void FreeBlocksFrom(uint64_t first);

    MemLabelId m_BlockLabel;
    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};
