#pragma once
// Serves every label when the process starts with "-debugallocator": each block gets fresh
// pages of its own, ends right before a guard page and is unmapped when freed, so overruns
// and use after free fault at once. Address ranges are never reused (the cursor only moves
// forward). Any thread. Slow and wasteful by design.
//
// Header (16 bytes in front of the pointer): int64 requested size, uint16 distance from the
// mapping start, uint16 extra bytes (mapping size minus requested size), int32 marker
// 0x0D09F00D (0 once freed). Ownership is also kept in an exact set, so asking about a
// foreign address never reads memory in front of it.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockOwnershipSet.h"

#include <atomic>

class DebugAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kMarker = 0x0D09F00D;

    explicit DebugAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

    // The page after each block: "-debugallocator 0", "1" or anything else.
    enum class GuardMode
    {
        kNone = 0,
        kReadOnly = 1,
        kInaccessible = 2,
    };
    void SetGuardMode(GuardMode mode) { m_GuardMode = mode; }
    GuardMode GetGuardMode() const { return m_GuardMode; }
    size_t GetPageSize() const { return m_PageSize; }

private:
    struct Header
    {
        int64_t size;
        uint16_t distance;
        uint16_t extra;
        uint32_t marker;
    };
    static_assert(sizeof(Header) == 16, "debug allocation header");

    size_t m_PageSize;
    size_t m_Granularity;
    GuardMode m_GuardMode = GuardMode::kInaccessible;
    std::atomic<uint64_t> m_Cursor{0};
    BlockOwnershipSet m_LiveBlocks;
};
