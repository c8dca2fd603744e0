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
// so threads working in different arenas do not meet. Regions and level-1 nodes are made
// (rarely) only under all 16 locks. A node stays in the tree from when it is made until the
// allocator is destroyed, so walks without a lock are always safe: a node counts its non-empty
// children (a leaf its set bits), and only while that count is not 0 does it count as
// book-keeping bytes, as if it had been freed and made again.
//
// Thread caches: a thread keeps small blocks it frees (ThreadBlockCache) and hands them out to
// its own next requests of the same size class without touching the bitmap. The cache also
// remembers the bitmap leaves of the stretches the thread last worked in, so that its frees and
// registrations skip the walk. Such a block stays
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
    // kLargestCached), or null when its class has none or the thread has no cache yet
    // (Allocate makes it). The free only takes the bitmap leaf from the cache's entries: a
    // walk or anything unusual is left to the full TryDeallocate.
    enum class InlineFree
    {
        kCached,   // the block waits in the cache
        kToHeap,   // a live block the cache does not take (a full class, or larger): FreeToHeap
        kUndecided // TryDeallocate decides
    };
    inline void* TryAllocateCached(size_t size);
    inline InlineFree TryDeallocateCached(void* pointer);
    // Frees a block TryDeallocateCached found live: into the cache's stash when its class has
    // room there, else back to the heap; false when it is no longer live.
    bool FreeToHeap(void* pointer);
    // Allocate(size, 16) for sizes 1 to kLargestCached when TryAllocateCached had nothing: a
    // block of the cache's stash, else a new block of the system heap.
    void* AllocateFromHeap(size_t size);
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
    };

    // The figures of one thread slot (AllocatorThreadSlot).
    struct alignas(64) SlotFigures
    {
        std::atomic<int64_t> usedBytes{0};
        std::atomic<int64_t> highestUsedBytes{0};
        std::atomic<int64_t> blocks{0};
        std::atomic<int64_t> nodeBytes{0};
    };

    // What recording a block came to.
    enum class Change
    {
        kDone,               // recorded
        kDoneOutsideRegions, // recorded in the side table
        kNeedsAllLocks,      // a region or level-1 node must be made first
        kFailed              // no memory for a node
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

    // The bitmap, with the address's shard lock held (all locks where said). cache (may be
    // null) is the calling thread's, whose leaf entries spare the walk and learn its result.
    Change SetBit(uintptr_t address, bool allLocksHeld, ThreadBlockCache* cache);
    // False when the address is not recorded. header (may be null: then the block's memory is
    // not read) receives the block's header; with onlyLive, a block waiting in a cache is
    // refused too.
    bool ClearBit(uintptr_t address, ThreadBlockCache* cache, uint64_t* header, bool onlyLive);
    // A leaf's first bit came or its last one went: its parents' counts and the book-keeping.
    void CountLeafChange(uintptr_t address, int change);
    bool TestBit(uintptr_t address) const;
    // The leaf holding the address's bit inside the regions; null when there is none.
    const void* FindLeaf(uintptr_t address) const;
    // The same through the cache's entries, recording what a walk finds.
    const void* FindLeafCached(uintptr_t address, ThreadBlockCache& cache) const;
    // TestBit without the lock, through the cache's leaf entries.
    bool TestBitCached(uintptr_t address, ThreadBlockCache& cache) const;
    // Ownership under the shard lock: recorded and not waiting in a cache.
    bool IsLiveLocked(uintptr_t address) const;
    bool ClearOutsideRegions(uintptr_t address);
    Region* FindRegion(uint32_t highPart) const;

    // A recorded block found through the calling thread's cache's leaf entries only (no walk),
    // with the cache, the thread's slot and the block's header (which may be a cached block's);
    // false leaves it to the full paths.
    inline bool FindLiveCached(const void* pointer, ThreadBlockCache*& cache, int& slot, uint64_t& header) const;
    // A free through the calling thread's cache (pointer non-null and 16-aligned).
    enum class CacheFree
    {
        kCached,    // the block waits in the cache
        kNotLive,   // not a live block of this allocator
        kUndecided  // no cache, too large, or a full class
    };
    CacheFree FreeToCache(void* pointer);

    // Records a new block, taking the locks it needs; false when a node could not be made.
    bool RegisterBlock(uintptr_t address, size_t size);
    // A system block of request bytes for size bytes at alignment, recorded; null on failure.
    void* AllocateRecorded(size_t size, size_t alignment, size_t request);
    // Forgets a block and gives it back to the heap; false when it is not recorded (or, with
    // countIt, not live: a block freed into a cache before is refused).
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

    // A zeroed bitmap node; null when out of memory. It stays in the tree until the
    // destructor frees it.
    template<class NodeType> static NodeType* AllocateNode();
    // The child in slot, made when there is none (shard lock held); null when out of memory.
    template<class NodeType> static NodeType* ChildOrMade(std::atomic<NodeType*>& slot);
    void AddNodeBytes(int64_t bytes);

    Region m_Regions[kRegionCount] = {};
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
    // A thread with a cache has a slot (MakeThreadCache takes it).
    const int slot = AllocatorThreadSlot::t_Slot;
    ThreadBlockCache* cache = ExistingThreadCache();
    if (cache == nullptr)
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
    if (cache == nullptr || (address & 15) != 0)
        return false;
    // TestBitCached when the leaf entry matches. Null never does: no block lies in the first
    // 8 KiB of the address space, so no entry has key 0.
    const uintptr_t key = address >> 13;
    const ThreadBlockCache::LeafEntry& leafEntry = cache->leaves[key % ThreadBlockCache::kLeafEntries];
    if (leafEntry.key != key)
        return false;
    const uint32_t bits = LeafBits(leafEntry.leaf)[(address >> 9) & 15].load(std::memory_order_acquire);
    if (((bits >> ((address >> 4) & 31)) & 1) == 0)
        return false;
    // Recorded, so the header is the block's. A cached block's (size field all ones) is not
    // live: it is left to the callers, whose size tests send it on to the full paths.
    header = LoadHeader(pointer);
    return true;
}

template<class LowLevel>
__attribute__((always_inline)) inline typename TrelmDefaultAllocator<LowLevel>::InlineFree TrelmDefaultAllocator<LowLevel>::TryDeallocateCached(void* pointer)
{
    ThreadBlockCache* cache;
    int slot;
    uint64_t header;
    if (!FindLiveCached(pointer, cache, slot, header))
        return InlineFree::kUndecided;
    const size_t size = static_cast<size_t>(header >> 1);
    if (size > ThreadBlockCache::kLargestCached)
        return IsCachedHeader(header) ? InlineFree::kUndecided : InlineFree::kToHeap;
    if (!cache->Push(ThreadBlockCache::ClassFor(size), reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pointer) | (header & 1))))
        return InlineFree::kToHeap;
    StoreHeader(pointer, UINT64_MAX << 1 | (header & 1));
    SlotFigures& figures = m_Slots[slot];
    AllocatorThreadSlot::Add(figures.blocks, int64_t(-1), slot);
    AllocatorThreadSlot::Add(figures.usedBytes, -static_cast<int64_t>(size), slot);
    return InlineFree::kCached;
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
    if (oldSize > ThreadBlockCache::kLargestCached) // a cached block's header too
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
    // In 16-byte steps: both blocks have room for their whole classes. (A memcpy of a size
    // known to be small becomes a string move here, slow to start.)
    const size_t copied = oldSize < size ? oldSize : size;
    for (size_t offset = 0; offset < copied; offset += 16)
        memcpy(static_cast<char*>(result) + offset, static_cast<const char*>(pointer) + offset, 16);
    StoreHeader(pointer, UINT64_MAX << 1 | (header & 1));
    SlotFigures& figures = m_Slots[slot];
    const int64_t used = AllocatorThreadSlot::Add(figures.usedBytes, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), slot);
    if (used > figures.highestUsedBytes.load(std::memory_order_relaxed))
        return RaisePeakReturning(figures, used, result);
    return result;
}
