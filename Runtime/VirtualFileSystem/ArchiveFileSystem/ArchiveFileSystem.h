#pragma once
// The files inside mounted asset archives, read-only. Paths under the mount point (the data
// folder) or under a mounted archive's own folder name nodes; a later archive's node hides an
// earlier one's with the same key (prefix + node path).
//
// Threads: any thread; the mutex guards mounting and every node lookup.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemString.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/IFileForwarding.h"
#include "Runtime/VirtualFileSystem/ReadOnlyFileSystemHandler.h"

#include <map>

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveFileSystem : public IFileReadForwarding<ReadOnlyFileSystemHandler>
{
public:
    // mountPoint: a trailing "/" is dropped.
    ArchiveFileSystem(MemLabelId label, const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Opens the archive and adds its nodes under prefix (null: none). False when it does not
    // open or parse (logged), or when the same path is mounted already.
    bool MountArchive(const char* archivePath, const char* prefix);

    // Read mode only.
    bool Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetSize(FileSystemEntry& entry) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    const char* GetName() const override { return "Archive"; }
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool IsFlag4Set(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry&) override { return false; }
    DateTime GetLastModified(FileSystemEntry&) override { return 0; }
    bool IsLocked(FileSystemEntry&) override { return false; }
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveRealPath(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry&, FileLockType) override { return false; }
    bool Copy(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    // Only nodes whose blocks are all stored lie in the archive file as they are.
    bool GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags) override;
    bool Touch(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

protected:
    // The entry's open archive file, or null.
    IFile* EntryFile(FileSystemEntry& entry) override;

private:
    struct NodeLocation
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    typedef std::map<FileSystemString, NodeLocation, std::less<FileSystemString>,
        stl_allocator<std::pair<const FileSystemString, NodeLocation>, kMemFileId>> NodeMap;
    // One reference on each reader.
    typedef std::map<FileSystemString, ArchiveStorageReader*, std::less<FileSystemString>,
        stl_allocator<std::pair<const FileSystemString, ArchiveStorageReader*>, kMemFileId>> ArchiveMap;

    // The node-map key of a path. Callers hold m_Mutex.
    FileSystemString GetArchiveRelativePath(const char* path) const;
    // The path begins with the mount point or a mounted archive's folder (no separator check).
    bool NamesLocation(const char* path) const;
    // Null when no node has the path's key.
    const NodeLocation* FindNode(const char* path) const;

    FileSystemString m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_Archives;
    ArchiveMap m_ArchivesByPath;
    mutable Mutex m_Mutex;
    NodeMap m_Nodes;
    MemLabelId m_Label;
};
