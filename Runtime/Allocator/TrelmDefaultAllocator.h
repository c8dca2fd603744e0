#pragma once
// The allocator behind almost every label: system-heap blocks with an 8-byte header (plus
// alignment padding) in front, and a sparse bitmap with one bit per 16-byte granule of address
// space that records which addresses start a live block, so ownership of any address is
// answered exactly. Any thread: the bitmap and statistics are guarded by the allocator's mutex.
//
// Header word in front of the pointer handed out: bit 0 = padding present, bits 1..63 = the
// requested size. With padding, the 32-bit word before the header holds padding << 1 | 1 and
// the first (padding - 4) bytes of the system block are 0xAB.
//
// The bitmap has five regions of 4 GiB (region 0 for addresses below 4 GiB). A 64-bit Linux
// heap (and a sanitizer's) spreads over more of the address space than that; blocks in further
// regions are kept in an exact side table instead, so ownership stays exact everywhere.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BlockOwnershipSet.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class LowLevel>
class TrelmDefaultAllocator : public BaseAllocator
{
public:
    explicit TrelmDefaultAllocator(const char* name);
    // Destroys the mutex only: live blocks are not released.
    ~TrelmDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // Blocks this allocator does not own are left alone.
    void Deallocate(void* pointer) override { TryDeallocate(pointer); }
    // One locked look-up decides and unregisters.
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

    // Bytes that make base + padding + 8 a multiple of alignment.
    static size_t PaddingFor(uintptr_t base, size_t alignment) { return (alignment - 1) & (0 - (base + 8)); }
    // Bytes of the header and size bookkeeping per block, as counted in the statistics.
    static constexpr size_t kBlockOverhead = 23;
    static constexpr int kRegionCount = 5;

private:
    struct Region;

    static void* WriteHeader(void* systemBlock, size_t padding, size_t size);
    static void ReadHeader(const void* pointer, size_t& size, size_t& padding);

    // Mutex held. False when the block could not be recorded (node allocation failed).
    bool RegisterBlock(const void* pointer, size_t size, bool& reportRegionOverflow);
    // Mutex held. False when the block is not recorded here.
    bool UnregisterBlock(const void* pointer, size_t size);
    // A zeroed bitmap node, counted as bookkeeping; null when the system is out of memory.
    template<class NodeType> NodeType* AllocateNode();
    // Frees the node, clears the link to it and takes it off the bookkeeping.
    template<class NodeType> void FreeNode(NodeType*& node);
    bool SetBit(uintptr_t address, bool& reportRegionOverflow);
    bool ClearBit(uintptr_t address);
    bool ClearOutsideRegions(uintptr_t address);
    bool TestBit(uintptr_t address) const;
    Region* FindRegion(uint32_t highPart) const;
    void ReportRegionOverflow();

    struct Region
    {
        int32_t highPart;
        void* level1;
    };

    Region m_Regions[kRegionCount] = {};
    BlockOwnershipSet m_BlocksOutsideRegions;
    size_t m_BlocksOutsideRegionsCount = 0;
    bool m_RegionOverflowReported = false;
    mutable Mutex m_Mutex;
};

extern template class TrelmDefaultAllocator<LowLevelAllocator>;
