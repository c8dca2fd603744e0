#pragma once
// One node of an archive opened for reading: holds a reference on the archive's reader and
// keeps the archive file open (counted) until Close.

#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveReadFile : public IFile
{
public:
    // Takes a reference on reader and opens its archive file; Open tells whether that worked.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool Open() override { return m_Reader != nullptr; }
    // Closes the archive file once and drops the reference.
    bool Close() override;
    // Past the node's size: false. Reads stop at the node's end.
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // A target at or past the node's size fails.
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t GetSize() override;

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};
