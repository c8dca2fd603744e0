/*
 * Serves files out of mounted archives as a read-only file system. MountArchive loads an archive's
 * node table and merges it into one map from relative path to node and reader; lookups strip the
 * mount point or an archive's directory from a path and search that map. Open hangs a read file on
 * the entry as its handle, which Close deletes. The mutex guards the tables, and is dropped before
 * archive files are opened, because that comes back through the file handlers.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

namespace
{
    ArchiveReadFile* OpenArchiveReadFile(FileSystemEntry& entry)
    {
        return static_cast<ArchiveReadFile*>(entry.Handle());
    }

    // An empty prefix matches nothing. Otherwise an archive without a directory would claim every
    // path.
    bool PathBeginsWith(const char* path, const FileSystemString& prefix)
    {
        return !prefix.empty() && strncmp(path, prefix.c_str(), prefix.size()) == 0;
    }
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* mountPoint)
    : m_MountPoint(mountPoint), m_Archives(label), m_Label(label)
{
    // Stored without the final slash, since ToAbsolutePath adds its own and GetArchiveRelativePath
    // strips the one that follows the prefix.
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
}

// m_ArchivesByPath holds the reference to each reader; m_Archives and m_Nodes merely point at the
// same objects and release nothing.
ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& archive : m_ArchivesByPath)
        SharedObject::Release(archive.second);
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* prefix)
{
    ArchiveStorageReader* reader = TRELM_NEW(ArchiveStorageReader, m_Label)(m_Label);
    if (reader == nullptr)
        return false;
    const FileSystemEntry archive(archivePath);
    // Done before the mutex is taken, because opening the archive asks the handlers and
    // HandlesPath locks the same mutex.
    if (reader->Initialize(archive, 0, true) != ArchiveStorageReader::kInitSucceeded)
    {
        SharedObject::Release(reader);
        return false;
    }
    reader->SetPrefix(prefix);
    bool mounted = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        // emplace refuses a path that is already mounted. The new reader is then closed and
        // released below, and the first mount stays as it was.
        if (m_ArchivesByPath.emplace(FileSystemString(archivePath), reader).second)
        {
            const char* slash = strrchr(archivePath, '/');
            // "data/a.bin" gives "data". A path without a slash gives an empty directory, which no
            // path matches.
            reader->SetDirectory(FileSystemString(archivePath, slash != nullptr ? size_t(slash - archivePath) : 0));
            m_Archives.push_back(reader);
            for (const ArchiveNode& node : reader->GetNodes())
            {
                // A later archive's node hides an earlier one's.
                const NodeLocation location = { reader, &node };
                // The location points into the reader's own node list, so that list must stay
                // unchanged while the archive is mounted.
                m_Nodes[reader->GetPrefix() + node.path] = location;
            }
            mounted = true;
        }
    }
    // Closes the file Initialize opened (and frees any block it cached).
    reader->CloseArchiveFile();
    if (!mounted)
        SharedObject::Release(reader);
    return mounted;
}

// Makes the key used in m_Nodes: with the mount point "arc:", the path "arc:/a/b" becomes "a/b".
// If the mount point does not match, the first mounted archive whose directory does is used; a
// path that matches neither loses just one leading slash. The caller holds m_Mutex.
FileSystemString ArchiveFileSystem::GetArchiveRelativePath(const char* path) const
{
    const char* relative = path;
    if (PathBeginsWith(path, m_MountPoint))
    {
        relative = path + m_MountPoint.size();
    }
    else
    {
        for (ArchiveStorageReader* archive : m_Archives)
        {
            if (PathBeginsWith(path, archive->GetDirectory()))
            {
                relative = path + archive->GetDirectory().size();
                break;
            }
        }
    }
    if (*relative == '/')
        ++relative;
    return FileSystemString(relative);
}

// The pointer leads into m_Nodes, where a later mount may overwrite the value, so use it or copy
// it before m_Mutex is released.
const ArchiveFileSystem::NodeLocation* ArchiveFileSystem::FindNode(const char* path) const
{
    auto found = m_Nodes.find(GetArchiveRelativePath(path));
    return found != m_Nodes.end() ? &found->second : nullptr;
}

bool ArchiveFileSystem::Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    NodeLocation location;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeLocation* found = FindNode(entry.Path());
        // An unknown path returns false without setting an error on the entry, unlike a node that
        // is found but cannot be opened.
        if (found == nullptr)
            return false;
        location = *found;
    }
    // Outside the mutex: opening the archive file goes through the handlers again. The reader
    // lives as long as this file system holds it in its table.
    ArchiveReadFile* file = TRELM_NEW(ArchiveReadFile, m_Label)(location.reader, location.node);
    if (file == nullptr || !file->Open())
    {
        if (file != nullptr)
            TRELM_DELETE(file, m_Label);
        entry.SetError(kFileSystemErrorFailure);
        return false;
    }
    entry.Bind(this, this);
    entry.SetHandle(file);
    return true;
}

IFile* ArchiveFileSystem::EntryFile(FileSystemEntry& entry)
{
    return OpenArchiveReadFile(entry);
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    ArchiveReadFile* file = OpenArchiveReadFile(entry);
    if (file == nullptr)
        return false;
    TRELM_DELETE(file, m_Label);
    entry.SetError(kFileSystemErrorNone);
    // Clearing the handle makes a second Close return false instead of deleting the file twice.
    entry.SetHandle(nullptr);
    return true;
}

uint64_t ArchiveFileSystem::GetSize(FileSystemEntry& entry)
{
    // An open file answers without the lock. Otherwise the size comes from the node table, with 0
    // for an unknown path.
    if (ArchiveReadFile* file = OpenArchiveReadFile(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    const NodeLocation* location = FindNode(entry.Path());
    return location != nullptr ? location->node->size : 0;
}

// Does not lock by itself, because Enumerate calls it with m_Mutex already held.
bool ArchiveFileSystem::NamesLocation(const char* path) const
{
    if (PathBeginsWith(path, m_MountPoint))
        return true;
    for (ArchiveStorageReader* archive : m_Archives)
        if (PathBeginsWith(path, archive->GetDirectory()))
            return true;
    return false;
}

bool ArchiveFileSystem::HandlesPath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    return NamesLocation(path);
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    core::string absolute(m_MountPoint.c_str());
    absolute += "/";
    absolute += path[0] == '/' ? path + 1 : path;
    return absolute;
}

void ArchiveFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    const char* slash = strrchr(path, '/');
    // The parent is written whatever the result: "a/b/c" gives "a/b", and a path without a slash
    // gives an empty string. The result only tells whether that parent is a known node.
    parent.assign(path, slash != nullptr ? size_t(slash - path) : 0);
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeLocation* location = FindNode(entry.Path());
    return location != nullptr && (location->node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.Path()) != nullptr;
}

bool ArchiveFileSystem::Move(FileSystemEntry& from, FileSystemEntry&)
{
    from.SetError(kFileSystemErrorNotSupported);
    return false;
}

bool ArchiveFileSystem::GetPhysicalLocation(FileSystemEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    NodeLocation location;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeLocation* found = FindNode(entry.Path());
        if (found == nullptr)
            return false;
        location = *found;
    }
    // The reader lives as long as this file system holds it in its table.
    return location.reader->GetPhysicalLocation(*location.node, path, offset, size);
}

// Lists the nodes below a directory, or just adds up their sizes. It relies on NodeMap being
// ordered by key, so that the keys starting with the directory's name lie together. An empty key
// means the root and matches everything; a directory that has no node of its own makes the call
// fail.
bool ArchiveFileSystem::Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    FileSystemString key = GetArchiveRelativePath(entry.Path());
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    if (m_Nodes.empty())
        return false;
    NodeMap::const_iterator start = m_Nodes.begin();
    if (!key.empty())
    {
        start = m_Nodes.find(key);
        if (start == m_Nodes.end())
            return false;
        // Steps over the directory itself, which is not part of its own listing.
        ++start;
    }
    const bool absolute = NamesLocation(entry.Path());
    for (NodeMap::const_iterator next = start; next != m_Nodes.end() && next->first.compare(0, key.size(), key) == 0; ++next)
    {
        const FileSystemString& nodeKey = next->first;
        // "ab" lies beside "a", not inside it.
        if (!key.empty() && (nodeKey.size() <= key.size() || nodeKey[key.size()] != '/'))
            continue;
        // For the key "a" the search starts at index 2: "a/b" has no further slash and is listed,
        // "a/b/c" has one and is skipped.
        if (!recursive && nodeKey.find('/', key.empty() ? 0 : key.size() + 1) != FileSystemString::npos)
            continue;
        const bool isDirectory = (next->second.node->flags & kArchiveNodeDirectory) != 0;
        const size_t slash = nodeKey.rfind('/');
        const char* name = nodeKey.c_str() + (slash == FileSystemString::npos ? 0 : slash + 1);
        if (IsEnumerationFiltered(name, isDirectory, false, flags & ~uint32_t(kEnumerateSizeOnly)))
            continue;
        if ((flags & kEnumerateSizeOnly) != 0)
        {
            // Added to whatever the caller passed in, so the caller sets the starting value.
            if (!isDirectory)
                totalSize += next->second.node->size;
            continue;
        }
        // A path given with a location gets results under the directory of the archive holding the
        // node; a relative path gets bare keys.
        const FileSystemString listed = absolute ? next->second.reader->GetDirectory() + "/" + nodeKey : nodeKey;
        if (listed.size() > kFileSystemMaxPathLength)
            continue;
        DirectoryListingEntry* record = listing.Append();
        // Records appended before the failure stay in the listing.
        if (record == nullptr)
            return false;
        // The extra byte copies the terminating NUL.
        memcpy(record->path, listed.c_str(), listed.size() + 1);
        record->isDirectory = isDirectory;
    }
    return true;
}
