/*
 * Keeps enumeration results in fixed-size blocks and decides which names a listing leaves out.
 * Append adds a block only when the last one is full, and clear frees them all, which ends every
 * reference handed out.
 */
#include "Runtime/VirtualFileSystem/DirectoryListing.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>
#include <strings.h>

DirectoryListing::DirectoryListing(MemLabelId label) : m_Blocks(label), m_Count(0), m_Label(label)
{
}

DirectoryListing::~DirectoryListing()
{
    clear();
}

DirectoryListingEntry* DirectoryListing::Append()
{
    // True at 0 records with no block and again at 32 with one; record 32 then lands in block 1,
    // slot 0.
    if (m_Count == m_Blocks.size() * kBlockSize)
    {
        void* block = AllocateLabelled(kBlockSize * sizeof(DirectoryListingEntry), alignof(DirectoryListingEntry), m_Label,
            kAllocateOptionMayFail, __FILE__, __LINE__);
        if (block == nullptr)
            return nullptr;
        m_Blocks.push_back(static_cast<DirectoryListingEntry*>(block));
    }
    DirectoryListingEntry* record = &(*this)[m_Count];
    memset(record, 0, sizeof(*record));
    ++m_Count;
    return record;
}

void DirectoryListing::clear()
{
    // No destructors run, so a record must hold nothing that needs one.
    for (DirectoryListingEntry* block : m_Blocks)
        FreeLabelled(block, m_Label);
    m_Blocks.clear();
    m_Count = 0;
}

bool IsEnumerationFiltered(const char* name, bool isDirectory, bool isHidden, uint32_t flags)
{
    if (flags == 0)
        return false;
    // A hidden entry is tested against the hidden flag of its kind, not the plain one.
    const uint32_t kindFlag = isDirectory ? (isHidden ? kEnumerateSkipHiddenDirectories : kEnumerateSkipDirectories)
                                          : (isHidden ? kEnumerateSkipHiddenFiles : kEnumerateSkipFiles);
    if ((flags & kindFlag) != 0)
        return true;
    const size_t length = strlen(name);
    // The length test keeps an empty name from reading name[-1].
    if ((flags & kEnumerateSkipDotCvsAndBackups) != 0
        && (name[0] == '.' || strcasecmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~')))
        return true;
    return (flags & kEnumerateSkipTmpFiles) != 0 && !isDirectory && length >= 4 && strcasecmp(name + length - 4, ".tmp") == 0;
}
