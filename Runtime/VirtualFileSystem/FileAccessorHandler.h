#pragma once
// The file operations of a handler: what an open entry is read, written and moved through.
// Positions and sizes are bytes. Each operation reports the cause of a failure in the entry.

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>

class FileSystemEntry;

class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    // On success the entry is bound to the handler that opened it and holds the handle. flags is
    // passed through; no handler reads it.
    virtual bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) = 0;
    // bytesRead and bytesWritten may be null. Afterwards the position is offset + the count.
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // Releases the handle; closing a closed entry succeeds.
    virtual bool Close(FileSystemEntry& entry) = 0;
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin) = 0;
    virtual int64_t GetPosition(FileSystemEntry& entry) = 0;
    virtual bool SetLength(FileSystemEntry& entry, uint64_t size) = 0;
    // 0 when the size cannot be read.
    virtual uint64_t GetSize(FileSystemEntry& entry) = 0;

    // Every entry that names this file handler holds a reference while it does. Handlers that
    // outlive their entries ignore them; an IFile's adapter lives until its last entry lets go.
    virtual void AddEntryReference() {}
    virtual void DropEntryReference() {}
};
