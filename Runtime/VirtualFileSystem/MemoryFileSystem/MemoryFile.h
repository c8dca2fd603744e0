#pragma once
// A file over memory file data: holds one reference on the data until Close, reads in modes 0
// (read) and 2 (read-write), writes in every mode but 0.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // data: one more reference is taken; null makes new empty multi-block data (8192-byte blocks).
    MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    bool Open() override { return m_Data != nullptr; }
    // Drops the data reference.
    bool Close() override;
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // A target past the size fails; exactly at the size succeeds.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t size) override;
    uint64_t GetSize() override;

    MemoryFileData* Data() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position;
};
