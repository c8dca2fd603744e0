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
// (rarely) only under all 16 locks. Nodes are read without locks too: a shard's version is
// odd while one of its nodes is being freed, and freed nodes are kept for reuse (never handed
// back to the heap while the allocator lives), so such a read is safe and is checked against
// the version afterwards.
//
// Thread caches: a thread keeps small blocks it frees (ThreadBlockCache) and hands them out to
// its own next requests of the same size class without touching the bitmap. Such a block stays
// recorded in the bitmap, but its header's size field is all ones, so it is not a live block:
// ownership answers, the figures and the book-keeping bytes (which leave out the nodes that
// only cached blocks keep) are what they would be had it gone back to the heap. Every system
// request is at least the size rounded up to 16 plus the alignment and 7, so a block always has
// room for its size class.
//
// The figures are kept per thread slot and summed when read: exact whenever no operation is
// under way. The peak is the sum's high-water mark, taken when a slot's own used bytes reach a
// new high: exact while one thread allocates; with several, a high point made of smaller rises
// on different threads may be missed, and a read never answers less than the current used
// bytes.

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockOwnershipSet.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/ThreadBlockCache.h"

#include <atomic>
#include <cstring>

template<class LowLevel>
class TrelmDefaultAllocator : public BaseAllocator, private ThreadBlockCacheOwner
{
public:
    explicit TrelmDefaultAllocator(const char* name);
    // Live blocks are not released; blocks waiting in thread caches are.
    ~TrelmDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Blocks this allocator does not own are left alone.
    void Deallocate(void* pointer) override { TryDeallocate(pointer); }
    // A block that fits a size class goes to the calling thread's cache; others, and blocks
    // of a full class, are unregistered under the shard lock.
    bool TryDeallocate(void* pointer) override;
    // The common cases of Allocate(size, 16) and TryDeallocate without a virtual call, for the
    // memory manager's route: a block of the calling thread's cache (size 1 to
    // kLargestCached), or null when its class has none or the thread has no cache or slot yet
    // (Allocate makes them); true when the freed block went into the cache, false when the
    // full TryDeallocate must decide (the inline free only takes the bitmap leaf from the
    // cache's entries: a walk, a full class or anything unusual is left to it).
    inline void* TryAllocateCached(size_t size);
    inline bool TryDeallocateCached(void* pointer);
    // Reallocate(pointer, size, 16) the same way: a live block found as the inline free finds
    // it, moved into a block of the thread's cache (size 1 to kLargestCached) and freed; null
    // when either step is not to be had inline (Reallocate decides).
    inline void* TryReallocateCached(void* pointer, size_t size);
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
        std::atomic<int32_t> highPart;
        std::atomic<void*> level1;
    };

    struct alignas(64) Shard
    {
        std::atomic<uint32_t> lock{0};
        std::atomic<uint32_t> version{0}; // odd while a node of the shard is being freed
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
    // Relaxed atomics: other threads' ownership answers read a header while a cache's thread
    // rewrites it.
    static uint64_t LoadHeader(const void* pointer)
    {
        return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<char*>(static_cast<const char*>(pointer)) - 8)).load(std::memory_order_relaxed);
    }
    static void StoreHeader(void* pointer, uint64_t header)
    {
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(static_cast<char*>(pointer) - 8)).store(header, std::memory_order_relaxed);
    }
    // The bit words of a bitmap leaf, which start it.
    static const std::atomic<uint32_t>* LeafBits(const void* leaf) { return static_cast<const std::atomic<uint32_t>*>(leaf); }
    // The header of a block waiting in a thread cache: size field all ones, padding bit kept.
    static bool IsCachedHeader(uint64_t header) { return (header >> 1) == (UINT64_MAX >> 1); }
    // The system request for size bytes at alignment; 0 when it overflows.
    static size_t SystemRequest(size_t size, size_t room);

    Shard& ShardOf(uintptr_t address) const { return m_Shards[(address >> 25) % kShardCount]; }
    static void Lock(Shard& shard);
    static void Unlock(Shard& shard) { shard.lock.store(0, std::memory_order_release); }
    void LockAll();
    void UnlockAll();
    static void BeginNodeRelease(Shard& shard);
    static void EndNodeRelease(Shard& shard);

    // The bitmap, with the address's shard lock held (all locks where said).
    Change SetBit(uintptr_t address, bool allLocksHeld);
    Change ClearBit(uintptr_t address);
    bool TestBit(uintptr_t address) const;
    // The leaf holding the address's bit inside the regions; null when there is none.
    const void* FindLeaf(uintptr_t address) const;
    // TestBit without the lock; false when the walk met a node release and must be redone.
    bool TestBitUnlocked(uintptr_t address, bool& found) const;
    // The same, taking the leaf from the thread cache's entries when the shard has not
    // released a node since it was recorded there (a node is only freed under a version
    // change), and recording the leaf a walk finds.
    bool TestBitUnlockedCached(uintptr_t address, ThreadBlockCache& cache, bool& found) const;
    // Ownership under the shard lock: recorded and not waiting in a cache.
    bool IsLiveLocked(uintptr_t address) const;
    bool ClearOutsideRegions(uintptr_t address);
    Region* FindRegion(uint32_t highPart) const;

    // A live block found through the calling thread's cache's leaf entries only (no walk), with
    // the cache, the thread's slot and the block's header; false leaves it to the full paths.
    inline bool FindLiveCached(const void* pointer, ThreadBlockCache*& cache, int& slot, uint64_t& header) const;
    // A free through the calling thread's cache (pointer non-null and 16-aligned).
    enum class CacheFree
    {
        kCached,    // the block waits in the cache
        kNotLive,   // not a live block of this allocator
        kUndecided  // no cache, a walk that met a node release, too large, or a full class
    };
    CacheFree FreeToCache(void* pointer);

    // Records a new block, taking the locks it needs; false when a node could not be made.
    bool RegisterBlock(uintptr_t address, size_t size);
    // Frees a level-1 node whose last child went, under all locks.
    void ReleaseEmptyLevel1(uintptr_t address);
    // Forgets a block and gives it back to the heap; false when it is not recorded.
    bool UnregisterAndFree(void* pointer, bool countIt);
    // A cache entry: the block's address, bit 0 its header's padding bit.
    void ReleaseCachedBlock(void* entry) override;
    // Bytes of the nodes that only blocks waiting in thread caches keep, with all locks held;
    // blocks holds the caches' entries and is reordered.
    size_t NodeBytesKeptByCaches(uintptr_t* blocks, size_t count) const;
    // The calling thread's figures: blocks and bytes come and go.
    inline void CountBlock(int64_t blocks, int64_t bytes);
    void RaisePeak(SlotFigures& slot, int64_t used);
    // RaisePeak, then pointer: a jump from the inline allocation, which so needs no frame.
    __attribute__((returns_nonnull)) void* RaisePeakReturning(SlotFigures& slot, int64_t used, void* pointer);
    int64_t SumOverSlots(std::atomic<int64_t> SlotFigures::*figure) const;

    // A zeroed bitmap node, counted as bookkeeping; null when out of memory. Freed nodes are
    // kept for reuse (lock-free readers may still be looking at them).
    template<class NodeType> NodeType* AllocateNode();
    template<class NodeType> void FreeNode(NodeType* node);

    Region m_Regions[kRegionCount] = {};
    std::atomic<uint32_t> m_FreeNodesLock{0};
    void* m_FreeNodes[4] = {}; // kept nodes per kind, linked through the word in front
    mutable Shard m_Shards[kShardCount];
    BlockOwnershipSet m_BlocksOutsideRegions;
    std::atomic<size_t> m_BlocksOutsideRegionsCount{0};
    std::atomic<bool> m_RegionOverflowReported{false};
    SlotFigures m_Slots[AllocatorThreadSlot::kCount];
    alignas(64) std::atomic<int64_t> m_PeakBytes{0};
};

extern template class TrelmDefaultAllocator<LowLevelAllocator>;

template<class LowLevel>
inline void TrelmDefaultAllocator<LowLevel>::CountBlock(int64_t blocks, int64_t bytes)
{
    const int index = AllocatorThreadSlot::Current();
    SlotFigures& slot = m_Slots[index];
    AllocatorThreadSlot::Add(slot.blocks, blocks, index);
    int64_t used = AllocatorThreadSlot::Add(slot.usedBytes, bytes, index);
    if (bytes > 0 && used > slot.highestUsedBytes.load(std::memory_order_relaxed))
        RaisePeak(slot, used);
}

template<class LowLevel>
__attribute__((always_inline)) inline void* TrelmDefaultAllocator<LowLevel>::TryAllocateCached(size_t size)
{
    const int slot = AllocatorThreadSlot::t_Slot;
    ThreadBlockCache* cache = ExistingThreadCache();
    if (slot < 0 || cache == nullptr)
        return nullptr;
    void* entry = cache->Pop(ThreadBlockCache::ClassFor(size));
    if (entry == nullptr)
        return nullptr;
    // Still recorded; its padding stays as it was. The entry's bit 0 is the header's padding
    // bit, which spares reading the header.
    const uintptr_t tagged = reinterpret_cast<uintptr_t>(entry);
    void* pointer = reinterpret_cast<void*>(tagged & ~static_cast<uintptr_t>(1));
    if (pointer == nullptr)
        __builtin_unreachable(); // a block's address with its tag bit
    StoreHeader(pointer, static_cast<uint64_t>(size) << 1 | (tagged & 1));
    // CountBlock(1, size), with the peak's rare update as a jump.
    SlotFigures& figures = m_Slots[slot];
    AllocatorThreadSlot::Add(figures.blocks, int64_t(1), slot);
    const int64_t used = AllocatorThreadSlot::Add(figures.usedBytes, static_cast<int64_t>(size), slot);
    if (used > figures.highestUsedBytes.load(std::memory_order_relaxed))
        return RaisePeakReturning(figures, used, pointer);
    return pointer;
}

template<class LowLevel>
__attribute__((always_inline)) inline bool TrelmDefaultAllocator<LowLevel>::FindLiveCached(const void* pointer, ThreadBlockCache*& cache, int& slot, uint64_t& header) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    slot = AllocatorThreadSlot::t_Slot;
    cache = ExistingThreadCache();
    if (cache == nullptr || slot < 0 || address == 0 || (address & 15) != 0)
        return false;
    // TestBitUnlockedCached when the leaf entry matches (entries hold even versions only).
    const Shard& shard = ShardOf(address);
    const uint32_t version = shard.version.load(std::memory_order_acquire);
    const uintptr_t key = address >> 13;
    const ThreadBlockCache::LeafEntry& leafEntry = cache->leaves[key % ThreadBlockCache::kLeafEntries];
    if (leafEntry.key != key || leafEntry.version != version)
        return false;
    const uint32_t bits = LeafBits(leafEntry.leaf)[(address >> 9) & 15].load(std::memory_order_acquire);
    if (((bits >> ((address >> 4) & 31)) & 1) == 0 || shard.version.load(std::memory_order_relaxed) != version)
        return false;
    // Recorded, so the header is the block's; a cached block's (size field all ones) is not live.
    header = LoadHeader(pointer);
    return !IsCachedHeader(header);
}

template<class LowLevel>
__attribute__((always_inline)) inline bool TrelmDefaultAllocator<LowLevel>::TryDeallocateCached(void* pointer)
{
    ThreadBlockCache* cache;
    int slot;
    uint64_t header;
    if (!FindLiveCached(pointer, cache, slot, header))
        return false;
    const size_t size = static_cast<size_t>(header >> 1);
    if (size > ThreadBlockCache::kLargestCached || !cache->Push(ThreadBlockCache::ClassFor(size), reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) | (header & 1))))
        return false;
    StoreHeader(pointer, UINT64_MAX << 1 | (header & 1));
    SlotFigures& figures = m_Slots[slot];
    AllocatorThreadSlot::Add(figures.blocks, int64_t(-1), slot);
    AllocatorThreadSlot::Add(figures.usedBytes, -static_cast<int64_t>(size), slot);
    return true;
}

template<class LowLevel>
__attribute__((always_inline)) inline void* TrelmDefaultAllocator<LowLevel>::TryReallocateCached(void* pointer, size_t size)
{
    ThreadBlockCache* cache;
    int slot;
    uint64_t header;
    if (!FindLiveCached(pointer, cache, slot, header))
        return nullptr;
    const size_t oldSize = static_cast<size_t>(header >> 1);
    if (oldSize > ThreadBlockCache::kLargestCached)
        return nullptr;
    // The new block out of the cache and the old one into it, in one step for the figures (as
    // Reallocate counts: the old block's bytes go as the new one's come).
    const int newClass = ThreadBlockCache::ClassFor(size);
    void* entry = cache->Pop(newClass);
    if (entry == nullptr)
        return nullptr;
    if (!cache->Push(ThreadBlockCache::ClassFor(oldSize), reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) | (header & 1))))
    {
        cache->Push(newClass, entry);
        return nullptr;
    }
    const uintptr_t tagged = reinterpret_cast<uintptr_t>(entry);
    void* result = reinterpret_cast<void*>(tagged & ~static_cast<uintptr_t>(1));
    StoreHeader(result, static_cast<uint64_t>(size) << 1 | (tagged & 1));
    memcpy(result, pointer, oldSize < size ? oldSize : size);
    StoreHeader(pointer, UINT64_MAX << 1 | (header & 1));
    SlotFigures& figures = m_Slots[slot];
    const int64_t used = AllocatorThreadSlot::Add(figures.usedBytes, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), slot);
    if (used > figures.highestUsedBytes.load(std::memory_order_relaxed))
        return RaisePeakReturning(figures, used, result);
    return result;
}
