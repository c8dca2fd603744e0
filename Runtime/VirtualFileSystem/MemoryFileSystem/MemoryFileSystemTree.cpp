// The memory file system's walks over its sorted keys: Delete, Copy, Move and Enumerate.

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/DirectoryListing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <cstring>
#include <vector>

namespace
{
    bool IsMemoryKeySeparator(char c)
    {
        return c == '/' || c == '\\';
    }

    // Only A to Z change. Other bytes, such as those of UTF-8 sequences, pass through, and the
    // result does not depend on the locale.
    char LowerAscii(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }

    // A bare text prefix test: "ab" begins with "a". It only bounds a walk over the sorted keys,
    // where all keys with one prefix stand together, so callers must still check for the
    // separator. An empty prefix matches every key.
    bool KeyBeginsWith(const FileSystemString& key, const FileSystemString& prefix)
    {
        return key.compare(0, prefix.size(), prefix) == 0;
    }
}

// One separator at the end of either argument is ignored, letter case does not matter, and a
// directory counts as inside itself. An empty directory is the root and holds everything.
bool MemoryFileSystem::IsInside(const FileSystemString& key, const FileSystemString& directory) const
{
    size_t keyLength = key.size();
    size_t directoryLength = directory.size();
    if (keyLength != 0 && IsMemoryKeySeparator(key[keyLength - 1]))
        --keyLength;
    if (directoryLength != 0 && IsMemoryKeySeparator(directory[directoryLength - 1]))
        --directoryLength;
    if (keyLength < directoryLength)
        return false;
    for (size_t i = 0; i < directoryLength; ++i)
        if (!IsMemoryKeySeparator(key[i]) && LowerAscii(key[i]) != LowerAscii(directory[i]))
            return false;
    // "ab" lies beside "a", not inside it.
    return directoryLength == 0 || keyLength == directoryLength || IsMemoryKeySeparator(key[directoryLength]);
}

// Removes a file, or a directory with everything below it when recursive is set. A record without
// data is a directory.
bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    const FileSystemString key = NormalizePath(entry.Path());
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto record = m_Records.find(key);
    if (record == m_Records.end())
        return false;
    if (record->second.data == nullptr)
    {
        // Children first checked, then removed: a refused delete removes nothing.
        std::vector<RecordMap::iterator> children;
        // The children follow their directory in key order, but not always directly: "a b" stands
        // between "a" and "a/one". The walk therefore skips what does not fit and stops only where
        // the prefix ends.
        for (auto next = std::next(record); next != m_Records.end() && KeyBeginsWith(next->first, key); ++next)
        {
            if (next->first.size() > key.size() && next->first[key.size()] == '/')
                children.push_back(next);
        }
        if (!children.empty() && !recursive)
            return false;
        // The collected iterators must stay valid while other records are erased, so this relies
        // on a node-based map.
        for (RecordMap::iterator child : children)
            EraseRecord(child);
    }
    EraseRecord(record);
    return true;
}

// Copies a file without copying its bytes: both records end up with a reference to the same data.
// Directories are not copied, nor is a source that is open for writing.
bool MemoryFileSystem::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileRecord* source = FindRecord(from.Path());
    if (source == nullptr || source->data == nullptr || source->state == MemoryFileRecord::kOpenForWriting)
        return false;
    // This may insert a record while source is still in use, so the map must not move its elements
    // on insertion.
    MemoryFileRecord* destination = GetOrCreateRecord(to.Path(), true);
    if (destination == nullptr)
        return false;
    // Must come before the Release below, which could otherwise free the very data that is about
    // to be shared.
    if (destination == source)
        return true;
    // If the destination already shares these bytes from an earlier Copy, the source's own
    // reference keeps them alive through this release.
    SharedObject::Release(destination->data);
    destination->data = source->data;
    destination->data->AddRef();
    // Both sides: a later write through either must not reach the other.
    destination->copyOnWrite = true;
    source->copyOnWrite = true;
    return true;
}

// Renames a file, or a directory with all its entries, by moving each record to a new key. An
// existing file at the target is replaced, but an existing directory is not.
bool MemoryFileSystem::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    const FileSystemString fromKey = NormalizePath(from.Path());
    const FileSystemString toKey = NormalizePath(to.Path());
    if (fromKey.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto toRecord = m_Records.find(toKey);
    if (toRecord != m_Records.end() && toRecord->second.data == nullptr)
        return false;
    auto fromRecord = m_Records.find(fromKey);
    if (fromRecord == m_Records.end())
        return false;
    // Moving a file onto itself is refused, while Copy treats the same case as done.
    if (toRecord != m_Records.end() && (toRecord == fromRecord || toRecord->second.state == MemoryFileRecord::kOpenForWriting))
        return false;

    // Keys are collected, not iterators, because the loop below inserts and erases records. The
    // directory comes first and its children follow in sorted order, so a parent is always moved
    // before its content.
    std::vector<FileSystemString> moving;
    moving.push_back(fromKey);
    if (fromRecord->second.data == nullptr)
    {
        for (auto next = std::next(fromRecord); next != m_Records.end() && KeyBeginsWith(next->first, fromKey); ++next)
            if (next->first.size() > fromKey.size() && next->first[fromKey.size()] == '/')
                moving.push_back(next->first);
    }
    // Every record is checked before the first one moves, so one busy file leaves the whole tree
    // as it was.
    for (const FileSystemString& key : moving)
        if (m_Records.find(key)->second.state == MemoryFileRecord::kOpenForWriting)
            return false;

    for (const FileSystemString& key : moving)
    {
        auto old = m_Records.find(key);
        // The directory itself gets toKey as it is, and a child keeps its tail. With "from" moving
        // to "to", the key "from/deep/y" is appended from index 5 on, giving "to/deep/y".
        FileSystemString newKey = toKey;
        if (key.size() > fromKey.size())
        {
            newKey += '/';
            newKey.append(key, fromKey.size() + 1, FileSystemString::npos);
        }
        MemoryFileRecord* target = GetOrCreateRecordByKey(newKey, newKey, true);
        if (target == nullptr)
            return false;
        SharedObject::Release(target->data);
        MemoryFileRecord& source = old->second;
        target->data = source.data;
        target->lastModified = source.lastModified;
        target->flags = source.flags;
        // The moved file may still share its bytes with a copy, so the mark has to travel with it.
        target->copyOnWrite = source.copyOnWrite;
        // The reference passes to the target without a change of count. Clearing the pointer
        // leaves the old record with nothing to give up when it is erased.
        source.data = nullptr;
        m_Records.erase(old);
    }
    return true;
}

// Lists what lies below a directory, or only sums up its file sizes. The directory itself is not
// listed, because the walk starts one record after it.
bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, DirectoryListing& listing, bool recursive, uint64_t& totalSize, uint32_t flags)
{
    const FileSystemString key = NormalizePath(entry.Path());
    const bool absolute = IsAbsolutePath(entry.Path());
    Mutex::AutoLock lock(m_Mutex);
    auto start = m_Records.find(key);
    if (start == m_Records.end())
        return false;
    for (auto next = std::next(start); next != m_Records.end() && KeyBeginsWith(next->first, key); ++next)
    {
        const FileSystemString& recordKey = next->first;
        if (!IsInside(recordKey, key))
            continue;
        // Looks for a further slash behind the directory's own: for "a", the search in "a/sub/two"
        // starts at index 2 and finds one, so it is skipped, while "a/sub" passes. For the root
        // the search starts at 0.
        if (!recursive && recordKey.find('/', key.empty() ? 0 : key.size() + 1) != FileSystemString::npos)
            continue;
        const MemoryFileRecord& record = next->second;
        const FileSystemString& name = record.givenPath.empty() ? recordKey : record.givenPath;
        const bool isDirectory = record.data == nullptr;
        const size_t slash = name.rfind('/');
        const char* lastComponent = name.c_str() + (slash == FileSystemString::npos ? 0 : slash + 1);
        // The size-only bit chooses the kind of result and is no filter, so it is masked out here.
        // The other flags still decide which files are counted.
        if (IsEnumerationFiltered(lastComponent, isDirectory, false, flags & ~uint32_t(kEnumerateSizeOnly)))
            continue;
        if ((flags & kEnumerateSizeOnly) != 0)
        {
            // Added to the caller's value, which is never reset here.
            if (!isDirectory)
                totalSize += record.data->GetSize();
            continue;
        }
        FileSystemString listed = absolute ? m_Root + "/" + name : name;
        // Names too long for a listing are left out without failing the call.
        if (listed.size() > kFileSystemMaxPathLength)
            continue;
        DirectoryListingEntry* listedEntry = listing.Append();
        // Entries appended before the failure stay in the listing.
        if (listedEntry == nullptr)
            return false;
        // The extra byte is the terminating zero.
        memcpy(listedEntry->path, listed.c_str(), listed.size() + 1);
        listedEntry->isDirectory = isDirectory;
        listedEntry->lastModified = record.lastModified;
    }
    return true;
}
