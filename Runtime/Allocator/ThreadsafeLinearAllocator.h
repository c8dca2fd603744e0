#pragma once
// Job scratch memory (labels 3..8): lock-free bump allocation from a set of blocks, for
// memory handed between threads and freed within a fixed number of frames. Any thread.
// A reservation is one atomic add on the current block's {used bytes, allocation count} word.
// With blocks of 64 KiB or more, a thread with a slot of its own reserves a slice of the block
// that way (1/64 of a block, counted as one allocation until the thread leaves it) and bumps
// inside it without a shared write, counting each allocation per slot (see TempJobSlice);
// larger requests and threads on the shared slot reserve each allocation in the word. A free
// is plain counting by the freeing thread (see FreedCounts); freeing the newest allocation of
// the thread's own open slice gives its bytes back to the slice. The mutex is taken only to
// change blocks, undo a failed reservation or recycle the last freed block. Blocks are reused
// once all their allocations are freed and no thread bumps in them, and released only with
// the allocator. A request larger than a block has a block of its own, never current and
// reused only by such requests. Requests that do not fit go to label 2 through the overflow
// operations.
// The slice and free steps are in TempJobFastPath.h (the entry points inline them).
//
// Header (TempJobHeader, 16 bytes in front of each pointer handed out): int64 requested size,
// then a tag: bits 0-7 block index, bit 8 overflow, bits 9-31 distance from the reservation
// start, bits 32-55 marker 0xD06F0D (0xCDCDCD once freed), bits 56-59 frame mod 16, 60-63
// lifetime.

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TempJobFastPath.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // blockSize bytes per block, at most maximumBlocks blocks; allocations may live
    // lifetimeFrames frames (checked when frameCheck is on).
    ThreadsafeLinearAllocator(int blockSize, int maximumBlocks, int lifetimeFrames, bool frameCheck, const char* name);
    // Frees every block's memory and the block table.
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    // Allocate(size, 16) and Deallocate with their common case inline, for callers that know the
    // allocator's type (the memory manager's route). size: below 2^31. The allocation is in two
    // steps so that a caller's fast path makes no call that returns to it (no stack frame):
    // TryAllocateAligned16 serves the common case or returns null with the attempt it made,
    // which AllocateAligned16After then completes (null only when the overflow path fails).
    // Passed in two registers.
    struct Attempt
    {
        int64_t reservedIn; // the block the reservation was made in, -1 when none was made
        uint64_t old;       // the block's word before the reservation
    };
    inline void* TryAllocateAligned16(size_t size, Attempt& attempt);
    void* AllocateAligned16After(size_t size, Attempt attempt);
    inline void DeallocateInline(void* pointer);
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    size_t GetAllocatedMemorySize() const override;
    // Once per frame: reports allocations older than the lifetime, advances the frame, makes
    // an empty block current when none is; with cleanup, reports allocations still alive.
    void FrameMaintenance(bool cleanup) override;
    // The calling thread leaves its slice (thread exit), so that the block can be reused.
    void ThreadCleanup() override;

    // Label 2 behind the blocks.
    virtual void* OverflowAllocate(size_t size, size_t alignment);
    virtual void OverflowDeallocate(void* pointer);
    virtual bool OverflowContains(const void* pointer) const;

    static constexpr uint32_t kLiveMarker = TempJobTag::kLiveMarker;
    static constexpr uint32_t kFreedMarker = TempJobTag::kFreedMarker;
    static constexpr uint64_t kOverflowBit = TempJobTag::kOverflowBit;

    int GetBlockCount() const { return static_cast<int>(m_Fast.blockCount.load()); }
    int64_t GetOverflowCount() const { return m_OverflowCount.load(); }
    uint32_t GetFrameCounter() const { return m_Fast.frameCounter.load(); }
    // What the inline steps of TempJobFastPath.h work on.
    TempJobState& GetFastState() { return m_Fast; }
    // Makes block `index` current again if no block is and it is empty.
    void RecycleEmptiedBlock(int64_t index);

private:
    // Per frame (mod 16), the allocations made and freed (mod 2^32), on a cache line each so
    // that the two counts do not form one chain of dependent updates.
    struct alignas(64) FrameLiveCounts
    {
        std::atomic<uint32_t> allocated[16];
        alignas(64) std::atomic<uint32_t> freed[16];
    };

    using Header = TempJobHeader;

    // The word every allocating thread adds to has a line of its own: the memory and size each
    // reservation reads next stay shared in every reader's cache instead of travelling with it.
    struct alignas(64) Block
    {
        // Low 32 bits used bytes, high 32 bits allocations made in the block (mod 2^32). The
        // live count is that minus the frees counted per thread slot for the block.
        std::atomic<uint64_t> usedAndCount{0};
        alignas(64) std::atomic<char*> memory{nullptr};
        std::atomic<int32_t> size{0};
        std::atomic<int32_t> wasted{0};
    };

    // Closed slices for an allocator without a block table (never opened).
    static TempJobSlice* ClosedSlices();

    static Header* HeaderOf(const void* pointer) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(Header)); }

    // The reservation both Allocate and its slow part make (no lock).
    void* ReserveInBlock(int64_t index, size_t size, size_t alignment, uint64_t need, uint64_t& old, uint64_t& now);
    // The slow parts of Allocate and Deallocate.
    void* AllocateAnyAlignment(size_t size, size_t alignment);
    // The reservation that made the word `old` + (need + one allocation) did not fit.
    // `reserved` bytes (the request's need, or a slice) were added with one allocation.
    void* AllocateAfterFullBlock(size_t size, size_t alignment, int64_t index, uint64_t old, uint64_t reserved);
    // The calling slot (its own) leaves its slice and takes a new one in the current block.
    void* AllocateInNewSlice(size_t size);
    void LeaveSlice(int slot);
    inline void* WriteHeaderAligned16(char* start, size_t size, int64_t index, int slot);
    void* AllocateFromOverflow(size_t size, size_t alignment, uint64_t need);
    // A request larger than a block: a block of its own that never becomes current, so that
    // nothing else keeps it from emptying when the request is freed (the frame's render nodes
    // take the block the previous frame's gave back).
    void* AllocateInOwnBlock(size_t size, size_t alignment, uint64_t need);
    // Every free that TempJobFree leaves: foreign, overdue, from the overflow path, or on a
    // thread without a slot of its own.
    void DeallocateChecked(void* pointer, uint64_t tag);
    void RecycleStrandedBlock();
    void ReportForeignPointer();
    void ReportOverdueFree(int age);

    // Mutex held.
    bool AcquireNewBlock(uint64_t need);
    // The smallest free block (not the current one) that holds need, else the largest free own
    // block's memory replaced by whole block sizes, else a new block, else a free one's memory
    // replaced; -1 when none.
    int64_t AcquireOwnBlock(uint64_t need);
    bool TryResetBlock(int64_t index);
    bool ReplaceBlockMemory(int64_t index, uint64_t size);
    bool AppendBlock(int64_t count, uint64_t size);
    void* WriteHeader(char* start, size_t size, size_t alignment, uint64_t blockTag);
    // slot: the calling thread's (AllocatorThreadSlot::Current). The first two need the block
    // table (no fallback counts): every block-path allocation has one.
    FrameLiveCounts& FrameCountsOf(int slot) { return m_FrameLiveCounts[slot]; }
    void CountFrameAllocation(uint32_t frame, int slot);
    void CountFrameFree(uint32_t frame, int slot);
    uint32_t LiveInFrame(uint32_t frame) const;
    // Allocations of the block given its word, read before the frees: a reset that then
    // replaces that word by compare-and-swap knows no allocation came in between.
    uint32_t LiveInBlock(int64_t index, uint64_t word) const;
    // The same without the open slices (what the figures and the leak report count).
    uint32_t LiveAllocationsInBlock(int64_t index, uint64_t word) const;
    inline void CountFreed(int64_t index, int slot);
    inline std::atomic<uint32_t>* FreedCounts(int slot) const;
    // Per slot and block, the allocations made in the slot's slices (mod 2^32), beside its frees.
    std::atomic<uint32_t>* SliceAllocationCounts(int slot) const { return FreedCounts(slot) + m_MaxBlocks; }

    // Current block, block count, frame counter, the slices (one per slot; with the block table,
    // else closed slices that are never opened).
    TempJobState m_Fast;
    void* m_Table;
    Block* m_Blocks;
    std::atomic<int64_t> m_OverflowCount{0};
    int32_t m_BlockSize;
    int32_t m_LargestBlock;
    int32_t m_MaxBlocks;
    int32_t m_Lifetime;
    // The tag bits every allocation shares: marker and lifetime.
    uint64_t m_TagMarkerAndLifetime;
    // The largest need served from a slice (0: no slices; the slice's bytes are in m_Fast).
    uint64_t m_SliceLimit = 0;
    Mutex m_Mutex;
    // Allocations made and freed per frame (mod 16), kept per thread slot (AllocatorThreadSlot)
    // so that allocating and freeing threads do not share a written cache line; FrameMaintenance
    // sums them. Allocated with the block table; without one, the single set below, shared.
    FrameLiveCounts* m_FrameLiveCounts;
    FrameLiveCounts m_FallbackFrameLiveCounts;
    // Per thread slot, one count of frees per block (mod 2^32), then one of slice allocations
    // per block, written only by the slot's holder: the common free needs no read-modify-write
    // on a line that allocating threads use.
    char* m_FreedCounts = nullptr;
    size_t m_FreedCountsStride = 0;
    bool m_FrameCheck;
};

// The header of a reservation of size + 31 bytes at start, in block `index`, and its count.
inline void* ThreadsafeLinearAllocator::WriteHeaderAligned16(char* start, size_t size, int64_t index, int slot)
{
    // The pointer is the reservation's start + 31 rounded down to 16.
    char* result = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + 31) & ~uintptr_t(15));
    const uint32_t frame = m_Fast.frameCounter.load() & 15;
    Header* header = HeaderOf(result);
    header->size = static_cast<int64_t>(size);
    header->tag = m_TagMarkerAndLifetime | static_cast<uint64_t>(frame) << 56 | static_cast<uint64_t>(result - start) << 9 | static_cast<uint64_t>(index);
    AllocatorThreadSlot::Add(FrameCountsOf(slot).allocated[frame], 1u, slot);
    return result;
}

inline void* ThreadsafeLinearAllocator::TryAllocateAligned16(size_t size, Attempt& attempt)
{
    attempt.reservedIn = -1;
    if (void* result = TempJobAllocate(m_Fast, size))
        return result;
    // Left to the second step: no current block, too large for any block, a thread without a
    // slot yet, a slice to take, or a reservation that did not fit.
    const uint64_t need = size + 31;
    const int64_t index = m_Fast.currentBlock.load();
    const int slot = AllocatorThreadSlot::t_Slot;
    if (static_cast<unsigned>(slot) < static_cast<unsigned>(AllocatorThreadSlot::kShared) && need <= m_SliceLimit)
        return nullptr;
    if (__builtin_expect(need > static_cast<uint64_t>(m_BlockSize) || index < 0 || slot < 0, 0))
        return nullptr;
    Block& block = m_Blocks[index];
    attempt.old = block.usedAndCount.fetch_add(need + (1ull << 32));
    attempt.reservedIn = index;
    const uint32_t used = static_cast<uint32_t>(attempt.old + need);
    char* memory = block.memory.load();
    if (__builtin_expect(memory == nullptr || used > static_cast<uint32_t>(block.size.load()) || used < static_cast<uint32_t>(attempt.old), 0))
        return nullptr;
    return WriteHeaderAligned16(memory + (used - need), size, index, slot);
}

inline void ThreadsafeLinearAllocator::DeallocateInline(void* pointer)
{
    if (pointer != nullptr && !TempJobFree(m_Fast, pointer))
        DeallocateChecked(pointer, HeaderOf(pointer)->tag);
}

inline std::atomic<uint32_t>* ThreadsafeLinearAllocator::FreedCounts(int slot) const
{
    return reinterpret_cast<std::atomic<uint32_t>*>(m_FreedCounts + m_FreedCountsStride * static_cast<size_t>(slot));
}

inline void ThreadsafeLinearAllocator::CountFreed(int64_t index, int slot)
{
    // Release: as in TempJobFree.
    std::atomic<uint32_t>& freed = FreedCounts(slot)[index];
    if (slot == AllocatorThreadSlot::kShared)
        freed.fetch_add(1, std::memory_order_release);
    else
        freed.store(freed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}
