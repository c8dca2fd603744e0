/*
 * Holds the paths of the string that touch the heap: making a copy, sharing it and freeing it with
 * its last reference. The count and label sit directly before the text, so the text pointer alone
 * is enough to reach them.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonStringTable.h"

#include <atomic>
#include <cstring>

// Valid only for a heap copy; null and common texts have no header in front.
ConstantString::Header* ConstantString::GetHeader() const
{
    return reinterpret_cast<Header*>(const_cast<char*>(m_Buffer)) - 1;
}

int32_t ConstantString::GetRefCount() const
{
    if (!IsHeapCopy())
        return 0;
    return std::atomic_ref<int32_t>(GetHeader()->refCount).load();
}

void ConstantString::Assign(const char* text, size_t length, MemLabelId label)
{
    // The new value is made before the old one is released: text may be our own heap copy.
    const CommonStringTable* table = CommonStringTable::Get();
    const char* value = table != nullptr ? table->Find(text, length) : nullptr;
    if (value == nullptr)
    {
        char* block = static_cast<char*>(TRELM_MALLOC_ALIGNED(label, sizeof(Header) + length + 1, 16));
        if (block == nullptr)
            return;   // reported by the memory manager; the old value stays
        Header* header = reinterpret_cast<Header*>(block);
        header->refCount = 1;
        // Kept so that the last owner frees the block under the label it was allocated with.
        header->label = label;
        char* copy = block + sizeof(Header);
        memcpy(copy, text, length);
        copy[length] = 0;
        value = copy;
    }
    Release();
    m_Buffer = value;
}

void ConstantString::Assign(const char* text, MemLabelId label)
{
    Assign(text, strlen(text), label);
}

void ConstantString::Copy(const ConstantString& source)
{
    // Without this, Release() would null the buffer before it is read back as the source.
    if (&source == this)
        return;
    Release();
    m_Buffer = source.m_Buffer;
    if (IsHeapCopy())
        std::atomic_ref<int32_t>(GetHeader()->refCount).fetch_add(1);
}

void ConstantString::ReleaseHeapCopy()
{
    Header* header = GetHeader();
    // fetch_sub returns the count before the subtraction, so just one thread sees 1 and frees.
    if (std::atomic_ref<int32_t>(header->refCount).fetch_sub(1) == 1)
        TRELM_FREE(header->label, header);
}
