#pragma once
// The read-only handler of the asset catalog's data assets, for paths that start with a prefix
// ("res:"). The asset's name is the path after the prefix and any '/'. Application launch mounts
// it (VirtualFileSystem::MountHandler) and shut-down unmounts it; it guards no state of its own
// beyond each entry's open record, so any thread may use it.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/ReadOnlyFileSystemHandler.h"

class AssetCatalogFileSystemHandler : public ReadOnlyFileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);

    // Read mode only.
    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // Past the end: 0 bytes and still true.
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Close(FileSystemEntry& entry) override;
    // From the end, the offset counts backwards. A target outside [0, size] or an unknown origin
    // fails and leaves the position.
    bool Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    int64_t GetPosition(FileSystemEntry& entry) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    const char* GetName() const override { return "AssetCatalog"; }
    bool GetParentDirectory(const char*, core::string&) override { return false; }
    const char* GetLastPathComponent(const char*) override { return nullptr; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool IsFlag4Set(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool IsSymLink(FileSystemEntry& entry) override { return NotSupported(entry); }
    DateTime GetLastModified(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveRealPath(FileSystemEntry& entry, FileSystemEntry&) override { return NotSupported(entry); }
    bool Lock(FileSystemEntry&, FileLockType) override { return true; }
    bool Copy(FileSystemEntry& from, FileSystemEntry&) override { return NotSupported(from); }
    bool Move(FileSystemEntry& from, FileSystemEntry&) override { return NotSupported(from); }
    bool GetPhysicalLocation(FileSystemEntry& entry, core::string&, uint64_t&, uint64_t&) override { return NotSupported(entry); }
    bool Enumerate(FileSystemEntry&, DirectoryListing&, bool, uint64_t&, uint32_t) override { return false; }
    bool Touch(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool Exists(FileSystemEntry& entry) override;

private:
    static bool NotSupported(FileSystemEntry& entry);
    // The path after the characters it shares with the prefix, and after any '/'.
    const char* AssetName(const char* path) const;

    core::string m_Prefix;
};
