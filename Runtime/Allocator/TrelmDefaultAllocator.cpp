#include "Runtime/Allocator/TrelmDefaultAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdint>
#include <cstring>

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
    typedef Node<Level2, 128> Level1; // address bits 25..31
    static_assert(sizeof(Level1) == 1032 && sizeof(Level2) == 1032, "inner node size");
    static_assert(sizeof(Level3) == 264 && sizeof(Leaf) == 68, "lower node size");

    inline uint32_t Index1(uintptr_t a) { return (a >> 25) & 127; }
    inline uint32_t Index2(uintptr_t a) { return (a >> 18) & 127; }
    inline uint32_t Index3(uintptr_t a) { return (a >> 13) & 31; }
    inline uint32_t WordIndex(uintptr_t a) { return (a >> 9) & 15; }
    inline uint32_t BitMask(uintptr_t a) { return 1u << ((a >> 4) & 31); }
    inline uint32_t HighPart(uintptr_t a) { return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32); }

    const char* const kFile = "Runtime/Allocator/TrelmDefaultAllocator";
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
    NodeType* node = static_cast<NodeType*>(LowLevel::Calloc(1, sizeof(NodeType)));
    if (node != nullptr)
        AddBookKeepingMemory(sizeof(NodeType));
    return node;
}

template<class LowLevel>
template<class NodeType>
void TrelmDefaultAllocator<LowLevel>::FreeNode(NodeType*& node)
{
    LowLevel::Free(node, sizeof(NodeType));
    node = nullptr;
    AddBookKeepingMemory(-static_cast<int64_t>(sizeof(NodeType)));
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::SetBit(uintptr_t address, bool& reportRegionOverflow)
{
    uint32_t highPart = HighPart(address);
    Region* region = FindRegion(highPart);
    if (region == nullptr)
    {
        for (int i = 1; i < kRegionCount && region == nullptr; ++i)
        {
            if (m_Regions[i].level1 == nullptr)
            {
                region = &m_Regions[i];
                region->highPart = static_cast<int32_t>(highPart);
            }
        }
    }
    if (region == nullptr)
    {
        if (!m_RegionOverflowReported)
        {
            m_RegionOverflowReported = true;
            reportRegionOverflow = true;
        }
        if (!m_BlocksOutsideRegions.Insert(reinterpret_cast<void*>(address), 0))
            return false;
        ++m_BlocksOutsideRegionsCount;
        return true;
    }

    // Create the path top-down; a failed node allocation leaves the nodes made so far empty,
    // and they are released again below.
    Level1*& level1 = reinterpret_cast<Level1*&>(region->level1);
    bool created1 = false, created2 = false, created3 = false;
    if (level1 == nullptr)
    {
        level1 = AllocateNode<Level1>();
        if (level1 == nullptr)
            return false;
        created1 = true;
    }
    Level2*& level2 = level1->children[Index1(address)];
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
            FreeNode(level1);
        return false;
    }

    (*leaf)->bits[WordIndex(address)] |= BitMask(address);
    ++(*leaf)->count;
    ++(*level3)->count;
    ++level2->count;
    ++level1->count;
    return true;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::ClearOutsideRegions(uintptr_t address)
{
    if (m_BlocksOutsideRegionsCount == 0 || !m_BlocksOutsideRegions.Remove(reinterpret_cast<void*>(address)))
        return false;
    --m_BlocksOutsideRegionsCount;
    return true;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::ClearBit(uintptr_t address)
{
    // A block recorded outside the regions stays there even when its high part later gets a
    // region of its own.
    Region* region = FindRegion(HighPart(address));
    if (region == nullptr || region->level1 == nullptr)
        return ClearOutsideRegions(address);
    Level1*& level1 = reinterpret_cast<Level1*&>(region->level1);
    Level2*& level2 = level1->children[Index1(address)];
    if (level2 == nullptr)
        return ClearOutsideRegions(address);
    Level3*& level3 = level2->children[Index2(address)];
    if (level3 == nullptr)
        return ClearOutsideRegions(address);
    Leaf*& leaf = level3->children[Index3(address)];
    if (leaf == nullptr || (leaf->bits[WordIndex(address)] & BitMask(address)) == 0)
        return ClearOutsideRegions(address);

    leaf->bits[WordIndex(address)] &= ~BitMask(address);
    if (--leaf->count == 0)
        FreeNode(leaf);
    if (--level3->count == 0)
        FreeNode(level3);
    if (--level2->count == 0)
        FreeNode(level2);
    if (--level1->count == 0)
        FreeNode(level1);
    return true;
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
    return m_BlocksOutsideRegionsCount != 0 && m_BlocksOutsideRegions.Find(reinterpret_cast<void*>(address));
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::RegisterBlock(const void* pointer, size_t size, bool& reportRegionOverflow)
{
    if (!SetBit(reinterpret_cast<uintptr_t>(pointer), reportRegionOverflow))
        return false;
    RegisterAllocationData(size, kBlockOverhead, size + kBlockOverhead);
    return true;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::UnregisterBlock(const void* pointer, size_t size)
{
    if (!ClearBit(reinterpret_cast<uintptr_t>(pointer)))
        return false;
    RegisterDeallocationData(size, kBlockOverhead, size + kBlockOverhead);
    return true;
}

template<class LowLevel>
void TrelmDefaultAllocator<LowLevel>::ReportRegionOverflow()
{
    DebugStringToFile("Using memoryadresses from more than 16GB of memory", kFile, 120, LogMode::kError);
}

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

    bool reportRegionOverflow = false;
    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterBlock(pointer, size, reportRegionOverflow);
    }
    if (reportRegionOverflow)
        ReportRegionOverflow();
    if (!registered)
    {
        LowLevel::Free(base, size + alignment + 7);
        return nullptr;
    }
    return pointer;
}

template<class LowLevel>
bool TrelmDefaultAllocator<LowLevel>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr || (reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    size_t size, padding;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!TestBit(reinterpret_cast<uintptr_t>(pointer)))
            return false;
        ReadHeader(pointer, size, padding);
        UnregisterBlock(pointer, size);
    }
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

    size_t oldSize, oldPadding;
    {
        // The old block leaves the bitmap before the heap may hand its address out again.
        Mutex::AutoLock lock(m_Mutex);
        if (reinterpret_cast<uintptr_t>(pointer) & 15 || !TestBit(reinterpret_cast<uintptr_t>(pointer)))
            return nullptr;
        ReadHeader(pointer, oldSize, oldPadding);
        UnregisterBlock(pointer, oldSize);
    }
    char* oldBase = static_cast<char*>(pointer) - 8 - oldPadding;

    // Room for the new padding and for the old one, so the payload is still whole inside the
    // new system block when the alignment shrinks.
    size_t room = (alignment - 1 > oldPadding ? alignment - 1 : oldPadding) + 8;
    bool reportRegionOverflow = false;
    char* base = size <= SIZE_MAX - room ? static_cast<char*>(LowLevel::Realloc(oldBase, size + room, oldSize + kBlockOverhead)) : nullptr;
    if (base == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterBlock(pointer, oldSize, reportRegionOverflow);
        return nullptr;
    }

    size_t padding = PaddingFor(reinterpret_cast<uintptr_t>(base), alignment);
    if (padding != oldPadding)
        memmove(base + padding + 8, base + oldPadding + 8, size < oldSize ? size : oldSize);
    void* result = WriteHeader(base, padding, size);
    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterBlock(result, size, reportRegionOverflow);
    }
    if (reportRegionOverflow)
        ReportRegionOverflow();
    if (!registered)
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
    Mutex::AutoLock lock(m_Mutex);
    return TestBit(address);
}

template<class LowLevel>
size_t TrelmDefaultAllocator<LowLevel>::GetPtrSize(const void* pointer) const
{
    size_t size, padding;
    ReadHeader(pointer, size, padding);
    return size;
}

template class TrelmDefaultAllocator<LowLevelAllocator>;
