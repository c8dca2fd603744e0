#pragma once
// Files that live in memory under one root ("mem:" for the file system's own instance). Paths
// are keyed without the root, the leading and one trailing "/", and ASCII case, so "mem:/A/b"
// and "mem:/a/B/" name one record; listings give the spelling the record was made with.
//
// Threads: every record operation holds the recursive mutex; file reads and writes go through
// the data's own lock. A record shared by Copy is copy-on-write on both sides: whichever is
// opened for writing first takes a private copy, so a write never reaches the other.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemString.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileForwarding.h"

#include <map>

class MemoryFileData;

struct MemoryFileRecord
{
    enum State : int32_t { kOpenForReading = 1, kOpenForWriting = 2, kClosed = 8 };

    // Null for a directory.
    MemoryFileData* data = nullptr;
    DateTime lastModified = 0;
    int32_t state = kClosed;
    int32_t flags = 0;
    bool copyOnWrite = false;
    // The key's spelling before lower-casing, kept only when it differs from the key.
    FileSystemString givenPath;
};

class MemoryFileSystem : public IFileForwarding<FileSystemHandler>
{
public:
    MemoryFileSystem(MemLabelId label, const char* root);
    ~MemoryFileSystem() override;

    // Modes 0-3. Reading needs the record and no writer; writing creates a file record, and
    // fails on a directory or a record already open for writing (no error code then).
    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    // The root anywhere in the path.
    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsFlag4Set(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry&) override { return false; }
    DateTime GetLastModified(FileSystemEntry& entry) override;
    // A file open for writing.
    bool IsLocked(FileSystemEntry& entry) override;
    bool ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;
    bool MakeFile(FileSystemEntry& entry) override;
    // Error 7 when the path exists.
    bool MakeDirectory(FileSystemEntry& entry) override;
    // A directory with entries below it needs recursive; then all of them go.
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveRealPath(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry&, FileLockType) override { return false; }
    // The destination shares the source's bytes until either is written.
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    // The record and everything below it; nothing moves while any of them is open for writing.
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool GetPhysicalLocation(FileSystemEntry&, core::string&, uint64_t&, uint64_t&) override { return false; }
    bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) override;
    bool Touch(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

    // The table key of a path.
    FileSystemString NormalizePath(const char* path) const;

protected:
    // The entry's open memory file, or null.
    IFile* EntryFile(FileSystemEntry& entry) override;

private:
    typedef std::map<FileSystemString, MemoryFileRecord, std::less<FileSystemString>,
        stl_allocator<std::pair<const FileSystemString, MemoryFileRecord>, kMemFileId>> RecordMap;

    // Callers hold m_Mutex.
    MemoryFileRecord* FindRecord(const char* path);
    // Null when the record's data cannot be allocated.
    MemoryFileRecord* GetOrCreateRecord(const char* path, bool asDirectory);
    MemoryFileRecord* GetOrCreateRecordByKey(const FileSystemString& key, const FileSystemString& givenPath, bool asDirectory);
    void EraseRecord(RecordMap::iterator record);
    bool IsInside(const FileSystemString& key, const FileSystemString& directory) const;

    RecordMap m_Records;
    Mutex m_Mutex;
    FileSystemString m_Root;
    MemLabelId m_Label;
};
