#include "Runtime/Allocator/TrelmDefaultAllocator.h"

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/ShardSpinLock.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
    // Bitmap nodes: children, then the number of live blocks below the node.
    template<class Child, int N>
    struct Node
    {
        Child* children[N];
        int32_t count;
    };
    struct Leaf
    {
        uint32_t bits[16]; // address bits 9..12 pick the word, 4..8 the bit
        int32_t count;
    };
    typedef Node<Leaf, 32> Level3;    // address bits 13..17
    typedef Node<Level3, 128> Level2; // address bits 18..24
    // Address bits 25..31. Its children are guarded by different shard locks, so the count (of
    // children; a child stays while it has a live block) changes atomically.
    struct Level1
    {
        Level2* children[128];
        std::atomic<int32_t> count;
    };
    static_assert(sizeof(Level1) == 1032 && sizeof(Level2) == 1032, "inner node size");
    static_assert(sizeof(Level3) == 264 && sizeof(Leaf) == 68, "lower node size");

    inline uint32_t Index1(uintptr_t a) { return (a >> 25) & 127; }
    inline uint32_t Index2(uintptr_t a) { return (a >> 18) & 127; }
    inline uint32_t Index3(uintptr_t a) { return (a >> 13) & 31; }
    inline uint32_t WordIndex(uintptr_t a) { return (a >> 9) & 15; }
    inline uint32_t BitMask(uintptr_t a) { return 1u << ((a >> 4) & 31); }
    inline uint32_t HighPart(uintptr_t a) { return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32); }

    const char* const kTrelmDefaultAllocatorFile = "Runtime/Allocator/TrelmDefaultAllocator";
}


template<class LowLevel>
TrelmDefaultAllocator<LowLevel>::TrelmDefaultAllocator(const char* name)
    : BaseAllocator(name, false)
{
}

template<class LowLevel>
TrelmDefaultAllocator<LowLevel>::~TrelmDefaultAllocator() = default;

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::WriteHeader(void* systemBlock, size_t padding, size_t size)
{
    char* base = static_cast<char*>(systemBlock);
    uint64_t header = static_cast<uint64_t>(size) << 1 | (padding != 0 ? 1u : 0u);
    memcpy(base + padding, &header, sizeof(header));
    if (padding != 0)
    {
        uint32_t paddingWord = static_cast<uint32_t>(padding << 1 | 1);
        memcpy(base + padding - 4, &paddingWord, sizeof(paddingWord));
        if (padding > 4)
            memset(base, 0xAB, padding - 4);
    }
    return base + padding + 8;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::ReadHeader(const void* pointer, size_t& size, size_t& padding)
{
    const char* p = static_cast<const char*>(pointer);
    uint64_t header;
    memcpy(&header, p - 8, sizeof(header));
    size = static_cast<size_t>(header >> 1);
    padding = 0;
    if (header & 1)
    {
        uint32_t paddingWord;
        memcpy(&paddingWord, p - 12, sizeof(paddingWord));
        padding = paddingWord >> 1;
    }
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
    int64_t sum = 0;
    for (const SlotFigures& slot : m_Slots)
        sum += (slot.*figure).load(std::memory_order_relaxed);
    return sum;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::CountBlock(int64_t blocks, int64_t bytes)
{
    const int index = AllocatorThreadSlot::Current();
    SlotFigures& slot = m_Slots[index];
    AllocatorThreadSlot::Add(slot.blocks, blocks, index);
    int64_t used = AllocatorThreadSlot::Add(slot.usedBytes, bytes, index);
    if (bytes <= 0 || used <= slot.highestUsedBytes.load(std::memory_order_relaxed))
        return;
    // A new high on this slot: the sum may be a new peak.
    int64_t highest = slot.highestUsedBytes.load(std::memory_order_relaxed);
    while (used > highest && !slot.highestUsedBytes.compare_exchange_weak(highest, used, std::memory_order_relaxed))
    {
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
    return kBlockOverhead * static_cast<size_t>(GetNumberOfAllocations()) + static_cast<size_t>(SumOverSlots(&SlotFigures::nodeBytes));
}

// ---------------------------------------------------------------------------------------------
// The bitmap

template<class LowLevel>
typename TrelmDefaultAllocator<LowLevel>::Region* TrelmDefaultAllocator<LowLevel>::FindRegion(uint32_t highPart) const
{
    Region* regions = const_cast<Region*>(m_Regions);
    if (highPart == 0)
        return &regions[0];
    for (int i = 1; i < kRegionCount; ++i)
    {
        if (regions[i].level1 != nullptr && static_cast<uint32_t>(regions[i].highPart) == highPart)
            return &regions[i];
    }
    return nullptr;
}

template<class LowLevel>
template<class NodeType>
NodeType* TrelmDefaultAllocator<LowLevel>::AllocateNode()
{
    void* memory = LowLevel::Calloc(1, sizeof(NodeType));
    if (memory == nullptr)
        return nullptr;
    const int index = AllocatorThreadSlot::Current();
    AllocatorThreadSlot::Add(m_Slots[index].nodeBytes, static_cast<int64_t>(sizeof(NodeType)), index);
    return new (memory) NodeType();
}

template<class LowLevel>
template<class NodeType>
void TrelmDefaultAllocator<LowLevel>::FreeNode(NodeType*& node)
{
    node->~NodeType();
    LowLevel::Free(node, sizeof(NodeType));
    node = nullptr;
    const int index = AllocatorThreadSlot::Current();
    AllocatorThreadSlot::Add(m_Slots[index].nodeBytes, -static_cast<int64_t>(sizeof(NodeType)), index);
}

template<class LowLevel>
typename TrelmDefaultAllocator<LowLevel>::Change TrelmDefaultAllocator<LowLevel>::SetBit(uintptr_t address, bool allLocksHeld)
{
    uint32_t highPart = HighPart(address);
    Region* region = FindRegion(highPart);
    bool created1 = false;
    if (region == nullptr || region->level1 == nullptr)
    {
        // Taking a free region needs all locks; when none is free, the side table does not.
        bool regionFree = region != nullptr;
        for (int i = 1; i < kRegionCount && !regionFree; ++i)
            regionFree = m_Regions[i].level1 == nullptr;
        if (regionFree && !allLocksHeld)
            return Change::kNeedsAllLocks;
        for (int i = 1; i < kRegionCount && region == nullptr; ++i)
        {
            if (m_Regions[i].level1 == nullptr)
            {
                region = &m_Regions[i];
                region->highPart = static_cast<int32_t>(highPart);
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
        region->level1 = AllocateNode<Level1>();
        if (region->level1 == nullptr)
            return Change::kFailed;
        created1 = true;
    }

    // Create the path top-down; a failed node allocation leaves the nodes made so far empty,
    // and they are released again below.
    Level1* level1 = static_cast<Level1*>(region->level1);
    Level2*& level2 = level1->children[Index1(address)];
    bool created2 = false, created3 = false;
    if (level2 == nullptr)
    {
        level2 = AllocateNode<Level2>();
        created2 = level2 != nullptr;
    }
    Level3** level3 = level2 != nullptr ? &level2->children[Index2(address)] : nullptr;
    if (level3 != nullptr && *level3 == nullptr)
    {
        *level3 = AllocateNode<Level3>();
        created3 = *level3 != nullptr;
    }
    Leaf** leaf = level3 != nullptr && *level3 != nullptr ? &(*level3)->children[Index3(address)] : nullptr;
    if (leaf != nullptr && *leaf == nullptr)
        *leaf = AllocateNode<Leaf>();
    if (leaf == nullptr || *leaf == nullptr)
    {
        if (created3)
            FreeNode(*level3);
        if (created2)
            FreeNode(level2);
        if (created1)
        {
            FreeNode(level1);
            region->level1 = nullptr;
        }
        return Change::kFailed;
    }

    (*leaf)->bits[WordIndex(address)] |= BitMask(address);
    ++(*leaf)->count;
    ++(*level3)->count;
    if (++level2->count == 1)
        level1->count.fetch_add(1, std::memory_order_relaxed);
    return Change::kDone;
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
typename TrelmDefaultAllocator<LowLevel>::Change TrelmDefaultAllocator<LowLevel>::ClearBit(uintptr_t address)
{
    // A block recorded outside the regions stays there even when its high part later gets a
    // region of its own.
    Region* region = FindRegion(HighPart(address));
    if (region == nullptr || region->level1 == nullptr)
        return ClearOutsideRegions(address) ? Change::kDone : Change::kFailed;
    Level1* level1 = static_cast<Level1*>(region->level1);
    Level2*& level2 = level1->children[Index1(address)];
    if (level2 == nullptr)
        return ClearOutsideRegions(address) ? Change::kDone : Change::kFailed;
    Level3*& level3 = level2->children[Index2(address)];
    if (level3 == nullptr)
        return ClearOutsideRegions(address) ? Change::kDone : Change::kFailed;
    Leaf*& leaf = level3->children[Index3(address)];
    if (leaf == nullptr || (leaf->bits[WordIndex(address)] & BitMask(address)) == 0)
        return ClearOutsideRegions(address) ? Change::kDone : Change::kFailed;

    leaf->bits[WordIndex(address)] &= ~BitMask(address);
    if (--leaf->count == 0)
        FreeNode(leaf);
    if (--level3->count == 0)
        FreeNode(level3);
    if (--level2->count != 0)
        return Change::kDone;
    FreeNode(level2);
    return level1->count.fetch_sub(1, std::memory_order_relaxed) == 1 ? Change::kLevel1Emptied : Change::kDone;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::TestBit(uintptr_t address) const
{
    Region* region = FindRegion(HighPart(address));
    const Level1* level1 = region != nullptr ? static_cast<const Level1*>(region->level1) : nullptr;
    const Level2* level2 = level1 != nullptr ? level1->children[Index1(address)] : nullptr;
    const Level3* level3 = level2 != nullptr ? level2->children[Index2(address)] : nullptr;
    const Leaf* leaf = level3 != nullptr ? level3->children[Index3(address)] : nullptr;
    if (leaf != nullptr && (leaf->bits[WordIndex(address)] & BitMask(address)) != 0)
        return true;
    return m_BlocksOutsideRegionsCount.load(std::memory_order_relaxed) != 0 && m_BlocksOutsideRegions.Find(reinterpret_cast<void*>(address));
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::ReleaseEmptyLevel1(uintptr_t address)
{
    // The node may have gained a child, or been replaced, since its shard lock was left.
    LockAll();
    Region* region = FindRegion(HighPart(address));
    if (region != nullptr && region->level1 != nullptr)
    {
        Level1* level1 = static_cast<Level1*>(region->level1);
        if (level1->count.load(std::memory_order_relaxed) == 0)
            FreeNode(level1);
        region->level1 = level1;
    }
    UnlockAll();
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::RegisterBlock(uintptr_t address, size_t size)
{
    Shard& shard = ShardOf(address);
    Lock(shard);
    Change change = SetBit(address, false);
    Unlock(shard);

    if (change == Change::kNeedsAllLocks)
    {
        // A new region or level-1 node: the one change that other shards' walks can see.
        LockAll();
        change = SetBit(address, true);
        UnlockAll();
    }
    // Logged outside the locks: logging allocates.
    if (change == Change::kDoneOutsideRegions)
    {
        if (!m_RegionOverflowReported.exchange(true, std::memory_order_relaxed))
            DebugStringToFile("Using memoryadresses from more than 16GB of memory", kTrelmDefaultAllocatorFile, 120, LogMode::kError);
        change = Change::kDone;
    }
    if (change != Change::kDone)
        return false;
    CountBlock(1, static_cast<int64_t>(size));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Operations

template<class LowLevel>
void* TrelmDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    // Every block starts a 16-byte granule of the bitmap.
    if (alignment < 16)
        alignment = 16;
    if (size > SIZE_MAX - alignment - 7)
        return nullptr;
    void* base = LowLevel::Malloc(size + alignment + 7);
    if (base == nullptr)
        return nullptr;
    void* pointer = WriteHeader(base, PaddingFor(reinterpret_cast<uintptr_t>(base), alignment), size);
    if (!RegisterBlock(reinterpret_cast<uintptr_t>(pointer), size))
    {
        LowLevel::Free(base, size + alignment + 7);
        return nullptr;
    }
    return pointer;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if (address == 0 || (address & 15) != 0)
        return false;
    size_t size, padding;
    Shard& shard = ShardOf(address);
    Lock(shard);
    // One walk decides and forgets; the header is still the block's while the lock is held.
    Change change = ClearBit(address);
    if (change == Change::kFailed)
    {
        Unlock(shard);
        return false;
    }
    ReadHeader(pointer, size, padding);
    Unlock(shard);

    CountBlock(-1, -static_cast<int64_t>(size));
    if (change == Change::kLevel1Emptied)
        ReleaseEmptyLevel1(address);
    LowLevel::Free(static_cast<char*>(pointer) - 8 - padding, size + kBlockOverhead);
    return true;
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
    if (!TestBit(address))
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
    char* base = size <= SIZE_MAX - room ? static_cast<char*>(LowLevel::Realloc(oldBase, size + room, oldSize + kBlockOverhead)) : nullptr;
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

    Change change = ClearBit(address);
    Unlock(oldShard);
    CountBlock(-1, -static_cast<int64_t>(oldSize));
    if (change == Change::kLevel1Emptied)
        ReleaseEmptyLevel1(address);
    if (!RegisterBlock(reinterpret_cast<uintptr_t>(result), size))
    {
        LowLevel::Free(base, size + room);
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
    bool found = TestBit(address);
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
