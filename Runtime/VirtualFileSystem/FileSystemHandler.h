#pragma once
// A handler answers the paths of one namespace: the local files, an archive, memory files,
// the asset catalog, or a chain of handlers. The virtual file system picks the handler of a path
// (VirtualFileSystem::FindHandler) and entries built from the path are bound to it.
//
// Where an operation has a body here, that is the answer of a handler that does not override
// it. Each handler guards its own state; the file system calls handlers without its lock.

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

#include <cstdint>

class DirectoryListing;

class FileSystemHandler : public FileAccessorHandler
{
public:
    // True when the path lies in this handler's namespace.
    virtual bool HandlesPath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Binds a new entry: handler and file handler become this handler.
    virtual void InitEntry(FileSystemEntry& entry) = 0;
    virtual void ReleaseEntry(FileSystemEntry& entry) = 0;
    virtual const char* GetName() const = 0;
    virtual bool GetParentDirectory(const char* path, core::string& parent) = 0;
    // A pointer into path, or null.
    virtual const char* GetLastPathComponent(const char* path) = 0;

    virtual bool IsDirectory(FileSystemEntry& entry) = 0;
    // Bit 4 of the entry's file flags.
    virtual bool IsFlag4Set(FileSystemEntry& entry) = 0;
    virtual bool IsSymLink(FileSystemEntry& entry) = 0;
    virtual bool IsReadOnly(FileSystemEntry& entry);
    virtual DateTime GetLastModified(FileSystemEntry& entry) = 0;
    // A file is locked when it cannot take an exclusive lock; a directory when anything below is.
    virtual bool IsLocked(FileSystemEntry& entry) = 0;
    // New flags = flags | (old & ~mask).
    virtual bool ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) = 0;
    virtual bool MakeFile(FileSystemEntry& entry) = 0;
    virtual bool MakeDirectory(FileSystemEntry& entry) = 0;
    virtual bool Delete(FileSystemEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileSystemEntry& entry) = 0;
    // Resolves links, "." and ".."; resolved is rebuilt from the result.
    virtual bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& resolved) = 0;
    virtual bool Lock(FileSystemEntry& entry, FileLockType type) = 0;
    virtual bool SetReadOnly(FileSystemEntry& entry, bool readOnly);
    virtual bool Copy(FileSystemEntry& from, FileSystemEntry& to) = 0;
    virtual bool Move(FileSystemEntry& from, FileSystemEntry& to);
    // Where the entry's bytes lie in a real file, for readers that open that file directly.
    virtual bool GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) = 0;
    // Appends the directory's entries (and with recursive those below) to listing. With
    // kEnumerateSizeOnly nothing is listed and every file's size is added to totalSize.
    virtual bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileSystemEntry& entry) = 0;
    virtual bool Exists(FileSystemEntry& entry) = 0;
    // Only the local file system turns relative paths into absolute ones.
    virtual bool ResolvesRelativePaths() { return false; }
};
