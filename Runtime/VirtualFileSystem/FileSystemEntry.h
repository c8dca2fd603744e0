#pragma once
// A path bound to the handler that answers it. A plain value with the path inline (no heap to
// build one); it belongs to one thread at a time.
//
// Copying an entry copies the path and both handler pointers but never the open handle or the
// error: an open file has exactly one owner. Destroying an entry releases it through its handler.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/VirtualFileSystem/FileSystemError.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

class FileSystemEntry
{
public:
    FileSystemEntry();
    // Set (path).
    explicit FileSystemEntry(const char* path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Unbinds, copies the path with every '\' turned into '/' and binds the entry to the handler
    // the file system finds for it. A path longer than kFileSystemMaxPathLength is refused
    // (logged): the entry stays unbound with an empty path and kFileSystemErrorFailure, so
    // nothing acts on a shortened path. False then.
    bool Set(const char* path);
    // The same without the separator conversion, bound to handler (the file system's enumeration).
    bool SetUnconverted(const char* path, FileSystemHandler* handler);
    // Unbinds (the handler's ReleaseEntry) and forgets path, handle and error.
    void Clear();

    const char* Path() const { return m_Path; }
    FileSystemHandler* Handler() const { return m_Handler; }
    FileAccessorHandler* FileHandler() const { return m_FileHandler; }
    // The open file's state, owned by the file handler; null when closed.
    void* Handle() const { return m_Handle; }
    void SetHandle(void* handle) { m_Handle = handle; }
    FileSystemError Error() const { return m_Error; }
    void SetError(FileSystemError error) { m_Error = error; }
    // For handlers' InitEntry and Open, and for entries made from an IFile (no handler).
    void Bind(FileSystemHandler* handler, FileAccessorHandler* fileHandler);

    // Forwarders to the handler; false or 0 when the entry is unbound.
    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    uint64_t GetSize();
    bool MakeFile();
    bool MakeDirectory();
    bool Delete(bool recursive);
    bool ChangeFileFlags(uint32_t mask, uint32_t flags);
    bool IsLocked();
    bool GetPhysicalLocation(core::string& path, uint64_t& offset, uint64_t& size);
    // The handler's Lock. With an accessor, a successful shared or exclusive lock hands the open,
    // locked file to the accessor (its destruction closes the file and so drops the lock);
    // without one the entry keeps it open until Lock (kFileLockRelease).
    bool Lock(FileLockType type, FileAccessor* accessor);

private:
    bool CopyPath(const char* path);
    // Moves the entry's reference from the old file handler to the new one.
    void SetFileHandler(FileAccessorHandler* fileHandler);

    char m_Path[kFileSystemPathBufferSize];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_FileHandler;
    void* m_Handle;
    FileSystemError m_Error;
};
