#pragma once
// The common string table: 107 type and field names that recur everywhere (type trees,
// serialized field names, class names) live once, back to back, in one static read-only
// block followed by one empty text. A name that is already common is kept as a bare pointer
// into the block, compared by address and never freed.
//
//     const char* name = CommonString(m_Name);          // the block's own "m_Name"
//     const char* same = CommonStringTable::Get()->Find(buffer);   // equal text -> same address
//
// The table is built once at start-up (initialisation registry, order -1) and only read
// afterwards, so lookups need no lock. Get() is null before that and after clean-up.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/CommonStringList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// One member per name, in block order; char arrays have no padding between them.
struct CommonStringBlock
{
#define TRELM_COMMON_STRING_MEMBER(id, text) char n_##id[sizeof(text)];
    TRELM_COMMON_STRINGS(TRELM_COMMON_STRING_MEMBER)
#undef TRELM_COMMON_STRING_MEMBER
    char empty[1];
};

extern const CommonStringBlock gCommonStringBlock;

// The canonical address of a common name: CommonString(m_Name), CommonString(PPtr_Object).
#define CommonString(id) (static_cast<const char*>(gCommonStringBlock.n_##id))

struct CommonStringEntry
{
    uint32_t hash;
    const char* text;
};

class CommonStringTable
{
public:
    static constexpr size_t kBucketCount = 21;
    static constexpr size_t kNameCount = 107;

    explicit CommonStringTable(MemLabelId label);

    static CommonStringTable* Get();

    // The canonical pointer: text itself when it already points into the block (also into the
    // middle of a name), the block entry when the text equals a common name, else null.
    const char* Find(const char* text) const;
    // The same for text[0, length), which need not be NUL-terminated.
    // Inline up to the filter, which turns most texts away: a constant string's assignment
    // asks it for every name read.
    const char* Find(const char* text, size_t length) const
    {
        if (text == nullptr)
            return nullptr;
        // A pointer into the block is canonical when the text it names ends at length.
        if (IsInBlock(text) && IsInBlock(text + length) && text[length] == 0)
            return text;
        return MayHold(text, length) ? FindPastFilter(text, length) : nullptr;
    }

    static bool IsInBlock(const char* text)
    {
        // Inline: every ConstantString assignment and release asks it.
        const uintptr_t address = reinterpret_cast<uintptr_t>(text);
        const uintptr_t first = reinterpret_cast<uintptr_t>(&gCommonStringBlock);
        return address - first < sizeof(gCommonStringBlock);
    }
    // The block's trailing empty text: the canonical empty value.
    static const char* GetEmptyText() { return gCommonStringBlock.empty; }
    // 32-bit FNV-1a (offset basis 2166136261, prime 16777619).
    static uint32_t Hash(const char* text, size_t length);

    const dynamic_array<CommonStringEntry>& GetBucket(size_t index) const { return m_Buckets[index]; }

private:
    // One bit per (length, first byte, last byte) some name has: most other texts are turned
    // away with one load, before they are hashed.
    static constexpr size_t kFilterBits = 1024;
    static uint32_t FilterBit(const char* text, size_t length)
    {
        if (length == 0)
            return 0;
        const uint32_t first = static_cast<unsigned char>(text[0]);
        const uint32_t last = static_cast<unsigned char>(text[length - 1]);
        return uint32_t(length * 97 + first * 31 + last) % kFilterBits;
    }
    bool MayHold(const char* text, size_t length) const
    {
        const uint32_t bit = FilterBit(text, length);
        return (m_Filter[bit / 64] >> (bit % 64)) & 1;
    }

    // Find's look-up of a text the filter let through.
    const char* FindPastFilter(const char* text, size_t length) const;

    MemLabelId m_Label;
    dynamic_array<CommonStringEntry> m_Buckets[kBucketCount];
    uint64_t m_Filter[kFilterBits / 64] = {};
};
