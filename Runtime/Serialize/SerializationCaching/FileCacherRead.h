#pragma once
// Reads a file in blocks through the asynchronous read manager, into two buffers: with
// read-ahead the block after the one locked is read into the other buffer meanwhile.
// One thread, besides the reading thread that fills queued buffers.
//
// Any number of readers may hold blocks at once (a read made from inside another read of the
// file): a locked buffer is never refilled. While both are locked, another block is read into
// a buffer of its own, freed at its last unlock.
//
// A block that cannot be read is never handed out as if it held that block: the buffer forgets
// the block, the range is empty and HasReadError answers true (the reader then fails).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // Needs the read manager (CreateAsyncReadManager). The length is taken now.
    FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool readAhead);
    ~FileCacherRead() override;

    // Refused (zeros, logged, HasReadError) when the range passes the end of the file.
    void ReadRange(void* destination, uint64_t start, uint64_t count) override;
    void LockBlock(int32_t block, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t block) override;
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetSourceName() const override { return m_Path; }
    uint64_t GetLength() const override { return m_FileLength; }
    bool HasReadError() const override { return m_ReadError; }

private:
    struct Buffer
    {
        uint8_t* data = nullptr;
        int32_t block = -1;
        // The readers pointing into it.
        int32_t locks = 0;
    };

    // The buffer for a block neither holds: an unlocked one, one without a queued read first;
    // -1 when both are locked.
    int PickBuffer() const;
    Buffer* FindExtra(int32_t block);
    // A block while both buffers are locked (extra: its buffer, when it has one already).
    void LockExtraBlock(int32_t block, Buffer* extra, uint8_t*& begin, uint8_t*& end);
    // Reads on the calling thread; false when the read failed.
    bool ReadNow(void* destination, uint64_t offset, uint64_t size);
    void ReportBlockReadError(int32_t block);

    // False when the block lies at or past the end, or a synchronous read failed.
    bool RequestBlock(int32_t block, int buffer, bool synchronous);
    void WaitIfBusy(int buffer);
    static void Completed(AsyncReadCommand& command, AsyncReadStatus status);

    MemLabelId m_Label;
    uint64_t m_BlockSize;
    uint64_t m_FileLength;
    core::string m_Path;
    bool m_ReadAhead;
    Buffer m_Buffers[2];
    // Blocks read while both buffers were locked, until their last unlock.
    dynamic_array<Buffer> m_Extra;
    AsyncReadCommand m_Commands[3];
    Semaphore m_Semaphores[2];
    bool m_Busy[2] = { false, false };
    bool m_ReadError = false;
};
