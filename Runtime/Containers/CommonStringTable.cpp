/*
 * Lays the common names out in one constant block and builds a hash table over it whose entries
 * point into that block. The registry creates and destroys the single table; a look-up tests the
 * address, then the filter, then one bucket.
 */
#include "Runtime/Containers/CommonStringTable.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Platform/Fnv1a/Fnv1a.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

const CommonStringBlock gCommonStringBlock =
{
#define TRELM_COMMON_STRING_TEXT(id, text) text,
    TRELM_COMMON_STRINGS(TRELM_COMMON_STRING_TEXT)
#undef TRELM_COMMON_STRING_TEXT
    ""
};

namespace
{
#define TRELM_COMMON_STRING_SIZE(id, text) + sizeof(text)
    // Expands to 0 + sizeof("AABB") + ... + 1, the last 1 being the empty text; padding would
    // break the walk from name to name.
    const size_t kBlockSize = 0 TRELM_COMMON_STRINGS(TRELM_COMMON_STRING_SIZE) + 1;
#undef TRELM_COMMON_STRING_SIZE
    static_assert(sizeof(CommonStringBlock) == kBlockSize, "the common names must lie back to back");

    CommonStringTable* s_Table = nullptr;

    void CreateTable(void*)
    {
        s_Table = TRELM_NEW(CommonStringTable, kMemString)(kMemString);
    }

    void DestroyTable(void*)
    {
        TRELM_DELETE(s_Table, kMemString);
        s_Table = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_TableNode(&CreateTable, &DestroyTable, -1);
}

CommonStringTable::CommonStringTable(MemLabelId label)
    : m_Label(label)
{
    for (dynamic_array<CommonStringEntry>& bucket : m_Buckets)
        bucket = dynamic_array<CommonStringEntry>(label);

    // Every name and the trailing empty text, in block order.
    const char* text = reinterpret_cast<const char*>(&gCommonStringBlock);
    const char* end = text + sizeof(gCommonStringBlock);
    // The trailing empty text has length 0, so it is entered too and the last step lands on end.
    while (text < end)
    {
        const size_t length = strlen(text);
        const uint32_t hash = Hash(text, length);
        m_Buckets[hash % kBucketCount].push_back(CommonStringEntry { hash, text });
        const uint32_t bit = FilterBit(text, length);
        // "AABB" gives 4 * 97 + 65 * 31 + 66 = 2469, modulo 1024 bit 421: word 6, bit 37.
        m_Filter[bit / 64] |= uint64_t(1) << (bit % 64);
        text += length + 1;
    }
    for (dynamic_array<CommonStringEntry>& bucket : m_Buckets)
    {
        if (bucket.owns_data())
            bucket.set_capacity(bucket.size());
    }
}

CommonStringTable* CommonStringTable::Get()
{
    return s_Table;
}

uint32_t CommonStringTable::Hash(const char* text, size_t length)
{
    return Fnv1a::Hash32(text, length);
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr || IsInBlock(text))
        return text;
    return Find(text, strlen(text));
}

const char* CommonStringTable::FindPastFilter(const char* text, size_t length) const
{
    const uint32_t hash = Hash(text, length);
    for (const CommonStringEntry& entry : m_Buckets[hash % kBucketCount])
    {
        // The length check comes before memcmp, so the comparison stays inside the entry and a
        // text with an embedded NUL cannot match.
        if (entry.hash == hash && strlen(entry.text) == length && memcmp(entry.text, text, length) == 0)
            return entry.text;
    }
    return nullptr;
}
