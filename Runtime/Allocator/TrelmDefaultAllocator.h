#pragma once
// The allocator behind almost every label: system-heap blocks with an 8-byte header (plus
// alignment padding) in front, and a sparse bitmap with one bit per 16-byte granule of address
// space that records which addresses start a live block, so ownership of any address is
// answered exactly. Any thread.
//
// Header word in front of the pointer handed out: bit 0 = padding present, bits 1..63 = the
// requested size. With padding, the 32-bit word before the header holds padding << 1 | 1 and
// the first (padding - 4) bytes of the system block are 0xAB.
//
// The bitmap has five regions of 4 GiB (region 0 for addresses below 4 GiB). A 64-bit Linux
// heap (and a sanitizer's) spreads over more of the address space than that; blocks in further
// regions are kept in an exact side table instead, so ownership stays exact everywhere.
//
// Locking: the bitmap below the level-1 nodes is split over 16 shards by address bits 25..28
// (32 MiB stretches; each heap arena of the system lies in its own), each behind a spin lock,
// so threads working in different arenas do not meet. Regions and level-1 nodes change
// (rarely) only under all 16 locks. The figures are kept per thread slot and summed when read:
// exact whenever no operation is under way. The peak is the sum's high-water mark, taken when
// a slot's own used bytes reach a new high: exact while one thread allocates; with several,
// a high point made of smaller rises on different threads may be missed, and a read never
// answers less than the current used bytes.

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockOwnershipSet.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>

template<class LowLevel>
class TrelmDefaultAllocator : public BaseAllocator
{
public:
    explicit TrelmDefaultAllocator(const char* name);
    // Live blocks are not released.
    ~TrelmDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Blocks this allocator does not own are left alone.
    void Deallocate(void* pointer) override { TryDeallocate(pointer); }
    // One locked look-up decides and unregisters.
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    int GetNumberOfAllocations() const override;

    // Bytes that make base + padding + 8 a multiple of alignment.
    static size_t PaddingFor(uintptr_t base, size_t alignment) { return (alignment - 1) & (0 - (base + 8)); }
    // Bytes of the header and size bookkeeping per block, as counted in the statistics.
    static constexpr size_t kBlockOverhead = 23;
    static constexpr int kRegionCount = 5;
    static constexpr int kShardCount = 16;

private:
    struct Region
    {
        int32_t highPart;
        void* level1;
    };

    struct alignas(64) Shard
    {
        std::atomic<uint32_t> lock{0};
    };

    // The figures of one thread slot (AllocatorThreadSlot).
    struct alignas(64) SlotFigures
    {
        std::atomic<int64_t> usedBytes{0};
        std::atomic<int64_t> highestUsedBytes{0};
        std::atomic<int64_t> blocks{0};
        std::atomic<int64_t> nodeBytes{0};
    };

    // What the bitmap walk found for a block.
    enum class Change
    {
        kDone,               // recorded or forgotten
        kDoneOutsideRegions, // recorded in the side table (setting)
        kNeedsAllLocks,      // a region or level-1 node must be made first (setting)
        kFailed,             // no memory for a node (setting), or no such block (clearing)
        kLevel1Emptied       // forgotten, and the level-1 node lost its last child
    };

    static void* WriteHeader(void* systemBlock, size_t padding, size_t size);
    static void ReadHeader(const void* pointer, size_t& size, size_t& padding);

    Shard& ShardOf(uintptr_t address) const { return m_Shards[(address >> 25) % kShardCount]; }
    static void Lock(Shard& shard);
    static void Unlock(Shard& shard) { shard.lock.store(0, std::memory_order_release); }
    void LockAll();
    void UnlockAll();

    // The bitmap, with the address's shard lock held (all locks where said).
    Change SetBit(uintptr_t address, bool allLocksHeld);
    Change ClearBit(uintptr_t address);
    bool TestBit(uintptr_t address) const;
    bool ClearOutsideRegions(uintptr_t address);
    Region* FindRegion(uint32_t highPart) const;

    // Records a new block, taking the locks it needs; false when a node could not be made.
    bool RegisterBlock(uintptr_t address, size_t size);
    // Frees a level-1 node whose last child went, under all locks.
    void ReleaseEmptyLevel1(uintptr_t address);
    // The calling thread's figures: blocks and bytes come and go.
    void CountBlock(int64_t blocks, int64_t bytes);
    int64_t SumOverSlots(std::atomic<int64_t> SlotFigures::*figure) const;

    // A zeroed bitmap node, counted as bookkeeping; null when out of memory.
    template<class NodeType> NodeType* AllocateNode();
    template<class NodeType> void FreeNode(NodeType*& node);

    Region m_Regions[kRegionCount] = {};
    mutable Shard m_Shards[kShardCount];
    BlockOwnershipSet m_BlocksOutsideRegions;
    std::atomic<size_t> m_BlocksOutsideRegionsCount{0};
    std::atomic<bool> m_RegionOverflowReported{false};
    SlotFigures m_Slots[AllocatorThreadSlot::kCount];
    alignas(64) std::atomic<int64_t> m_PeakBytes{0};
};

extern template class TrelmDefaultAllocator<LowLevelAllocator>;
