#pragma once
// The accessor operations of a handler whose open entries hold an IFile (memory files, files in
// archives, IFile adapters): each goes to the file the handler finds for the entry, and fails
// (0 for a position) when it finds none. Handler is the interface implemented:
// FileAccessorHandler or a FileSystemHandler.

#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFile.h"

class FileSystemEntry;

// The reads and the position.
template<class Handler>
class IFileReadForwarding : public Handler
{
public:
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        IFile* file = EntryFile(entry);
        return file != nullptr && file->ReadAt(offset, size, buffer, bytesRead);
    }
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        IFile* file = EntryFile(entry);
        return file != nullptr && file->Read(size, buffer, bytesRead);
    }
    bool Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin) override
    {
        IFile* file = EntryFile(entry);
        return file != nullptr && file->Seek(offset, origin);
    }
    int64_t GetPosition(FileSystemEntry& entry) override
    {
        IFile* file = EntryFile(entry);
        return file != nullptr ? int64_t(file->GetPosition()) : 0;
    }

protected:
    // The entry's open file, or null.
    virtual IFile* EntryFile(FileSystemEntry& entry) = 0;
};

// The reads, the position, the writes and the length.
template<class Handler>
class IFileForwarding : public IFileReadForwarding<Handler>
{
public:
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override
    {
        IFile* file = this->EntryFile(entry);
        return file != nullptr && file->WriteAt(offset, size, data, bytesWritten);
    }
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override
    {
        IFile* file = this->EntryFile(entry);
        return file != nullptr && file->Write(size, data, bytesWritten);
    }
    bool SetLength(FileSystemEntry& entry, uint64_t size) override
    {
        IFile* file = this->EntryFile(entry);
        return file != nullptr && file->SetLength(size);
    }
};
