/*
 * Carries the slower half of the thread caches: moving whole classes of blocks to and from the
 * stash, and making, listing and dismantling the caches. Two locks are involved: the registry lock
 * covers which caches belong to which owner, and each cache's stashLock covers its stash chains.
 * Where both are held, the registry lock is taken first. A cache is emptied either by its thread's
 * exit or by its owner's DetachThreadCaches, whichever comes first under the registry lock, but
 * its memory is freed only by its own thread.
 */
#include "Runtime/Allocator/ThreadBlockCache.h"

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Allocator/ShardSpinLock.h"

#include <cstdlib>
#include <new>

namespace
{
#if defined(TRELM_ADDRESS_SANITIZER)
    constexpr bool kCacheBlocks = false;
#else
    constexpr bool kCacheBlocks = true;
#endif

    std::atomic<bool> s_EnabledUnderAddressSanitizer{false};

    // Guards the owners' lists, the index bits and every cache's owner field.
    std::atomic<uint32_t> s_CacheRegistryLock{0};
    // Bit i is set while an owner holds index i.
    uint32_t s_TakenCacheIndices = 0;

    struct CacheRegistryLock
    {
        CacheRegistryLock() { AcquireShardLock(s_CacheRegistryLock); }
        ~CacheRegistryLock() { s_CacheRegistryLock.store(0, std::memory_order_release); }
    };

    // Asks for the lines of kBlocksPerClass entries from first on.
    void PrefetchEntries(void* const* first, bool forWriting)
    {
        // Address of the last entry, not the end of the array: 16 pointers are 128 bytes, which
        // touch two lines when first is 64-aligned and three when it starts 48 bytes into a line.
        const uintptr_t last = reinterpret_cast<uintptr_t>(first + ThreadBlockCache::kBlocksPerClass - 1);
        for (uintptr_t line = reinterpret_cast<uintptr_t>(first) & ~uintptr_t(63); line <= last; line += 64)
        {
            // The builtin's read or write argument must be a compile-time constant, hence two
            // calls.
            if (forWriting)
                __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
            else
                __builtin_prefetch(reinterpret_cast<const void*>(line), 0);
        }
    }

    // Popping with refill drains the stash as well as the array, so a class is done only when both
    // are empty. The release function is passed in because ReleaseCachedBlock is protected and
    // ThreadBlockCacheExit is the friend that may call it.
    void ReleaseAllCached(ThreadBlockCache& cache, ThreadBlockCacheOwner& owner, void (*release)(ThreadBlockCacheOwner&, void*))
    {
        for (int c = 0; c < ThreadBlockCache::kClassCount; ++c)
        {
            while (void* block = cache.PopOrRefill(c))
                release(owner, block);
        }
    }
}

ThreadBlockCache::~ThreadBlockCache()
{
    for (StashBatch*& batch : stashes)
    {
        while (StashBatch* emptied = batch)
        {
            batch = emptied->next;
            free(emptied);
        }
    }
    free(spareBatch);
}

// The class must be full: all its slots are copied without looking at the count. On refusal
// nothing has changed, and PushOrSpill then turns the block away.
uint32_t ThreadBlockCache::Spill(int c)
{
    // Class 32 takes 16 * 32 * 16 = 8192 bytes of room per spill, so 4096 such spills reach the
    // bound. Class 0 would add no room and never reach it, so it is not stashed.
    const size_t room = size_t(16) * static_cast<size_t>(c) * kBlocksPerClass;
    if (c == 0 || stashedBytes + room > kStashBytes)
        return kBlocksPerClass;
    StashBatch* top = stashes[c];
    StashBatch* fresh = nullptr;
    if (top == nullptr || top->count + kBlocksPerClass > kStashBatchEntries)
    {
        // Obtained before the lock is taken, so readers of the stash never wait for malloc.
        fresh = spareBatch != nullptr ? spareBatch : static_cast<StashBatch*>(malloc(sizeof(StashBatch)));
        if (fresh == nullptr)
            return kBlocksPerClass;
        spareBatch = nullptr;
        fresh->count = 0;
    }
    AcquireShardLock(stashLock);
    if (fresh != nullptr)
    {
        fresh->next = top;
        stashes[c] = top = fresh;
    }
    const uint32_t at = top->count;
    for (uint32_t i = 0; i < kBlocksPerClass; ++i)
        top->entries[at + i] = blocks[c][i].load(std::memory_order_relaxed);
    top->count = at + kBlocksPerClass;
    // The class's next spill writes the entries after these.
    if (at + 2 * kBlocksPerClass <= kStashBatchEntries)
        PrefetchEntries(&top->entries[at + kBlocksPerClass], true);
    stashedBytes += room;
    stashedCount.fetch_add(kBlocksPerClass, std::memory_order_relaxed);
    counts[c].store(0, std::memory_order_relaxed);
    stashLock.store(0, std::memory_order_release);
    return 0;
}

// The class must be empty, as its slots are overwritten. Order is kept: after 37 pushes, entries 0
// to 31 are stashed and 32 to 36 sit in the array; pops give 36 down to 32, then a refill brings
// back 16 to 31, popped from 31 down.
uint32_t ThreadBlockCache::Refill(int c)
{
    StashBatch* top = stashes[c];
    if (top == nullptr)
        return 0;
    AcquireShardLock(stashLock);
    // Spills move whole classes, so an array holds a multiple of kBlocksPerClass.
    const uint32_t at = top->count - kBlocksPerClass;
    top->count = at;
    for (uint32_t i = 0; i < kBlocksPerClass; ++i)
        blocks[c][i].store(top->entries[at + i], std::memory_order_relaxed);
    // The class's next refill reads the entries before these, or the end of the array below
    // (full: only the newest array is ever partly filled). Refills come many requests apart,
    // by when the stash's lines have left the cache: waiting for them was most of a refill.
    StashBatch* emptied = nullptr;
    if (at == 0)
    {
        // Unlinked under the lock, so once it is released no reader can reach the array and it may
        // be reused or freed.
        stashes[c] = top->next;
        emptied = top;
        if (StashBatch* below = top->next)
        {
            __builtin_prefetch(below, 0);
            PrefetchEntries(&below->entries[kStashBatchEntries - kBlocksPerClass], false);
        }
    }
    else
        PrefetchEntries(&top->entries[at - kBlocksPerClass], false);
    stashedBytes -= size_t(16) * static_cast<size_t>(c) * kBlocksPerClass;
    stashedCount.fetch_sub(kBlocksPerClass, std::memory_order_relaxed);
    counts[c].store(kBlocksPerClass, std::memory_order_relaxed);
    stashLock.store(0, std::memory_order_release);
    if (emptied != nullptr)
    {
        // Keeping one array spares a malloc and free each time when spills and refills alternate
        // around an array's boundary.
        if (spareBatch == nullptr)
            spareBatch = emptied;
        else
            free(emptied);
    }
    return kBlocksPerClass;
}

// Indexed by the owner's m_Index. These are plain pointers with no destructor, so
// ThreadBlockCacheExit does the cleaning up.
__thread ThreadBlockCache* ThreadBlockCacheOwner::t_Caches[kMaxOwners];
__thread bool ThreadBlockCacheOwner::t_Exited = false;

// Hands the exiting thread's caches back to their owners.
struct ThreadBlockCacheExit
{
    static void Release(ThreadBlockCacheOwner& owner, void* block) { owner.ReleaseCachedBlock(block); }

    ~ThreadBlockCacheExit()
    {
        // Set before anything is released: MakeThreadCache refuses from here on, so a later free
        // on this thread cannot create a cache that nobody would hand back.
        ThreadBlockCacheOwner::t_Exited = true;
        for (ThreadBlockCache*& cache : ThreadBlockCacheOwner::t_Caches)
        {
            if (cache == nullptr)
                continue;
            {
                CacheRegistryLock lock;
                // A null owner means DetachThreadCaches has already emptied the cache. Otherwise
                // the lock keeps the owner from detaching until the blocks are back.
                // ReleaseCachedBlock runs under this lock, so it must not call anything that takes
                // it again.
                if (ThreadBlockCacheOwner* owner = cache->owner.load(std::memory_order_relaxed))
                {
                    ReleaseAllCached(*cache, *owner, &Release);
                    ThreadBlockCache** link = &owner->m_Caches;
                    // No test for the end of the list: a cache with an owner is in that owner's
                    // list, since both change under the same lock.
                    while (*link != cache)
                        link = &(*link)->next;
                    *link = cache->next;
                }
            }
            cache->~ThreadBlockCache();
            free(cache);
            cache = nullptr;
        }
    }
};

void ThreadBlockCacheOwner::EnableUnderAddressSanitizer()
{
    s_EnabledUnderAddressSanitizer.store(true, std::memory_order_relaxed);
}

ThreadBlockCacheOwner::ThreadBlockCacheOwner()
{
    if (!kCacheBlocks && !s_EnabledUnderAddressSanitizer.load(std::memory_order_relaxed))
        return;
    CacheRegistryLock lock;
    for (int i = 0; i < kMaxOwners; ++i)
    {
        // The lowest free index is taken: with bits 0 and 2 set, the owner gets 1. When all are
        // taken m_Index stays -1 and the owner works without caches.
        if ((s_TakenCacheIndices & 1u << i) == 0)
        {
            s_TakenCacheIndices |= 1u << i;
            m_Index = i;
            return;
        }
    }
}

ThreadBlockCacheOwner::~ThreadBlockCacheOwner() = default;

// Pops from other threads' caches, so those threads must no longer be using this owner. A second
// call does nothing.
void ThreadBlockCacheOwner::DetachThreadCaches()
{
    if (m_Index < 0)
        return;
    CacheRegistryLock lock;
    for (ThreadBlockCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        ReleaseAllCached(*cache, *this, &ThreadBlockCacheExit::Release);
        cache->owner.store(nullptr, std::memory_order_relaxed); // its thread frees it
    }
    m_Caches = nullptr;
    // Other threads' tables may still point at the detached caches under this index; the owner
    // comparison in ExistingThreadCache keeps a new holder of the index from using them.
    s_TakenCacheIndices &= ~(1u << m_Index);
    m_Index = -1;
}

ThreadBlockCache* ThreadBlockCacheOwner::MakeThreadCache()
{
    if (t_Exited)
        return nullptr;
    // A thread with a cache has its figures' slot: the cache paths need not ask.
    AllocatorThreadSlot::Current();
    // Constructed on the thread's first pass here, which registers its destructor to run at thread
    // exit.
    static thread_local ThreadBlockCacheExit exit;
    (void)exit;
    ThreadBlockCache*& slot = t_Caches[m_Index];
    if (slot != nullptr)
    {
        // Left behind by a destroyed owner that had this index: already emptied and detached.
        slot->~ThreadBlockCache();
        free(slot);
        slot = nullptr;
    }
    void* memory = calloc(1, sizeof(ThreadBlockCache));
    if (memory == nullptr)
        return nullptr;
    ThreadBlockCache* cache = new (memory) ThreadBlockCache();
    CacheRegistryLock lock;
    cache->owner.store(this, std::memory_order_relaxed);
    cache->next = m_Caches;
    m_Caches = cache;
    slot = cache;
    return cache;
}

// Counts every array as full, whatever it holds: one cache with 32 stashed entries gives 33 * 16 +
// 32 = 560.
size_t ThreadBlockCacheOwner::CachedBlockCapacity() const
{
    CacheRegistryLock lock;
    size_t count = 0;
    for (const ThreadBlockCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        count += ThreadBlockCache::kClassCount * ThreadBlockCache::kBlocksPerClass + cache->stashedCount.load(std::memory_order_relaxed);
    return count;
}

size_t ThreadBlockCacheOwner::CollectCachedBlocks(void** out, size_t capacity) const
{
    CacheRegistryLock lock;
    size_t written = 0;
    for (const ThreadBlockCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        for (int c = 0; c < ThreadBlockCache::kClassCount; ++c)
        {
            uint32_t n = cache->counts[c].load(std::memory_order_relaxed);
            for (uint32_t i = 0; i < n && i < ThreadBlockCache::kBlocksPerClass && written < capacity; ++i)
                out[written++] = cache->blocks[c][i].load(std::memory_order_relaxed);
        }
        // The arrays need the lock, unlike the atomic entries above: their entries are plain
        // pointers, and a refill may free an emptied array.
        AcquireShardLock(cache->stashLock);
        for (const ThreadBlockCache::StashBatch* top : cache->stashes)
        {
            for (const ThreadBlockCache::StashBatch* batch = top; batch != nullptr; batch = batch->next)
            {
                for (uint32_t i = 0; i < batch->count && written < capacity; ++i)
                    out[written++] = batch->entries[i];
            }
        }
        cache->stashLock.store(0, std::memory_order_release);
    }
    return written;
}
