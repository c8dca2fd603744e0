#pragma once
// BlobWriter: lays a structure out into one relocatable byte block. Each structure and each
// pointed-to array gets its own aligned block at the end of the growing buffer, and an offset
// pointer stores the distance from itself to its target, so the blob can be copied and moved as
// a whole. Identical targets can be stored once. One thread, one walk.
//
//     dynamic_array<uint8_t> blob;
//     BlobWriter writer(blob, 0, kBlobRunningPlatform);
//     writer.Push(sizeof(Constants), &constants, 16);
//     ... the fields, pointers through TransferOffsetPtr ...
//     writer.PopBlock();

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BlobWriter
{
public:
    // The running platform: offsets are 64-bit.
    static constexpr int32_t kRunningPlatform = -2;
    // What a pointer record holds when there is no target.
    static constexpr uint64_t kNoTarget = 0xFFFFF;
    // An offset pointer's field, whatever the offset width.
    static constexpr size_t kOffsetPtrSize = 8;

    struct PointerRecord
    {
        uint64_t fieldPosition;
        uint64_t targetStart;
        uint64_t sizeBeforeTarget;
    };

    // Writes the target's fields into the block just pushed for it.
    typedef void (*WriteTarget)(BlobWriter& writer, const void* target);

    BlobWriter(dynamic_array<uint8_t>& buffer, uint32_t transferFlags, int32_t targetPlatform);

    uint32_t GetFlags() const { return m_Flags; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool HasDebugPointer() const { return false; }
    void SetShareDuplicates(bool share) { m_ShareDuplicates = share; }

    // Opens a zeroed block of size bytes at the end of the buffer, its start aligned (a power of
    // two).
    void Push(size_t size, const void* value, size_t alignment);
    void PopBlock() { m_Blocks.pop_back(); }
    // Where the next byte of the current block goes.
    uint64_t GetWritePosition() const;
    // Rounds the current block's written count so the write position is a multiple of alignment.
    void AlignWritePosition(size_t alignment);
    // Copies size bytes at the write position (aligned first) into the current block.
    void WriteBytes(const void* data, size_t size, size_t alignment);

    // Writes an offset pointer at the write position; its target is pushed next at the buffer's
    // end rounded to alignment.
    void WriteOffset(bool hasTarget, PointerRecord* record, size_t alignment);
    // Replaces a target written just now by an earlier identical run of bytes.
    void ShareDuplicate(const PointerRecord& record, size_t alignment);

    // The usual routine of an offset-pointer field: the pointer (in a block of its own when one
    // must be opened), then the target's block of targetSize bytes written by writeTarget, then
    // duplicate sharing. A null target stores offset 0 and adds no block.
    void TransferOffsetPtr(const void* target, size_t targetSize, WriteTarget writeTarget);

private:
    struct BlockRecord
    {
        uint64_t start;
        uint64_t written;
    };

    void StoreOffset(uint64_t fieldPosition, int64_t offset);

    uint32_t m_Flags;
    uint32_t m_Reserved[3];
    dynamic_array<uint8_t>& m_Buffer;
    int32_t m_TargetPlatform;
    bool m_NewBlock;
    bool m_ShareDuplicates;
    bool m_WideOffsets;
    dynamic_array<BlockRecord> m_Blocks;
};
