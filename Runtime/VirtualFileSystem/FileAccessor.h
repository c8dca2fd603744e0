#pragma once
// An open file: a private copy of the entry it was opened from, so the caller's entry never
// owns the open handle. One thread at a time. Destruction closes the file.

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstdint>

class FileAccessor
{
public:
    FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    // Opens a copy of entry through its file handler (a file opened before is closed first).
    // A failed open still counts as open: Close then asks the handler, which succeeds.
    bool Open(const FileSystemEntry& entry, FileOpenMode mode, uint32_t flags = 0);
    bool Open(const char* path, FileOpenMode mode, uint32_t flags = 0);

    // Forwarders to the file handler; false or 0 without one.
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    int64_t GetPosition();
    uint64_t GetSize();
    // True when never opened; false without a file handler; else the handler's Close.
    bool Close();

    FileSystemEntry& Entry() { return m_Entry; }

private:
    friend class FileSystemEntry;
    // Takes entry's open handle (a lock just taken), as if this accessor had opened it.
    void TakeOver(const FileSystemEntry& entry);

    FileSystemEntry m_Entry;
    bool m_Open;
};
