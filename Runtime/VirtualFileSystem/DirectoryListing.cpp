#include "Runtime/VirtualFileSystem/DirectoryListing.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

DirectoryListing::DirectoryListing(MemLabelId label) : m_Blocks(label), m_Count(0), m_Label(label)
{
}

DirectoryListing::~DirectoryListing()
{
    clear();
}

DirectoryListingEntry* DirectoryListing::Append()
{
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
    for (DirectoryListingEntry* block : m_Blocks)
        FreeLabelled(block, m_Label);
    m_Blocks.clear();
    m_Count = 0;
}
