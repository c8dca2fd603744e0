#pragma once
// An in-memory stream of separately allocated 256-byte blocks (16-byte aligned, all under the
// writer's label). One writer serves many objects in turn (cloning copies each object through
// it): the blocks stay until FinishWriting shortens the stream or the writer goes. Read the
// stream back with MemoryCacherReadBlocks over GetBlocks(). One thread.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint32_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    // The stream is length bytes; the blocks past it are freed. False when memory ran out.
    bool FinishWriting(uint64_t length) override;
    // Makes blocks 0..block exist; an empty range when memory ran out (FinishWriting then fails).
    void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t) override { --m_LockedBlockCount; }
    uint64_t GetBlockSize() const override { return kBlockSize; }
    core::string GetSourceName() const override;
    // The length given to FinishWriting.
    uint64_t GetFileLength() const { return m_Size; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockedBlockCount() const { return m_LockedBlockCount; }

private:
    bool ResizeBlocks(size_t count);

    size_t m_Size;
    int32_t m_LockedBlockCount;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    bool m_Failed;
};
