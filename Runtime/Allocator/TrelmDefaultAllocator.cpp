#include "Runtime/Allocator/TrelmDefaultAllocator.h"

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/ShardSpinLock.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Allocator/TrelmDefaultAllocator"

namespace
{
    // Bitmap nodes: children, then the number of non-empty children (of a leaf: set bits).
    // Children and bits are atomics because walks without the lock read them while the holder
    // writes; the counts are only touched under the lock.
    template<class Child, int N>
    struct Node
    {
        std::atomic<Child*> children[N];
        int32_t count;
    };
    struct Leaf
    {
        std::atomic<uint32_t> bits[16]; // address bits 9..12 pick the word, 4..8 the bit
        int32_t count;
    };
    typedef Node<Leaf, 32> Level3;    // address bits 13..17
    typedef Node<Level3, 128> Level2; // address bits 18..24
    // Address bits 25..31. Its children are guarded by different shard locks, so the count
    // changes atomically.
    struct Level1
    {
        std::atomic<Level2*> children[128];
        std::atomic<int32_t> count;
    };
    static_assert(sizeof(Level1) == 1032 && sizeof(Level2) == 1032, "inner node size");
    static_assert(sizeof(Level3) == 264 && sizeof(Leaf) == 68, "lower node size");
    static_assert(offsetof(Leaf, bits) == 0, "LeafBits reads a leaf's words from its start");

    template<class T>
    inline T* Load(const std::atomic<T*>& pointer) { return pointer.load(std::memory_order_acquire); }

    inline uint32_t Index1(uintptr_t a) { return (a >> 25) & 127; }
    inline uint32_t Index2(uintptr_t a) { return (a >> 18) & 127; }
    inline uint32_t Index3(uintptr_t a) { return (a >> 13) & 31; }
    inline uint32_t WordIndex(uintptr_t a) { return (a >> 9) & 15; }
    inline uint32_t BitMask(uintptr_t a) { return 1u << ((a >> 4) & 31); }
    inline uint32_t HighPart(uintptr_t a) { return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32); }

    template<class LowLevel, class NodeType>
    void FreeTree(NodeType* node)
    {
        if (node == nullptr)
            return;
        if constexpr (!std::is_same_v<NodeType, Leaf>)
        {
            for (auto& child : node->children)
                FreeTree<LowLevel>(child.load(std::memory_order_relaxed));
        }
        node->~NodeType();
        LowLevel::Free(node, sizeof(NodeType));
    }
}

template<class LowLevel>
TrelmDefaultAllocator<LowLevel>::TrelmDefaultAllocator(const char* name)
    : BaseAllocator(name, false)
{
}

template<class LowLevel>
TrelmDefaultAllocator<LowLevel>::~TrelmDefaultAllocator()
{
    DetachThreadCaches();
    for (Region& region : m_Regions)
        FreeTree<LowLevel>(static_cast<Level1*>(region.level1.load(std::memory_order_relaxed)));
}

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::WriteHeader(void* systemBlock, size_t padding, size_t size)
{
    char* base = static_cast<char*>(systemBlock);
    if (padding != 0)
    {
        uint32_t paddingWord = static_cast<uint32_t>(padding << 1 | 1);
        memcpy(base + padding - 4, &paddingWord, sizeof(paddingWord));
        if (padding > 4)
            memset(base, 0xAB, padding - 4);
    }
    StoreHeader(base + padding + 8, static_cast<uint64_t>(size) << 1 | (padding != 0 ? 1u : 0u));
    return base + padding + 8;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::ReadHeader(const void* pointer, size_t& size, size_t& padding)
{
    const uint64_t header = LoadHeader(pointer);
    size = static_cast<size_t>(header >> 1);
    padding = 0;
    if (header & 1)
    {
        uint32_t paddingWord;
        memcpy(&paddingWord, static_cast<const char*>(pointer) - 12, sizeof(paddingWord));
        padding = paddingWord >> 1;
    }
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::SystemRequest(size_t size, size_t room)
{
    if (size > SIZE_MAX - 15 - room)
        return 0;
    return ((size + 15) & ~static_cast<size_t>(15)) + room;
}

// ---------------------------------------------------------------------------------------------
// Locks and figures

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::Lock(Shard& shard)
{
    AcquireShardLock(shard.lock);
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::LockAll()
{
    for (Shard& shard : m_Shards)
        Lock(shard);
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::UnlockAll()
{
    for (int i = kShardCount - 1; i >= 0; --i)
        Unlock(m_Shards[i]);
}

template<class LowLevel>
int64_t TrelmDefaultAllocator<LowLevel>::SumOverSlots(std::atomic<int64_t> SlotFigures::*figure) const
{
    // Slots that never had a thread hold nothing.
    int64_t sum = 0;
    for (uint32_t used = AllocatorThreadSlot::g_UsedSlots.load(std::memory_order_relaxed); used != 0; used &= used - 1)
        sum += (m_Slots[__builtin_ctz(used)].*figure).load(std::memory_order_relaxed);
    return sum;
}

template<class LowLevel>
__attribute__((noinline)) void* TrelmDefaultAllocator<LowLevel>::RaisePeakReturning(SlotFigures& slot, int64_t used, void* pointer)
{
    RaisePeak(slot, used);
    return pointer;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::RaisePeak(SlotFigures& slot, int64_t used)
{
    // A new high on this slot: the sum may be a new peak. Only the shared slot has other writers.
    if (&slot != &m_Slots[AllocatorThreadSlot::kShared])
        slot.highestUsedBytes.store(used, std::memory_order_relaxed);
    else
    {
        int64_t highest = slot.highestUsedBytes.load(std::memory_order_relaxed);
        while (used > highest && !slot.highestUsedBytes.compare_exchange_weak(highest, used, std::memory_order_relaxed))
        {
        }
    }
    int64_t total = SumOverSlots(&SlotFigures::usedBytes);
    int64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (total > peak && !m_PeakBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetAllocatedMemorySize() const
{
    return static_cast<size_t>(SumOverSlots(&SlotFigures::usedBytes));
}

template<class LowLevel>
int TrelmDefaultAllocator<LowLevel>::GetNumberOfAllocations() const
{
    return static_cast<int>(SumOverSlots(&SlotFigures::blocks));
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetReservedMemorySize() const
{
    return GetAllocatedMemorySize() + kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations());
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetPeakAllocatedMemorySize() const
{
    int64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    int64_t used = SumOverSlots(&SlotFigures::usedBytes);
    return static_cast<size_t>(peak > used ? peak : used);
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetBookKeepingMemorySize() const
{
    size_t nodeBytes = static_cast<size_t>(SumOverSlots(&SlotFigures::nodeBytes));
    const size_t capacity = CachedBlockCapacity();
    if (capacity != 0 && nodeBytes != 0)
    {
        // Nodes that only cached blocks keep alive count as freed.
        uintptr_t* blocks = capacity <= SIZE_MAX / sizeof(uintptr_t) ? static_cast<uintptr_t*>(LowLevel::Malloc(capacity * sizeof(uintptr_t))) : nullptr;
        if (blocks != nullptr)
        {
            const size_t count = CollectCachedBlocks(reinterpret_cast<void**>(blocks), capacity);
            const_cast<TrelmDefaultAllocator*>(this)->LockAll();
            const size_t kept = NodeBytesKeptByCaches(blocks, count);
            const_cast<TrelmDefaultAllocator*>(this)->UnlockAll();
            LowLevel::Free(blocks, capacity * sizeof(uintptr_t));
            nodeBytes = kept < nodeBytes ? nodeBytes - kept : 0;
        }
    }
    return kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations()) + nodeBytes;
}

// ---------------------------------------------------------------------------------------------
// The bitmap

template<class LowLevel>
inline typename TrelmDefaultAllocator<LowLevel>::Region* TrelmDefaultAllocator<LowLevel>::FindRegion(uint32_t highPart) const
{
    Region* regions = const_cast<Region*>(m_Regions);
    if (highPart == 0)
        return &regions[0];
    for (int i = 1; i < kRegionCount; ++i)
    {
        // Acquire on the high part too: it is stored before the level-1 node, which a walk may
        // have seen first through another region's slot.
        if (regions[i].level1.load(std::memory_order_acquire) != nullptr && static_cast<uint32_t>(regions[i].highPart.load(std::memory_order_acquire)) == highPart)
            return &regions[i];
    }
    return nullptr;
}

template<class LowLevel>
template<class NodeType>
NodeType* TrelmDefaultAllocator<LowLevel>::AllocateNode()
{
    void* raw = LowLevel::Calloc(1, sizeof(NodeType));
    return raw != nullptr ? new (raw) NodeType() : nullptr;
}

template<class LowLevel>
template<class NodeType>
NodeType* TrelmDefaultAllocator<LowLevel>::ChildOrMade(std::atomic<NodeType*>& slot)
{
    NodeType* node = slot.load(std::memory_order_relaxed);
    if (node == nullptr && (node = AllocateNode<NodeType>()) != nullptr)
        slot.store(node, std::memory_order_release);
    return node;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::AddNodeBytes(int64_t bytes)
{
    const int index = AllocatorThreadSlot::Current();
    AllocatorThreadSlot::Add(m_Slots[index].nodeBytes, bytes, index);
}

template<class LowLevel>
typename TrelmDefaultAllocator<LowLevel>::Change TrelmDefaultAllocator<LowLevel>::SetBit(uintptr_t address, bool allLocksHeld, ThreadBlockCache* cache)
{
    const uintptr_t key = address >> 13;
    ThreadBlockCache::LeafEntry* entry = cache != nullptr ? &cache->leaves[key % ThreadBlockCache::kLeafEntries] : nullptr;
    Leaf* leaf = entry != nullptr && entry->key == key ? const_cast<Leaf*>(static_cast<const Leaf*>(entry->leaf)) : nullptr;
    if (leaf == nullptr)
    {
        uint32_t highPart = HighPart(address);
        Region* region = FindRegion(highPart);
        if (region == nullptr || region->level1.load(std::memory_order_relaxed) == nullptr)
        {
            // Taking a free region needs all locks; when none is free, the side table does not.
            bool regionFree = region != nullptr;
            for (int i = 1; i < kRegionCount && !regionFree; ++i)
                regionFree = m_Regions[i].level1.load(std::memory_order_relaxed) == nullptr;
            if (regionFree && !allLocksHeld)
                return Change::kNeedsAllLocks;
            for (int i = 1; i < kRegionCount && region == nullptr; ++i)
            {
                if (m_Regions[i].level1.load(std::memory_order_relaxed) == nullptr)
                {
                    region = &m_Regions[i];
                    region->highPart.store(static_cast<int32_t>(highPart), std::memory_order_release);
                }
            }
            if (region == nullptr)
            {
                // Every region is taken: the side table, which locks itself.
                if (!m_BlocksOutsideRegions.Insert(reinterpret_cast<void*>(address), 0))
                    return Change::kFailed;
                m_BlocksOutsideRegionsCount.fetch_add(1, std::memory_order_relaxed);
                return Change::kDoneOutsideRegions;
            }
            Level1* made = AllocateNode<Level1>();
            if (made == nullptr)
                return Change::kFailed;
            region->level1.store(made, std::memory_order_release);
        }

        // Make the path top-down; after a failed node allocation the nodes made so far stay,
        // empty (they count as book-keeping only once they hold something).
        Level1* level1 = static_cast<Level1*>(region->level1.load(std::memory_order_relaxed));
        Level2* level2 = ChildOrMade(level1->children[Index1(address)]);
        Level3* level3 = level2 != nullptr ? ChildOrMade(level2->children[Index2(address)]) : nullptr;
        leaf = level3 != nullptr ? ChildOrMade(level3->children[Index3(address)]) : nullptr;
        if (leaf == nullptr)
            return Change::kFailed;
        if (entry != nullptr)
            *entry = ThreadBlockCache::LeafEntry{ key, leaf };
    }

    std::atomic<uint32_t>& word = leaf->bits[WordIndex(address)];
    word.store(word.load(std::memory_order_relaxed) | BitMask(address), std::memory_order_release);
    if (++leaf->count == 1)
        CountLeafChange(address, 1);
    return Change::kDone;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::CountLeafChange(uintptr_t address, int change)
{
    Level1* level1 = static_cast<Level1*>(FindRegion(HighPart(address))->level1.load(std::memory_order_relaxed));
    Level2* level2 = level1->children[Index1(address)].load(std::memory_order_relaxed);
    Level3* level3 = level2->children[Index2(address)].load(std::memory_order_relaxed);
    int64_t bytes = static_cast<int64_t>(sizeof(Leaf));
    if ((level3->count += change) == (change > 0 ? 1 : 0))
    {
        bytes += sizeof(Level3);
        if ((level2->count += change) == (change > 0 ? 1 : 0))
        {
            bytes += sizeof(Level2);
            if (level1->count.fetch_add(change, std::memory_order_relaxed) == (change > 0 ? 0 : 1))
                bytes += sizeof(Level1);
        }
    }
    AddNodeBytes(change * bytes);
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::ClearOutsideRegions(uintptr_t address)
{
    if (m_BlocksOutsideRegionsCount.load(std::memory_order_relaxed) == 0 || !m_BlocksOutsideRegions.Remove(reinterpret_cast<void*>(address)))
        return false;
    m_BlocksOutsideRegionsCount.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::ClearBit(uintptr_t address, ThreadBlockCache* cache, uint64_t* header, bool onlyLive)
{
    // A block recorded outside the regions stays there even when its high part later gets a
    // region of its own.
    Leaf* leaf = const_cast<Leaf*>(static_cast<const Leaf*>(cache != nullptr ? FindLeafCached(address, *cache) : FindLeaf(address)));
    std::atomic<uint32_t>* word = leaf != nullptr ? &leaf->bits[WordIndex(address)] : nullptr;
    const bool inRegions = word != nullptr && (word->load(std::memory_order_relaxed) & BitMask(address)) != 0;
    // A recorded block's memory is the allocator's while the lock is held: its header is safe to read.
    if (!inRegions && !(m_BlocksOutsideRegionsCount.load(std::memory_order_relaxed) != 0 && m_BlocksOutsideRegions.Find(reinterpret_cast<void*>(address))))
        return false;
    if (header != nullptr)
    {
        *header = LoadHeader(reinterpret_cast<const void*>(address));
        if (onlyLive && IsCachedHeader(*header))
            return false;
    }
    if (!inRegions)
        return ClearOutsideRegions(address);
    word->store(word->load(std::memory_order_relaxed) & ~BitMask(address), std::memory_order_release);
    if (--leaf->count == 0)
        CountLeafChange(address, -1);
    return true;
}

template<class LowLevel>
inline const void* TrelmDefaultAllocator<LowLevel>::FindLeaf(uintptr_t address) const
{
    Region* region = FindRegion(HighPart(address));
    const Level1* level1 = region != nullptr ? static_cast<const Level1*>(region->level1.load(std::memory_order_acquire)) : nullptr;
    const Level2* level2 = level1 != nullptr ? Load(level1->children[Index1(address)]) : nullptr;
    const Level3* level3 = level2 != nullptr ? Load(level2->children[Index2(address)]) : nullptr;
    return level3 != nullptr ? Load(level3->children[Index3(address)]) : nullptr;
}

template<class LowLevel>
inline bool TrelmDefaultAllocator<LowLevel>::TestBit(uintptr_t address) const
{
    const Leaf* leaf = static_cast<const Leaf*>(FindLeaf(address));
    if (leaf != nullptr && (leaf->bits[WordIndex(address)].load(std::memory_order_acquire) & BitMask(address)) != 0)
        return true;
    return m_BlocksOutsideRegionsCount.load(std::memory_order_relaxed) != 0 && m_BlocksOutsideRegions.Find(reinterpret_cast<void*>(address));
}

template<class LowLevel>
__attribute__((always_inline)) inline const void* TrelmDefaultAllocator<LowLevel>::FindLeafCached(uintptr_t address, ThreadBlockCache& cache) const
{
    // A leaf covers 8 KiB (address bits 13 and up pick it).
    const uintptr_t key = address >> 13;
    ThreadBlockCache::LeafEntry& entry = cache.leaves[key % ThreadBlockCache::kLeafEntries];
    if (entry.key == key)
        return entry.leaf;
    const void* leaf = FindLeaf(address);
    if (leaf != nullptr)
        entry = ThreadBlockCache::LeafEntry{ key, leaf };
    return leaf;
}

template<class LowLevel>
__attribute__((always_inline)) inline bool TrelmDefaultAllocator<LowLevel>::TestBitCached(uintptr_t address, ThreadBlockCache& cache) const
{
    const Leaf* leaf = static_cast<const Leaf*>(FindLeafCached(address, cache));
    return (leaf != nullptr && (leaf->bits[WordIndex(address)].load(std::memory_order_acquire) & BitMask(address)) != 0)
        || (m_BlocksOutsideRegionsCount.load(std::memory_order_relaxed) != 0 && m_BlocksOutsideRegions.Find(reinterpret_cast<void*>(address)));
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::IsLiveLocked(uintptr_t address) const
{
    // A recorded block's memory is the allocator's while the lock is held: its header is safe to read.
    return TestBit(address) && !IsCachedHeader(LoadHeader(reinterpret_cast<const void*>(address)));
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::NodeBytesKeptByCaches(uintptr_t* blocks, size_t count) const
{
    // Only blocks still recorded and marked as cached; duplicates (entries read while a cache
    // changed) once.
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uintptr_t a = blocks[i] & ~static_cast<uintptr_t>(15); // entries carry a tag bit
        const Leaf* leaf = a != 0 ? static_cast<const Leaf*>(FindLeaf(a)) : nullptr;
        if (leaf != nullptr && (leaf->bits[WordIndex(a)].load(std::memory_order_relaxed) & BitMask(a)) != 0
            && IsCachedHeader(LoadHeader(reinterpret_cast<const void*>(a))))
            blocks[n++] = a;
    }
    std::sort(blocks, blocks + n);
    n = static_cast<size_t>(std::unique(blocks, blocks + n) - blocks);

    // A leaf is kept only by caches when each of its bits is a cached block's, a node above
    // when each of its non-empty children is kept only by caches. The blocks are sorted, so
    // each node's blocks lie side by side.
    size_t kept = 0;
    size_t level2Kept = 0; // level-2 nodes kept only by caches, one address each at the front
    for (size_t i = 0; i < n;)
    {
        const uintptr_t a = blocks[i];
        const Level1* level1 = static_cast<const Level1*>(FindRegion(HighPart(a))->level1.load(std::memory_order_relaxed));
        const Level2* level2 = level1->children[Index1(a)].load(std::memory_order_relaxed);
        size_t end2 = i;
        while (end2 < n && blocks[end2] >> 25 == a >> 25)
            ++end2;
        int32_t level3Kept = 0;
        for (size_t j = i; j < end2;)
        {
            size_t end3 = j;
            while (end3 < end2 && blocks[end3] >> 18 == blocks[j] >> 18)
                ++end3;
            const Level3* level3 = level2->children[Index2(blocks[j])].load(std::memory_order_relaxed);
            int32_t leavesKept = 0;
            for (size_t k = j; k < end3;)
            {
                size_t endLeaf = k;
                while (endLeaf < end3 && blocks[endLeaf] >> 13 == blocks[k] >> 13)
                    ++endLeaf;
                const Leaf* leaf = level3->children[Index3(blocks[k])].load(std::memory_order_relaxed);
                if (static_cast<size_t>(leaf->count) == endLeaf - k)
                {
                    kept += sizeof(Leaf);
                    ++leavesKept;
                }
                k = endLeaf;
            }
            if (level3->count == leavesKept)
            {
                kept += sizeof(Level3);
                ++level3Kept;
            }
            j = end3;
        }
        if (level2->count == level3Kept)
        {
            kept += sizeof(Level2);
            blocks[level2Kept++] = a; // behind i: already read
        }
        i = end2;
    }
    for (size_t i = 0; i < level2Kept;)
    {
        const uintptr_t a = blocks[i];
        size_t inRegion = 0;
        while (i + inRegion < level2Kept && HighPart(blocks[i + inRegion]) == HighPart(a))
            ++inRegion;
        const Level1* level1 = static_cast<const Level1*>(FindRegion(HighPart(a))->level1.load(std::memory_order_relaxed));
        if (static_cast<size_t>(level1->count.load(std::memory_order_relaxed)) == inRegion)
            kept += sizeof(Level1);
        i += inRegion;
    }
    return kept;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::RegisterBlock(uintptr_t address, size_t size)
{
    ThreadBlockCache* cache = ExistingThreadCache();
    Shard& shard = ShardOf(address);
    Lock(shard);
    Change change = SetBit(address, false, cache);
    Unlock(shard);

    if (change == Change::kNeedsAllLocks)
    {
        // A new region or level-1 node: the one change that other shards' walks can see.
        LockAll();
        change = SetBit(address, true, cache);
        UnlockAll();
    }
    // Logged outside the locks: logging allocates.
    if (change == Change::kDoneOutsideRegions)
    {
        if (!m_RegionOverflowReported.exchange(true, std::memory_order_relaxed))
            TRELM_ERROR_AT_LINE(120, 0, "Using memoryadresses from more than 16GB of memory");
        change = Change::kDone;
    }
    if (change != Change::kDone)
        return false;
    CountBlock(1, static_cast<int64_t>(size));
    return true;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::UnregisterAndFree(void* pointer, bool countIt)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    // Blocks waiting in caches are handed back by the registry on other threads too: their
    // own thread's leaf entries are not this thread's to use.
    ThreadBlockCache* cache = countIt ? ExistingThreadCache() : nullptr;
    Shard& shard = ShardOf(address);
    Lock(shard);
    // A cached block is not live: freeing it again is refused. The header is still the
    // block's while the lock is held.
    uint64_t header;
    const bool cleared = ClearBit(address, cache, &header, countIt && HasThreadCaches());
    Unlock(shard);
    if (!cleared)
        return false;
    size_t size, padding;
    ReadHeader(pointer, size, padding);
    if (countIt)
        CountBlock(-1, -static_cast<int64_t>(size));
    LowLevel::Free(static_cast<char*>(pointer) - 8 - padding, 0);
    return true;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::ReleaseCachedBlock(void* entry)
{
    UnregisterAndFree(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(entry) & ~static_cast<uintptr_t>(15)), false);
}

// ---------------------------------------------------------------------------------------------
// Operations

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    // Every block starts a 16-byte granule of the bitmap.
    if (alignment < 16)
        alignment = 16;
    if (alignment == 16 && size <= ThreadBlockCache::kLargestCached && CurrentThreadCache() != nullptr)
    {
        if (void* pointer = TryAllocateCached(size))
            return pointer;
        return AllocateFromHeap(size);
    }
    const size_t request = alignment <= SIZE_MAX - 7 ? SystemRequest(size, alignment + 7) : 0;
    return request != 0 ? AllocateRecorded(size, alignment, request) : nullptr;
}

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::AllocateFromHeap(size_t size)
{
    // The cache's leaf entries spare the registration's walk.
    ThreadBlockCache* cache = CurrentThreadCache();
    if (cache != nullptr && cache->Refill(ThreadBlockCache::ClassFor(size)) != 0)
    {
        if (void* pointer = TryAllocateCached(size))
            return pointer;
    }
    return AllocateRecorded(size, 16, SystemRequest(size, 16 + 7));
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::FreeToHeap(void* pointer)
{
    // Found live, so the header is the block's size (a cached block's is too large to matter).
    const size_t size = static_cast<size_t>(LoadHeader(pointer) >> 1);
    ThreadBlockCache* cache = ExistingThreadCache();
    if (cache != nullptr && size <= ThreadBlockCache::kLargestCached
        && cache->Spill(ThreadBlockCache::ClassFor(size)) != ThreadBlockCache::kBlocksPerClass
        && TryDeallocateCached(pointer) == InlineFree::kCached)
        return true;
    return UnregisterAndFree(pointer, true);
}

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::AllocateRecorded(size_t size, size_t alignment, size_t request)
{
    void* base = LowLevel::Malloc(request);
    if (base == nullptr)
        return nullptr;
    void* pointer = WriteHeader(base, PaddingFor(reinterpret_cast<uintptr_t>(base), alignment), size);
    if (!RegisterBlock(reinterpret_cast<uintptr_t>(pointer), size))
    {
        LowLevel::Free(base, request);
        return nullptr;
    }
    return pointer;
}

template<class LowLevel>
__attribute__((always_inline)) inline typename TrelmDefaultAllocator<LowLevel>::CacheFree TrelmDefaultAllocator<LowLevel>::FreeToCache(void* pointer)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    ThreadBlockCache* cache = CurrentThreadCache();
    if (cache == nullptr)
        return CacheFree::kUndecided;
    if (!TestBitCached(address, *cache))
        return CacheFree::kNotLive;
    // Recorded, so the header is the block's (unless it is being freed twice at once).
    const uint64_t header = LoadHeader(pointer);
    if (IsCachedHeader(header))
        return CacheFree::kNotLive;
    const size_t size = static_cast<size_t>(header >> 1);
    void* entry = reinterpret_cast<void*>(address | (header & 1));
    if (size > ThreadBlockCache::kLargestCached || !cache->PushOrSpill(ThreadBlockCache::ClassFor(size), entry))
        return CacheFree::kUndecided;
    StoreHeader(pointer, UINT64_MAX << 1 | (header & 1));
    CountBlock(-1, -static_cast<int64_t>(size));
    return CacheFree::kCached;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if (address == 0 || (address & 15) != 0)
        return false;
    switch (FreeToCache(pointer))
    {
        case CacheFree::kCached: return true;
        case CacheFree::kNotLive: return false;
        case CacheFree::kUndecided: break;
    }
    return UnregisterAndFree(pointer, true);
}

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (alignment < 16)
        alignment = 16;
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if ((address & 15) != 0)
        return nullptr;

    // The old block's shard stays locked while the heap resizes it: if the heap moves it, the
    // old address may be handed out again at once, and whoever gets it must not record it
    // before this allocator has forgotten it.
    Shard& oldShard = ShardOf(address);
    Lock(oldShard);
    if (!IsLiveLocked(address))
    {
        Unlock(oldShard);
        return nullptr;
    }
    size_t oldSize, oldPadding;
    ReadHeader(pointer, oldSize, oldPadding);
    char* oldBase = static_cast<char*>(pointer) - 8 - oldPadding;

    // Room for the new padding and for the old one, so the payload is still whole inside the
    // new system block when the alignment shrinks.
    size_t room = (alignment - 1 > oldPadding ? alignment - 1 : oldPadding) + 8;
    const size_t request = SystemRequest(size, room);
    char* base = request != 0 ? static_cast<char*>(LowLevel::Realloc(oldBase, request, oldSize + kBlockOverhead)) : nullptr;
    if (base == nullptr)
    {
        Unlock(oldShard); // the old block stays valid and recorded
        return nullptr;
    }
    size_t padding = PaddingFor(reinterpret_cast<uintptr_t>(base), alignment);
    if (padding != oldPadding)
        memmove(base + padding + 8, base + oldPadding + 8, size < oldSize ? size : oldSize);
    void* result = WriteHeader(base, padding, size);
    if (result == pointer)
    {
        // Resized in place: the bitmap already says so.
        Unlock(oldShard);
        CountBlock(0, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
        return result;
    }

    // The old block may be the heap's again: its header is not read.
    ClearBit(address, ExistingThreadCache(), nullptr, false);
    Unlock(oldShard);
    CountBlock(-1, -static_cast<int64_t>(oldSize));
    if (!RegisterBlock(reinterpret_cast<uintptr_t>(result), size))
    {
        LowLevel::Free(base, request);
        return nullptr;
    }
    return result;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::Contains(const void* pointer) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if (address == 0 || (address & 15) != 0)
        return false;
    Shard& shard = ShardOf(address);
    Lock(shard);
    bool found = IsLiveLocked(address);
    Unlock(shard);
    return found;
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetPtrSize(const void* pointer) const
{
    size_t size, padding;
    ReadHeader(pointer, size, padding);
    return size;
}

template class TrelmDefaultAllocator<LowLevelAllocator>;
