#pragma once
// The entries one Enumerate found. Records live in blocks of 32 that never move, so a reference
// to a record stays valid while more are appended. Not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstddef>
#include <cstdint>

struct DirectoryListingEntry
{
    char path[kFileSystemPathBufferSize];
    DateTime lastModified;
    uint8_t isDirectory;
    uint8_t isSymbolicLink;
    // The name starts with ".".
    uint8_t isHidden;
};

class DirectoryListing
{
public:
    static constexpr size_t kBlockSize = 32;

    explicit DirectoryListing(MemLabelId label = kMemFile);
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    ~DirectoryListing();

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    DirectoryListingEntry& operator[](size_t i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const DirectoryListingEntry& operator[](size_t i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }

    // A new zeroed record at the end; null when no memory could be had for its block.
    DirectoryListingEntry* Append();
    void clear();

private:
    dynamic_array<DirectoryListingEntry*> m_Blocks;
    size_t m_Count;
    MemLabelId m_Label;
};

// Whether the EnumerationFlags leave the named entry out of a listing.
bool IsEnumerationFiltered(const char* name, bool isDirectory, bool isHidden, uint32_t flags);
