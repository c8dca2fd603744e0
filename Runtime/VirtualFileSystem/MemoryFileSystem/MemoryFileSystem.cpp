/*
 * Keeps files and directories as records in one map keyed by normalized path. Open finds or
 * creates a record, marks its state and puts a MemoryFile over the record's data in the entry's
 * handle; forwarded reads and writes then use that file without this mutex. The data's reference
 * count shows whether others still hold it, so Close deletes the file first and marks the record
 * closed when only the map's reference is left. Record queries look the path up again under the
 * mutex.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include <cstring>

namespace
{
    MemoryFile* OpenMemoryFile(FileSystemEntry& entry)
    {
        // The cast holds because Open stores a MemoryFile as the handle.
        return static_cast<MemoryFile*>(entry.Handle());
    }
}

MemoryFileSystem::MemoryFileSystem(MemLabelId label, const char* root) : m_Root(root), m_Label(label)
{
    // "mem:/" and "mem:" thus give the same root, and ToAbsolutePath can add its own slash.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The empty key is the root directory. It has no data, and lookups of the bare root or of an
    // empty parent path find it.
    m_Records.emplace(FileSystemString(), MemoryFileRecord());
}

MemoryFileSystem::~MemoryFileSystem()
{
    // Drops only the map's references; a file still open keeps its bytes through its own.
    for (auto& record : m_Records)
        SharedObject::Release(record.second.data);
}

FileSystemString MemoryFileSystem::NormalizePath(const char* path) const
{
    FileSystemString key(path);
    const size_t root = m_Root.empty() ? FileSystemString::npos : key.find(m_Root);
    if (root != FileSystemString::npos)
        key.erase(0, root + m_Root.size());
    const size_t first = key.find_first_not_of('/');
    // A path of slashes alone becomes the empty key, which names the root.
    key.erase(0, first == FileSystemString::npos ? key.size() : first);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

MemoryFileRecord* MemoryFileSystem::FindRecord(const char* path)
{
    auto found = m_Records.find(NormalizePath(path));
    return found != m_Records.end() ? &found->second : nullptr;
}

MemoryFileRecord* MemoryFileSystem::GetOrCreateRecord(const char* path, bool asDirectory)
{
    const FileSystemString key = NormalizePath(path);
    // The given spelling: the key's steps without the lower-casing.
    FileSystemString given(path);
    // Keep these steps equal to NormalizePath's, or the stored spelling would stop matching its
    // key.
    const size_t root = m_Root.empty() ? FileSystemString::npos : given.find(m_Root);
    if (root != FileSystemString::npos)
        given.erase(0, root + m_Root.size());
    const size_t first = given.find_first_not_of('/');
    given.erase(0, first == FileSystemString::npos ? given.size() : first);
    if (!given.empty() && given.back() == '/')
        given.pop_back();
    return GetOrCreateRecordByKey(key, given, asDirectory);
}

MemoryFileRecord* MemoryFileSystem::GetOrCreateRecordByKey(const FileSystemString& key, const FileSystemString& givenPath, bool asDirectory)
{
    auto found = m_Records.find(key);
    // An existing record is returned whatever asDirectory says, so a caller that needs a file must
    // check its data, as Open does.
    if (found != m_Records.end())
        return &found->second;
    MemoryFileRecord record;
    if (!asDirectory)
    {
        record.data = TRELM_NEW(MultiBlocksMemoryFileData, m_Label)(m_Label);
        // Leaves before the insertion, because a record with null data would count as a directory.
        if (record.data == nullptr)
            return nullptr;
    }
    if (givenPath != key)
        record.givenPath = givenPath;
    // Map nodes do not move, so the pointer stays valid while other records are added or erased.
    return &m_Records.emplace(key, record).first->second;
}

void MemoryFileSystem::EraseRecord(RecordMap::iterator record)
{
    // The record holds a plain pointer, so erasing it alone would not give up the reference.
    SharedObject::Release(record->second.data);
    m_Records.erase(record);
}

bool MemoryFileSystem::Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        MemoryFileRecord* record = nullptr;
        if (mode == kFileOpenRead)
        {
            record = FindRecord(entry.Path());
            // Other readers are no obstacle; only a writer is.
            if (record == nullptr || record->state == MemoryFileRecord::kOpenForWriting)
                return false;
            record->state = MemoryFileRecord::kOpenForReading;
            file = TRELM_NEW(MemoryFile, m_Label)(m_Label, record->data, mode);
        }
        else if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            record = GetOrCreateRecord(entry.Path(), false);
            // Open readers do not stop a writer. A directory is refused here, since
            // GetOrCreateRecord also returns existing directories.
            if (record == nullptr || record->data == nullptr || record->state == MemoryFileRecord::kOpenForWriting)
                return false;
            // The clone is made before the shared bytes are released, so a failed clone leaves the
            // record unchanged. Readers already open keep the old bytes through their own
            // reference.
            if (record->copyOnWrite)
            {
                MemoryFileData* copy = record->data->Clone();
                if (copy == nullptr)
                {
                    entry.SetError(kFileSystemErrorFailure);
                    return false;
                }
                SharedObject::Release(record->data);
                record->data = copy;
                record->copyOnWrite = false;
            }
            record->state = MemoryFileRecord::kOpenForWriting;
            file = TRELM_NEW(MemoryFile, m_Label)(m_Label, record->data, mode);
            // Writing starts from an empty file and appending starts at the end. A failed seek
            // closes the file, which makes the Open test below take the failure path.
            if (file != nullptr && mode == kFileOpenWrite)
                file->SetLength(0);
            else if (file != nullptr && mode == kFileOpenAppend && !file->Seek(0, kFileSeekEnd))
                file->Close();
        }
        else
        {
            return false;
        }
        if (file == nullptr || !file->Open())
        {
            // The file must go before the count is tested, as it may hold a reference on the data.
            if (file != nullptr)
                TRELM_DELETE(file, m_Label);
            // Nobody holds the record open now.
            if (record->data == nullptr || record->data->GetRefCount() == 1)
                record->state = MemoryFileRecord::kClosed;
            entry.SetError(kFileSystemErrorFailure);
            return false;
        }
    }
    entry.Bind(this, this);
    entry.SetHandle(file);
    return true;
}

IFile* MemoryFileSystem::EntryFile(FileSystemEntry& entry)
{
    return OpenMemoryFile(entry);
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    MemoryFile* file = OpenMemoryFile(entry);
    if (file != nullptr)
    {
        // Deleting the file drops its data reference, which the count below would otherwise still
        // include.
        TRELM_DELETE(file, m_Label);
        entry.SetError(kFileSystemErrorNone);
        entry.SetHandle(nullptr);
    }
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    // With two readers on unshared data, the first Close sees 2 and leaves the state; the second
    // sees 1 and marks the record closed.
    if (record != nullptr && (record->data == nullptr || record->data->GetRefCount() == 1))
        record->state = MemoryFileRecord::kClosed;
    return true;
}

uint64_t MemoryFileSystem::GetSize(FileSystemEntry& entry)
{
    // An open entry asks its own file, which can hold older bytes than the record once a writer
    // has taken a private copy.
    if (MemoryFile* file = OpenMemoryFile(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    return record != nullptr && record->data != nullptr ? record->data->GetSize() : 0;
}

bool MemoryFileSystem::HandlesPath(const char* path)
{
    // An empty root is excluded because strstr finds an empty string in every path.
    return !m_Root.empty() && strstr(path, m_Root.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    core::string absolute(m_Root.c_str());
    absolute += "/";
    // One leading slash is skipped, so "/a" and "a" both give "mem:/a" under root "mem:".
    absolute += path[0] == '/' ? path + 1 : path;
    return absolute;
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    // Stricter than HandlesPath: the root must be at the start.
    return strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    const char* slash = strrchr(path, '/');
    // "mem:/a/b" gives "mem:/a", and a path without a slash gives an empty parent, the root. The
    // parent is filled in even when no record exists for it and the result is false.
    parent.assign(path, slash != nullptr ? size_t(slash - path) : 0);
    Mutex::AutoLock lock(m_Mutex);
    return FindRecord(parent.c_str()) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    // Backslashes matter only when there is no forward slash: "a/b\c" gives "b\c".
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    // A missing path is not a directory, so null data counts only on a record that was found.
    return record != nullptr && record->data == nullptr;
}

bool MemoryFileSystem::IsFlag4Set(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    return record != nullptr && (record->flags & 16) != 0;
}

DateTime MemoryFileSystem::GetLastModified(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    return record != nullptr ? record->lastModified : 0;
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    return record != nullptr && record->data != nullptr && record->state == MemoryFileRecord::kOpenForWriting;
}

bool MemoryFileSystem::ChangeFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* record = FindRecord(entry.Path());
    if (record == nullptr)
        return false;
    // Masked bits are cleared, then flags are added: stored 6 with mask 2 and flags 0 leaves 4.
    // Bits of flags outside the mask are set too.
    record->flags = int32_t(flags | (uint32_t(record->flags) & ~mask));
    return true;
}

bool MemoryFileSystem::MakeFile(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    // Needed because GetOrCreateRecord would return the existing record and look like success.
    if (FindRecord(entry.Path()) != nullptr)
        return false;
    return GetOrCreateRecord(entry.Path(), false) != nullptr;
}

bool MemoryFileSystem::MakeDirectory(FileSystemEntry& entry)
{
    const char* path = entry.Path();
    if (path[0] == '/' && path[1] != '/')
        ++path;
    // One lock covers the check and the creation, so two threads making the same directory cannot
    // both succeed.
    Mutex::AutoLock lock(m_Mutex);
    if (FindRecord(path) != nullptr)
    {
        entry.SetError(kFileSystemErrorAlreadyExists);
        return false;
    }
    GetOrCreateRecord(path, true);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    // Directories count as well as files.
    return FindRecord(entry.Path()) != nullptr;
}
