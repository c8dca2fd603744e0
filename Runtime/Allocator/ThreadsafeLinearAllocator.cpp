#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <new>

#define TRELM_LOG_SOURCE "Runtime/Allocator/ThreadsafeLinearAllocator"

namespace
{
    constexpr uint64_t kCountOne = 1ull << 32;
    // Used bytes of a block whose memory is being replaced: more than any block holds, with room
    // below 2^32 for the late reservations that may still be added to it.
    constexpr uint64_t kParkedUsed = 1ull << 31;

    inline uint32_t UsedOf(uint64_t word) { return static_cast<uint32_t>(word); }
    inline uint32_t CountOf(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

    inline uint32_t MarkerOf(uint64_t tag) { return static_cast<uint32_t>(tag >> 32) & 0xFFFFFF; }
    inline uint32_t FrameOf(uint64_t tag) { return static_cast<uint32_t>(tag >> 56) & 15; }
    inline uint32_t DistanceOf(uint64_t tag) { return static_cast<uint32_t>(tag >> 9) & 0x7FFFFF; }
}

namespace
{
    // In one system block: the per-slot frame counts (two cache lines each), the per-slot slices
    // (one line each), the per-slot counts of frees and of slice allocations per block
    // (whole cache lines each), then the block table.
    constexpr size_t kFrameCountsBytes = 128 * AllocatorThreadSlot::kCount;
    constexpr size_t kSlicesBytes = sizeof(TempJobSlice) * AllocatorThreadSlot::kCount;
    size_t FreedCountsStride(int maximumBlocks)
    {
        return (2 * sizeof(std::atomic<uint32_t>) * static_cast<size_t>(maximumBlocks > 0 ? maximumBlocks : 1) + 63) & ~size_t(63);
    }
    size_t TableBytes(int maximumBlocks, size_t blockRecordSize)
    {
        return kFrameCountsBytes + kSlicesBytes + FreedCountsStride(maximumBlocks) * AllocatorThreadSlot::kCount
            + blockRecordSize * static_cast<size_t>(maximumBlocks > 0 ? maximumBlocks : 1) + 63;
    }

    // Slices are a 64th of a block, for blocks of 64 KiB and more (smaller blocks would hold
    // too few); a request of up to a quarter of a slice is served from one.
    constexpr int kSlicesPerBlock = 64;
    constexpr int kSmallestSlicedBlock = 64 * 1024;
}

TempJobRoutes g_TempJobRoutes = {};

TempJobSlice* ThreadsafeLinearAllocator::ClosedSlices()
{
    static TempJobSlice closed[AllocatorThreadSlot::kCount];
    return closed;
}

void TempJobRecycleEmptiedBlock(TempJobState& state, int64_t index)
{
    state.owner->RecycleEmptiedBlock(index);
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maximumBlocks, int lifetimeFrames, bool frameCheck, const char* name)
    : BaseAllocator(name, false)
    , m_BlockSize(blockSize)
    , m_LargestBlock(blockSize * 8)
    , m_Lifetime(lifetimeFrames & 15)
    , m_TagMarkerAndLifetime(static_cast<uint64_t>(kLiveMarker) << 32 | static_cast<uint64_t>(lifetimeFrames & 15) << 60)
    , m_FrameCheck(frameCheck)
{
    static_assert(sizeof(Header) == 16, "linear allocation header");
    m_Fast.owner = this;
    m_Fast.overdueAge = frameCheck ? static_cast<uint32_t>(lifetimeFrames & 15) : 15;
    static_assert(sizeof(FrameLiveCounts) * AllocatorThreadSlot::kCount == kFrameCountsBytes, "frame counts layout");
    maximumBlocks = maximumBlocks < 256 ? maximumBlocks : 256;
    m_Table = LowLevelAllocator::Malloc(TableBytes(maximumBlocks, sizeof(Block)));
    // Without a table every request takes the overflow path; the counts then live here.
    char* aligned = m_Table != nullptr ? reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_Table) + 63) & ~uintptr_t(63)) : nullptr;
    m_FrameLiveCounts = aligned != nullptr ? reinterpret_cast<FrameLiveCounts*>(aligned) : &m_FallbackFrameLiveCounts;
    m_FreedCountsStride = FreedCountsStride(maximumBlocks);
    m_Fast.slices = aligned != nullptr ? reinterpret_cast<TempJobSlice*>(aligned + kFrameCountsBytes) : ClosedSlices();
    m_FreedCounts = aligned != nullptr ? aligned + kFrameCountsBytes + kSlicesBytes : nullptr;
    m_Blocks = aligned != nullptr ? reinterpret_cast<Block*>(m_FreedCounts + m_FreedCountsStride * AllocatorThreadSlot::kCount) : nullptr;
    m_MaxBlocks = aligned != nullptr && maximumBlocks > 0 ? maximumBlocks : 0;
    for (int slot = 0; aligned != nullptr && slot < AllocatorThreadSlot::kCount; ++slot)
    {
        new (&m_FrameLiveCounts[slot]) FrameLiveCounts();
        TempJobSlice* slice = new (&m_Fast.slices[slot]) TempJobSlice();
        for (int i = 0; i < 2 * m_MaxBlocks; ++i)
            new (&FreedCounts(slot)[i]) std::atomic<uint32_t>(0);
        slice->frameAllocated = m_FrameLiveCounts[slot].allocated;
        slice->frameFreed = m_FrameLiveCounts[slot].freed;
        slice->freed = FreedCounts(slot);
    }
    if (m_MaxBlocks > 0 && blockSize >= kSmallestSlicedBlock)
    {
        m_Fast.sliceBytes = static_cast<uint64_t>(blockSize / kSlicesPerBlock);
        m_SliceLimit = m_Fast.sliceBytes / 4;
    }
    for (int i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block();
    Mutex::AutoLock lock(m_Mutex);
    AcquireNewBlock(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    int64_t count = m_Fast.blockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        LowLevelAllocator::Free(m_Blocks[i].memory.load(), m_Blocks[i].size.load());
        m_Blocks[i].~Block();
    }
    LowLevelAllocator::Free(m_Table, TableBytes(m_MaxBlocks, sizeof(Block)));
}

void ThreadsafeLinearAllocator::CountFrameAllocation(uint32_t frame, int slot)
{
    if (m_FrameLiveCounts == &m_FallbackFrameLiveCounts)
        m_FallbackFrameLiveCounts.allocated[frame].fetch_add(1, std::memory_order_relaxed);
    else
        AllocatorThreadSlot::Add(m_FrameLiveCounts[slot].allocated[frame], 1u, slot);
}

void ThreadsafeLinearAllocator::CountFrameFree(uint32_t frame, int slot)
{
    if (m_FrameLiveCounts == &m_FallbackFrameLiveCounts)
        m_FallbackFrameLiveCounts.freed[frame].fetch_add(1, std::memory_order_relaxed);
    else
        AllocatorThreadSlot::Add(m_FrameLiveCounts[slot].freed[frame], 1u, slot);
}

uint32_t ThreadsafeLinearAllocator::LiveInFrame(uint32_t frame) const
{
    // Differences of counts mod 2^32: exact however often the frame index came round.
    const int slots = m_FrameLiveCounts == &m_FallbackFrameLiveCounts ? 1 : AllocatorThreadSlot::kCount;
    uint32_t live = 0;
    for (int slot = 0; slot < slots; ++slot)
        live += m_FrameLiveCounts[slot].allocated[frame].load(std::memory_order_relaxed) - m_FrameLiveCounts[slot].freed[frame].load(std::memory_order_relaxed);
    return live;
}

uint32_t ThreadsafeLinearAllocator::LiveInBlock(int64_t index, uint64_t word) const
{
    // The word was read first (a sequentially consistent load: the reads below cannot move
    // ahead of it). A free counted here of an allocation the word does not count had its add
    // after that read: the figure is then too small, even wrapped, but the word changed, so a
    // reset's compare-and-swap of it fails; elsewhere the figure is only a passing look.
    // Acquire: see CountFreed.
    // Slice allocations are read after the frees: a free seen there came after its allocation's
    // count (TempJobBump), which the later read then sees too. A slice's own allocation is
    // in the word and its free counted when its thread leaves it, after the last count in it.
    // A slice's newest allocation freed by its own thread is taken off the count instead
    // (TempJobFree): it was never counted as freed, so either read of the count is exact.
    uint32_t freed = 0;
    for (int slot = 0; slot < AllocatorThreadSlot::kCount; ++slot)
        freed += FreedCounts(slot)[index].load(std::memory_order_acquire);
    uint32_t inSlices = 0;
    for (int slot = 0; slot < AllocatorThreadSlot::kCount && m_Fast.sliceBytes != 0; ++slot)
        inSlices += SliceAllocationCounts(slot)[index].load(std::memory_order_acquire);
    return CountOf(word) + inSlices - freed;
}

uint32_t ThreadsafeLinearAllocator::LiveAllocationsInBlock(int64_t index, uint64_t word) const
{
    uint32_t openSlices = 0;
    for (int slot = 0; slot < AllocatorThreadSlot::kCount && m_Fast.sliceBytes != 0; ++slot)
        openSlices += m_Fast.slices[slot].block.load(std::memory_order_relaxed) == index ? 1 : 0;
    const uint32_t live = LiveInBlock(index, word);
    // A slice being left may be seen both open and freed: a passing look, never below 0.
    return static_cast<int32_t>(live - openSlices) > 0 ? live - openSlices : 0;
}

bool ThreadsafeLinearAllocator::TryResetBlock(int64_t index)
{
    // Only a block without live allocations is reset; a late reservation changes the word and
    // makes the exchange fail. The allocation count stays: frees keep being counted against it.
    Block& block = m_Blocks[index];
    uint64_t word = block.usedAndCount.load();
    if (LiveInBlock(index, word) != 0 || !block.usedAndCount.compare_exchange_strong(word, word & ~0xFFFFFFFFull))
        return false;
    block.wasted.store(0);
    return true;
}

bool ThreadsafeLinearAllocator::ReplaceBlockMemory(int64_t index, uint64_t size)
{
    Block& block = m_Blocks[index];
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (memory == nullptr)
        return false;
    // Park the empty block first. A thread that read this block's index before it stopped being
    // current may still add a reservation to it at any moment; while parked such a reservation
    // never fits, so it takes the slow path (behind our mutex) instead of using memory that is
    // about to be freed. Removing the parking amount keeps those late reservations' bytes and
    // counts, which their slow paths then retire as wasted.
    uint64_t word = block.usedAndCount.load();
    if (LiveInBlock(index, word) != 0 || !block.usedAndCount.compare_exchange_strong(word, (word & ~0xFFFFFFFFull) | kParkedUsed))
    {
        LowLevelAllocator::Free(memory, size);
        return false;
    }
    block.wasted.store(0);
    const int32_t oldSize = block.size.load();
    LowLevelAllocator::Free(block.memory.exchange(memory), oldSize);
    AddReservedMemory(static_cast<int64_t>(size) - oldSize);
    block.size.store(static_cast<int32_t>(size));
    block.usedAndCount.fetch_sub(kParkedUsed);
    return true;
}

bool ThreadsafeLinearAllocator::AcquireNewBlock(uint64_t need)
{
    int64_t count = m_Fast.blockCount.load();
    int64_t smallestFree = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        // The current block too: emptied before it filled, no later free would recycle it.
        Block& block = m_Blocks[i];
        if (LiveInBlock(i, block.usedAndCount.load()) != 0)
            continue;
        // A request's own block stays for the next such request: made current, the threads'
        // slices would keep it from emptying.
        const bool ownBlock = block.size.load() > m_BlockSize;
        if (!ownBlock && static_cast<uint64_t>(block.size.load()) >= need && block.memory.load() != nullptr)
        {
            if (TryResetBlock(i))
            {
                m_Fast.currentBlock.store(i);
                return true;
            }
            continue;
        }
        if (smallestFree < 0 || block.size.load() < m_Blocks[smallestFree].size.load())
            smallestFree = i;
    }

    uint64_t size = static_cast<uint64_t>(m_BlockSize);
    if (need > size)
        size *= (need + size - 1) / size;
    if (size > static_cast<uint64_t>(INT32_MAX))
        return false;

    if (count < m_MaxBlocks && AppendBlock(count, size))
    {
        m_Fast.currentBlock.store(count);
        return true;
    }
    if (smallestFree >= 0 && m_Blocks[smallestFree].size.load() < m_LargestBlock && ReplaceBlockMemory(smallestFree, size))
    {
        m_Fast.currentBlock.store(smallestFree);
        return true;
    }
    return false;
}

inline void* ThreadsafeLinearAllocator::WriteHeader(char* start, size_t size, size_t alignment, uint64_t blockTag)
{
    uintptr_t result = (reinterpret_cast<uintptr_t>(start) + alignment + 15) & ~(static_cast<uintptr_t>(alignment) - 1);
    uint32_t frame = m_Fast.frameCounter.load() & 15;
    Header* header = HeaderOf(reinterpret_cast<void*>(result));
    header->size = static_cast<int64_t>(size);
    header->tag = m_TagMarkerAndLifetime | static_cast<uint64_t>(frame) << 56
        | static_cast<uint64_t>((result - reinterpret_cast<uintptr_t>(start)) & 0x7FFFFF) << 9 | blockTag;
    CountFrameAllocation(frame, AllocatorThreadSlot::Current());
    return reinterpret_cast<void*>(result);
}

// Reserves `need` bytes and one allocation in block `index` (old -> now); null when they did not fit.
inline void* ThreadsafeLinearAllocator::ReserveInBlock(int64_t index, size_t size, size_t alignment, uint64_t need, uint64_t& old, uint64_t& now)
{
    Block& block = m_Blocks[index];
    const uint64_t added = need + kCountOne;
    old = block.usedAndCount.fetch_add(added);
    now = old + added;
    char* memory = block.memory.load();
    if (memory != nullptr && UsedOf(now) <= static_cast<uint32_t>(block.size.load()) && UsedOf(now) >= UsedOf(old))
        return WriteHeader(memory + UsedOf(now) - need, size, alignment, static_cast<uint64_t>(index));
    return nullptr;
}

// The common case (alignment up to 16) is the inline one; the rest is in the out-of-line parts below.
void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment <= 16 && size < 0x80000000u)
    {
        Attempt attempt;
        if (void* result = TryAllocateAligned16(size, attempt))
            return result;
        return AllocateAligned16After(size, attempt);
    }
    return AllocateAnyAlignment(size, alignment);
}

void* ThreadsafeLinearAllocator::AllocateAligned16After(size_t size, Attempt attempt)
{
    if (attempt.reservedIn >= 0)
        return AllocateAfterFullBlock(size, 16, attempt.reservedIn, attempt.old, size + 31);
    const int slot = AllocatorThreadSlot::Current();
    if (slot != AllocatorThreadSlot::kShared && size + 31 <= m_SliceLimit)
        return AllocateInNewSlice(size);
    return AllocateAnyAlignment(size, 16);
}

__attribute__((noinline)) void* ThreadsafeLinearAllocator::AllocateInNewSlice(size_t size)
{
    const int slot = AllocatorThreadSlot::t_Slot;
    LeaveSlice(slot);
    const int64_t index = m_Fast.currentBlock.load();
    if (index < 0)
        return AllocateAnyAlignment(size, 16);
    Block& block = m_Blocks[index];
    const uint64_t added = m_Fast.sliceBytes + kCountOne;
    const uint64_t old = block.usedAndCount.fetch_add(added);
    const uint64_t now = old + added;
    char* memory = block.memory.load();
    if (memory == nullptr || UsedOf(now) > static_cast<uint32_t>(block.size.load()) || UsedOf(now) < UsedOf(old))
        return AllocateAfterFullBlock(size, 16, index, old, m_Fast.sliceBytes);
    TempJobSlice& slice = m_Fast.slices[slot];
    slice.next = memory + UsedOf(now) - m_Fast.sliceBytes;
    slice.left = m_Fast.sliceBytes;
    slice.tag = m_TagMarkerAndLifetime | static_cast<uint64_t>(index);
    slice.made = &SliceAllocationCounts(slot)[index];
    slice.block.store(index, std::memory_order_relaxed);
    return TempJobBump(m_Fast, slice, size);
}

void ThreadsafeLinearAllocator::LeaveSlice(int slot)
{
    TempJobSlice& slice = m_Fast.slices[slot];
    const int64_t index = slice.block.load(std::memory_order_relaxed);
    if (index == TempJobSlice::kNone)
        return;
    // What the slice did not hand out is wasted for this round of the block; the slice's own
    // allocation is freed last, so its block cannot be reset while the slice still points in.
    m_Blocks[index].wasted.fetch_add(static_cast<int32_t>(slice.left));
    slice.block.store(TempJobSlice::kNone, std::memory_order_relaxed);
    slice.left = 0;
    CountFreed(index, slot);
}

void ThreadsafeLinearAllocator::ThreadCleanup()
{
    const int slot = AllocatorThreadSlot::t_Slot;
    if (m_Fast.sliceBytes != 0 && slot >= 0 && slot != AllocatorThreadSlot::kShared)
        LeaveSlice(slot);
}

__attribute__((noinline)) void* ThreadsafeLinearAllocator::AllocateAnyAlignment(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    // The distance field has 23 bits.
    if (alignment > (1u << 22) || size > SIZE_MAX - alignment - 15)
        return nullptr;
    const uint64_t need = size + alignment + 15;
    const int64_t index = m_Fast.currentBlock.load();
    if (need > static_cast<uint64_t>(m_LargestBlock))
        return AllocateFromOverflow(size, alignment, need);
    if (need > static_cast<uint64_t>(m_BlockSize))
        return AllocateInOwnBlock(size, alignment, need);
    if (index < 0)
        return AllocateFromOverflow(size, alignment, need);
    uint64_t old;
    uint64_t now;
    if (void* result = ReserveInBlock(index, size, alignment, need, old, now))
        return result;
    return AllocateAfterFullBlock(size, alignment, index, old, need);
}

__attribute__((noinline)) void* ThreadsafeLinearAllocator::AllocateAfterFullBlock(size_t size, size_t alignment, int64_t index, uint64_t old, uint64_t reserved)
{
    const uint64_t need = size + alignment + 15;
    uint64_t now = old + reserved + kCountOne;
    for (;;)
    {
        Block& block = m_Blocks[index];
        {
            Mutex::AutoLock lock(m_Mutex);
            uint64_t expected = now;
            if (!block.usedAndCount.compare_exchange_strong(expected, old))
            {
                // Others reserved after us: our bytes are lost for this round of the block, and our
                // reservation counts as made and freed.
                CountFreed(index, AllocatorThreadSlot::Current());
                block.wasted.fetch_add(static_cast<int32_t>(reserved));
            }
            if (m_Fast.currentBlock.load() == index && !AcquireNewBlock(need))
            {
                int64_t expectedIndex = index;
                if (m_Fast.currentBlock.compare_exchange_strong(expectedIndex, -1))
                    break;
            }
            index = m_Fast.currentBlock.load();
        }
        if (index < 0)
            break;
        if (void* result = ReserveInBlock(index, size, alignment, need, old, now))
            return result;
        reserved = need;
    }
    return AllocateFromOverflow(size, alignment, need);
}

__attribute__((noinline)) void* ThreadsafeLinearAllocator::AllocateInOwnBlock(size_t size, size_t alignment, uint64_t need)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        // Reserved under the mutex: until the reservation counts, the block looks free to the
        // next request of this kind.
        const int64_t index = AcquireOwnBlock(need);
        if (index >= 0)
        {
            uint64_t old;
            uint64_t now;
            if (void* result = ReserveInBlock(index, size, alignment, need, old, now))
                return result;
            // A late reservation of a thread that saw the block current long ago: ours is lost
            // for this round of the block.
            uint64_t expected = now;
            if (!m_Blocks[index].usedAndCount.compare_exchange_strong(expected, old))
            {
                CountFreed(index, AllocatorThreadSlot::Current());
                m_Blocks[index].wasted.fetch_add(static_cast<int32_t>(need));
            }
        }
    }
    return AllocateFromOverflow(size, alignment, need);
}

// A fresh block at the end of the table (slot `count`, which the caller has checked is free).
bool ThreadsafeLinearAllocator::AppendBlock(int64_t count, uint64_t size)
{
    char* memory = static_cast<char*>(LowLevelAllocator::Malloc(size));
    if (memory == nullptr)
        return false;
    Block& block = m_Blocks[count];
    block.size.store(static_cast<int32_t>(size));
    block.wasted.store(0);
    block.usedAndCount.store(0);
    block.memory.store(memory);
    m_Fast.blockCount.store(count + 1);
    AddReservedMemory(static_cast<int64_t>(size));
    return true;
}

int64_t ThreadsafeLinearAllocator::AcquireOwnBlock(uint64_t need)
{
    const int64_t count = m_Fast.blockCount.load();
    const int64_t current = m_Fast.currentBlock.load();
    int64_t fitting = -1;
    int64_t smallestFree = -1;
    int64_t largestOwnTooSmall = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        Block& block = m_Blocks[i];
        if (i == current || LiveInBlock(i, block.usedAndCount.load()) != 0)
            continue;
        const int32_t size = block.size.load();
        if (static_cast<uint64_t>(size) >= need && block.memory.load() != nullptr)
        {
            if (fitting < 0 || size < m_Blocks[fitting].size.load())
                fitting = i;
            continue;
        }
        if (smallestFree < 0 || size < m_Blocks[smallestFree].size.load())
            smallestFree = i;
        if (size > m_BlockSize && (largestOwnTooSmall < 0 || size > m_Blocks[largestOwnTooSmall].size.load()))
            largestOwnTooSmall = i;
    }
    if (fitting >= 0 && TryResetBlock(fitting))
        return fitting;

    const uint64_t size = static_cast<uint64_t>(m_BlockSize) * ((need + m_BlockSize - 1) / m_BlockSize);
    // A free own block too small for this request serves only requests larger than a block:
    // grown to this one's size it stops holding its memory idle beside a new block (the
    // loader's read buffers sat beside the frame's render nodes).
    if (largestOwnTooSmall >= 0 && ReplaceBlockMemory(largestOwnTooSmall, size))
        return largestOwnTooSmall;
    if (count < m_MaxBlocks)
        return AppendBlock(count, size) ? count : -1;
    if (smallestFree >= 0 && ReplaceBlockMemory(smallestFree, size))
        return smallestFree;
    return -1;
}

__attribute__((noinline)) void* ThreadsafeLinearAllocator::AllocateFromOverflow(size_t size, size_t alignment, uint64_t need)
{
    m_OverflowCount.fetch_add(1);
    char* start = static_cast<char*>(OverflowAllocate(need, 4));
    if (start == nullptr)
    {
        m_OverflowCount.fetch_sub(1);
        return nullptr;
    }
    return WriteHeader(start, size, alignment, kOverflowBit);
}

void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    DeallocateInline(pointer);
}

// The whole free, in the order of its checks.
__attribute__((noinline)) void ThreadsafeLinearAllocator::DeallocateChecked(void* pointer, uint64_t tag)
{
    Header* header = HeaderOf(pointer);
    if (MarkerOf(tag) != kLiveMarker)
        return ReportForeignPointer();
    const uint32_t born = FrameOf(tag);
    if (m_FrameCheck)
    {
        uint32_t now = m_Fast.frameCounter.load() & 15;
        if (now < born)
            now += 16;
        if (born + static_cast<uint32_t>(m_Lifetime) < now)
            ReportOverdueFree(static_cast<int>(now - born));
    }
    header->tag = (tag & ~(0xFFFFFFull << 32)) | static_cast<uint64_t>(kFreedMarker) << 32;
    const int slot = AllocatorThreadSlot::Current();
    CountFrameFree(born, slot);

    if (tag & kOverflowBit)
    {
        OverflowDeallocate(static_cast<char*>(pointer) - DistanceOf(tag));
        m_OverflowCount.fetch_sub(1);
        return;
    }
    const int64_t index = static_cast<int64_t>(tag & 0xFF);
    if (index >= m_Fast.blockCount.load())
        return;
    CountFreed(index, slot);
    // Every block was full: the block this free emptied becomes current again.
    if (m_Fast.currentBlock.load() == -1)
        RecycleEmptiedBlock(index);
}

__attribute__((noinline)) void ThreadsafeLinearAllocator::ReportForeignPointer()
{
    TRELM_ERROR_AT_LINE(293, 0, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
}

__attribute__((noinline)) void ThreadsafeLinearAllocator::ReportOverdueFree(int age)
{
    TRELM_WARNING_AT_LINE(313, 0,
        "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)", m_Lifetime, age);
}

__attribute__((noinline)) void ThreadsafeLinearAllocator::RecycleEmptiedBlock(int64_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Fast.currentBlock.load() == -1 && TryResetBlock(index))
        m_Fast.currentBlock.store(index);
}

// A block's last free that ran while the request that gave up on every block was looking at
// that block still saw a current block, so it left the block as it was: the block is empty but
// nothing would make it current again. Frees take no fence for this; the frame does it.
__attribute__((noinline)) void ThreadsafeLinearAllocator::RecycleStrandedBlock()
{
    Mutex::AutoLock lock(m_Mutex);
    const int64_t count = m_Fast.blockCount.load();
    for (int64_t i = 0; i < count && m_Fast.currentBlock.load() == -1; ++i)
    {
        if (TryResetBlock(i))
            m_Fast.currentBlock.store(i);
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
    Deallocate(pointer);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t oldSize = static_cast<size_t>(HeaderOf(pointer)->size);
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0)
        return pointer;
    return MoveToNewBlock(pointer, oldSize, size, alignment);
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    int64_t count = m_Fast.blockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load();
        if (memory != nullptr && p >= memory && p < memory + m_Blocks[i].size.load())
            return true;
    }
    return m_OverflowCount.load() >= 1 && OverflowContains(pointer);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* pointer) const
{
    return static_cast<size_t>(HeaderOf(pointer)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    int64_t count = m_Fast.blockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        uint64_t word = m_Blocks[i].usedAndCount.load();
        if (LiveAllocationsInBlock(i, word) != 0)
            total += UsedOf(word) - m_Blocks[i].wasted.load();
    }
    return total;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    uint32_t frame = m_Fast.frameCounter.load();
    if (m_FrameCheck && frame >= static_cast<uint32_t>(m_Lifetime) && LiveInFrame((frame - m_Lifetime) & 15) != 0)
    {
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, 539, 0, "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, 541, 0, "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations");
    }
    m_Fast.frameCounter.fetch_add(1);
    if (m_Fast.currentBlock.load() == -1)
        RecycleStrandedBlock();

    if (!cleanup)
        return;
    int64_t count = m_Fast.blockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        if (LiveAllocationsInBlock(i, m_Blocks[i].usedAndCount.load()) != 0)
        {
            TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, 555, 0, "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
            TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, 557, 0, "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations");
            break;
        }
    }
}

void* ThreadsafeLinearAllocator::OverflowAllocate(size_t size, size_t alignment)
{
    (void)alignment;
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionNone, TRELM_LOG_SOURCE, 405);
}

void ThreadsafeLinearAllocator::OverflowDeallocate(void* pointer)
{
    GetMemoryManager().Deallocate(pointer, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* pointer) const
{
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    return overflow != nullptr && overflow->Contains(pointer);
}
