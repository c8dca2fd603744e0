#pragma once
// Job scratch memory (labels 3..8): lock-free bump allocation from a set of blocks, for
// memory handed between threads and freed within a fixed number of frames. Any thread.
// The fast path is one atomic add on the current block's {used bytes, allocation count} word
// and a free is plain counting by the freeing thread (see FreedCounts); the mutex is taken only
// to change blocks, undo a failed reservation or recycle the last freed block. Blocks are
// reused once all their allocations are freed and released only with the allocator. Requests
// that do not fit go to label 2 through the overflow operations.
//
// Header (16 bytes in front of each pointer handed out): int64 requested size, then a tag:
// bits 0-7 block index, bit 8 overflow, bits 9-31 distance from the reservation start,
// bits 32-55 marker 0xD06F0D (0xCDCDCD once freed), bits 56-59 frame mod 16, 60-63 lifetime.

#include "Runtime/Allocator/BaseAllocator.h"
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
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    size_t GetAllocatedMemorySize() const override;
    // Once per frame: reports allocations older than the lifetime, advances the frame, makes
    // an empty block current when none is; with cleanup, reports allocations still alive.
    void FrameMaintenance(bool cleanup) override;

    // Label 2 behind the blocks.
    virtual void* OverflowAllocate(size_t size, size_t alignment);
    virtual void OverflowDeallocate(void* pointer);
    virtual bool OverflowContains(const void* pointer) const;

    static constexpr uint32_t kLiveMarker = 0xD06F0D;
    static constexpr uint32_t kFreedMarker = 0xCDCDCD;
    static constexpr uint64_t kOverflowBit = 1u << 8;

    int GetBlockCount() const { return static_cast<int>(m_BlockCount.load()); }
    int64_t GetOverflowCount() const { return m_OverflowCount.load(); }
    uint32_t GetFrameCounter() const { return m_FrameCounter.load(); }

private:
    struct alignas(64) FrameLiveCounts
    {
        std::atomic<int32_t> live[16];
    };

    struct Block
    {
        std::atomic<char*> memory{nullptr};
        std::atomic<int32_t> size{0};
        std::atomic<int32_t> wasted{0};
        // Low 32 bits used bytes, high 32 bits allocations made in the block (mod 2^32). The
        // live count is that minus the frees counted per thread slot for the block.
        std::atomic<uint64_t> usedAndCount{0};
    };

    // The reservation both Allocate and its slow part make (no lock).
    void* ReserveInBlock(int64_t index, size_t size, size_t alignment, uint64_t need, uint64_t& old, uint64_t& now);
    // The slow parts of Allocate and Deallocate.
    void* AllocateAfterFullBlock(size_t size, size_t alignment, uint64_t need, int64_t index, uint64_t old, uint64_t now);
    void* AllocateFromOverflow(size_t size, size_t alignment, uint64_t need);
    void DeallocateOverflow(void* start);
    void RecycleEmptiedBlock(int64_t index);
    void RecycleStrandedBlock();
    void ReportForeignPointer();
    void ReportOverdueFree(int age);

    // Mutex held.
    bool AcquireNewBlock(uint64_t need);
    bool TryResetBlock(int64_t index);
    bool ReplaceBlockMemory(int64_t index, uint64_t size);
    void* WriteHeader(char* start, size_t size, size_t alignment, uint64_t blockTag);
    // slot: the calling thread's (AllocatorThreadSlot::Current).
    void CountLive(uint32_t frame, int32_t delta, int slot);
    int32_t LiveInFrame(uint32_t frame) const;
    // Allocations of the block given its word, read before the frees: a reset that then
    // replaces that word by compare-and-swap knows no allocation came in between.
    uint32_t LiveInBlock(int64_t index, uint64_t word) const;
    void CountFreed(int64_t index, int slot);
    std::atomic<uint32_t>* FreedCounts(int slot) const;

    void* m_Table;
    Block* m_Blocks;
    std::atomic<int64_t> m_CurrentBlock{-1};
    std::atomic<int64_t> m_BlockCount{0};
    std::atomic<int64_t> m_OverflowCount{0};
    int32_t m_BlockSize;
    int32_t m_LargestBlock;
    int32_t m_MaxBlocks;
    int32_t m_Lifetime;
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameCounter{0};
    // Live allocations per frame (mod 16), kept per thread slot (AllocatorThreadSlot) so that
    // allocating and freeing threads do not share a written cache line; FrameMaintenance sums
    // them. Allocated with the block table; without one, the single set below, shared.
    FrameLiveCounts* m_FrameLiveCounts;
    FrameLiveCounts m_FallbackFrameLiveCounts;
    // Per thread slot, one count of frees per block (mod 2^32), written only by the slot's
    // holder: the common free needs no read-modify-write on a line that allocating threads use.
    char* m_FreedCounts = nullptr;
    size_t m_FreedCountsStride = 0;
    bool m_FrameCheck;
};
