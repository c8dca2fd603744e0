#pragma once
// Files on the device through POSIX calls. Claims every path and is the one handler that
// resolves relative paths (against the file system's current directory; "~" is the home
// folder). Paths are used as given otherwise. No lock: each call works on the caller's entry.
//
// An open entry's handle is a cell holding the descriptor (-1 after a failed open, so Close
// succeeds on it). Opening, reading, writing, seeking and locking are retried while
// interrupted; reads and writes continue until done, the end of the file or an error.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    int64_t GetPosition(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool HandlesPath(const char*) override { return true; }
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return path[0] == '/'; }
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry&) override {}
    const char* GetName() const override { return "Local"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsFlag4Set(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry& entry) override;
    bool IsReadOnly(FileSystemEntry& entry) override;
    DateTime GetLastModified(FileSystemEntry& entry) override;
    // A directory is locked when an entry below it is; links to directories are not followed.
    bool IsLocked(FileSystemEntry& entry) override;
    bool ChangeFileFlags(FileSystemEntry&, uint32_t, uint32_t) override { return true; }
    bool MakeFile(FileSystemEntry& entry) override;
    bool MakeDirectory(FileSystemEntry& entry) override;
    // A directory (not a link to one) is removed with rmdir, after its contents when recursive;
    // anything else is unlinked.
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry& resolved) override;
    // Shared or exclusive: a non-blocking advisory lock on the whole file, opened (read-write,
    // created when missing) and kept open while locked. Release unlocks and closes.
    bool Lock(FileSystemEntry& entry, FileLockType type) override;
    bool SetReadOnly(FileSystemEntry& entry, bool readOnly) override;
    // Bytes and permission bits. A destination that is the source itself is refused.
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    bool GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    // Links to directories are listed but never entered, so a link cycle cannot recurse without
    // end; an entry whose full path would pass 1,039 characters is skipped with an error logged.
    bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) override;
    bool Touch(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;
    bool ResolvesRelativePaths() override { return true; }

    core::string AppBundlePath() override;
    core::string AppBundleFolder() override;
    core::string ScriptAssembliesFolder() override;
    core::string GameDataFolder() override;
    core::string AppBundlePathAlias() override;
    core::string CacheFolder() override;
    core::string PersistentDataFolder() override;
    core::string UserSettingsFolder() override;
    core::string LastErrorText() override;
    bool FreeDiskBytes(const char* path, uint64_t& bytes) override;

    // HOME, else the password entry's home directory; "" when neither exists. Cached once found.
    core::string HomeFolder();

private:
    core::string m_HomeFolder;
    Mutex m_HomeFolderLock;
};
