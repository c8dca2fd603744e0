/*
 * Serves reads of catalog data assets through the virtual file system. Open turns the entry's path
 * into an asset name and hangs a heap record with the asset on the entry's handle; reads, seeks
 * and the position work on that record until Close frees it. Exists, and GetSize on an entry that
 * is not open, look the asset up by name for the one call instead. Seek and ReadAt both keep the
 * record's position within the asset's length.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include "Platform/Foundation/NSDataAsset.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The open-file record in an entry's handle.
    struct OpenAsset
    {
        // One reference, held from Open and given back by Close.
        NSDataAsset* asset;
        uint64_t length;
        uint64_t position;
    };

    // Null stands for an entry that is not open, and each caller checks for it.
    OpenAsset* Record(const FileSystemEntry& entry)
    {
        return static_cast<OpenAsset*>(entry.Handle());
    }
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix, kMemFile)
{
}

// Always false, so the header's one-line refusals can return it directly; the reason is left in
// the entry's error.
bool AssetCatalogFileSystemHandler::NotSupported(FileSystemEntry& entry)
{
    entry.SetError(kFileSystemErrorNotSupported);
    return false;
}

const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != 0 && *prefix != 0 && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
    {
        entry.SetError(kFileSystemErrorNotSupported);
        return false;
    }
    NSDataAsset* asset = NSDataAsset::InitWithName(AssetName(entry.Path()));
    // An asset without data counts as not found, and its reference is given back first.
    if (asset == nullptr || asset->Data() == nullptr)
    {
        if (asset != nullptr)
            asset->Release();
        entry.SetError(kFileSystemErrorNotFound);
        return false;
    }
    OpenAsset* record = static_cast<OpenAsset*>(TRELM_MALLOC(kMemFile, sizeof(OpenAsset)));
    *record = OpenAsset{ asset, asset->Length(), 0 };
    entry.Bind(this, this);
    entry.SetHandle(record);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* record = Record(entry);
    if (record == nullptr)
        return false;
    uint64_t count = 0;
    // At offset 6 in an 11-byte asset, a request for 16 copies 5 bytes and leaves the position at
    // 11. An offset past the end copies nothing and leaves the position alone.
    if (offset <= record->length)
    {
        // Subtracting from the length, rather than adding offset and size, cannot wrap.
        count = std::min(size, record->length - offset);
        if (count > 0)
            memcpy(buffer, record->asset->Data() + offset, count);
        record->position = offset + count;
    }
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

// ReadAt moves the position, so successive reads follow on from each other.
bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* record = Record(entry);
    return record != nullptr && ReadAt(entry, record->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    OpenAsset* record = Record(entry);
    if (record == nullptr)
        return false;
    record->asset->Release();
    TRELM_FREE(kMemFile, record);
    // With the handle cleared, a second Close returns false instead of freeing the record again.
    entry.SetHandle(nullptr);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    OpenAsset* record = Record(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    // Compared in 128 bits so no offset can wrap around into range.
    __int128 target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent: target = __int128(record->position) + offset; break;
        case kFileSeekEnd: target = __int128(record->length) - offset; break;
        default: return false;
    }
    if (target < 0 || target > __int128(record->length))
        return false;
    record->position = uint64_t(target);
    return true;
}

int64_t AssetCatalogFileSystemHandler::GetPosition(FileSystemEntry& entry)
{
    const OpenAsset* record = Record(entry);
    return record != nullptr ? int64_t(record->position) : 0;
}

uint64_t AssetCatalogFileSystemHandler::GetSize(FileSystemEntry& entry)
{
    if (const OpenAsset* record = Record(entry))
        return record->length;
    NSDataAsset* asset = NSDataAsset::InitWithName(AssetName(entry.Path()));
    // A missing asset gives the same 0 as an empty one; Exists tells them apart.
    if (asset == nullptr)
        return 0;
    const uint64_t length = asset->Data() != nullptr ? asset->Length() : 0;
    asset->Release();
    return length;
}

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    // Joining puts a '/' after the prefix ("name" becomes "res:/name"), which AssetName skips
    // again.
    return AppendPathName(m_Prefix, path);
}

void AssetCatalogFileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    entry.Bind(this, this);
}

DateTime AssetCatalogFileSystemHandler::GetLastModified(FileSystemEntry& entry)
{
    // The error, not the 0, tells the caller that there is no date.
    entry.SetError(kFileSystemErrorNotSupported);
    return 0;
}

bool AssetCatalogFileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    NSDataAsset* asset = NSDataAsset::InitWithName(AssetName(entry.Path()));
    if (asset == nullptr)
        return false;
    const bool hasData = asset->Data() != nullptr;
    asset->Release();
    return hasData;
}
