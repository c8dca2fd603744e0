#pragma once
// An open file as an object: a memory file, a file inside an archive. Positions and sizes are
// bytes; bytesRead and bytesWritten may be null. One thread at a time.

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>

class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;

    // Whether the object is usable (it still holds its bytes).
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileSeekOrigin origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
};
