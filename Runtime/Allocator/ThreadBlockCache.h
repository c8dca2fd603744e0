#pragma once
// Small freed blocks that a thread keeps for its own next requests, one cache per thread and
// allocator, so the common free-then-allocate of a size class touches no shared state. Only
// the owning thread pushes and pops; others (statistics readers) may read the entries, which
// is why they are atomics. A thread's caches are handed back to their allocators when it
// exits; a cache whose allocator is destroyed first is emptied by the destructor.

#include <atomic>
#include <cstddef>
#include <cstdint>

class ThreadBlockCacheOwner;

struct ThreadBlockCache
{
    // Classes of 16 bytes: class c holds blocks with room for at least 16c bytes.
    static constexpr int kClassCount = 33;
    static constexpr size_t kLargestCached = 16 * (kClassCount - 1);
    static constexpr uint32_t kBlocksPerClass = 16;
    static int ClassFor(size_t size) { return static_cast<int>((size + 15) / 16); }

    void* Pop(int c)
    {
        const uint32_t n = counts[c].load(std::memory_order_relaxed);
        if (n == 0)
            return nullptr;
        counts[c].store(n - 1, std::memory_order_relaxed);
        void* block = blocks[c][n - 1].load(std::memory_order_relaxed);
        if (block == nullptr)
            __builtin_unreachable(); // entries are blocks: null only when the class is empty
        return block;
    }
    bool Push(int c, void* block)
    {
        const uint32_t n = counts[c].load(std::memory_order_relaxed);
        if (n == kBlocksPerClass)
            return false;
        blocks[c][n].store(block, std::memory_order_relaxed);
        counts[c].store(n + 1, std::memory_order_relaxed);
        return true;
    }

    // Behind each class, a stash: a full class moves its blocks there and an empty one takes
    // them back, so a thread that frees many blocks of a class (an unloaded file's objects)
    // hands them to its next requests without the heap, up to kStashBytes of block room in all.
    // The stash is a chain of arrays of entries: only the owning thread changes it, under
    // stashLock, which readers of the entries take too.
    static constexpr size_t kStashBytes = size_t(32) << 20;
    static constexpr uint32_t kStashBatchEntries = 256;
    struct StashBatch
    {
        StashBatch* next;
        uint32_t count;
        void* entries[kStashBatchEntries];
    };
    ThreadBlockCache() = default;
    ThreadBlockCache(const ThreadBlockCache&) = delete;
    ThreadBlockCache& operator=(const ThreadBlockCache&) = delete;
    // Frees the stash's arrays (its blocks were handed back before).
    ~ThreadBlockCache();
    // Moves a full class's blocks to its stash: the class's count after it (kBlocksPerClass
    // when the stash is at its bound or no memory). Pop and Push leave the stash alone (their
    // inline callers need no frame); the allocator's slower paths spill and refill.
    __attribute__((noinline)) uint32_t Spill(int c);
    // Takes up to kBlocksPerClass blocks back from the stash: the class's count after it.
    __attribute__((noinline)) uint32_t Refill(int c);
    // Pop, refilling an empty class first; Push, spilling a full one first.
    void* PopOrRefill(int c)
    {
        void* block = Pop(c);
        return block != nullptr || Refill(c) == 0 ? block : Pop(c);
    }
    bool PushOrSpill(int c, void* block)
    {
        return Push(c, block) || (Spill(c) != kBlocksPerClass && Push(c, block));
    }

    std::atomic<uint32_t> counts[kClassCount] = {};
    std::atomic<void*> blocks[kClassCount][kBlocksPerClass] = {};
    StashBatch* stashes[kClassCount] = {};  // the newest array of each class's stash
    StashBatch* spareBatch = nullptr;      // an emptied array kept for the next spill
    size_t stashedBytes = 0;               // the stashed blocks' room
    std::atomic<size_t> stashedCount{0};   // entries in every stash
    mutable std::atomic<uint32_t> stashLock{0};
    // Walks the owner's frees and registrations may skip: the bitmap leaf it found for a
    // stretch of addresses (key); leaves stay while their allocator lives. Owning thread only.
    struct LeafEntry
    {
        uintptr_t key = UINTPTR_MAX; // no address's: an unused entry never matches
        const void* leaf = nullptr;
    };
    static constexpr int kLeafEntries = 16;
    LeafEntry leaves[kLeafEntries];
    // Written under the registry lock; read by the owning thread without it.
    std::atomic<ThreadBlockCacheOwner*> owner{nullptr};
    ThreadBlockCache* next = nullptr; // in the owner's list, under the registry lock
};

// The allocator side: a small index into every thread's table of caches, and the list of the
// caches made for it.
class ThreadBlockCacheOwner
{
public:
    // Caches are off under AddressSanitizer, whose quarantine of freed blocks finds use after
    // free. A test program calls this before it makes its allocators (main thread, no other
    // threads yet) so the owners made afterwards have caches there too and the sanitizers
    // check the cache paths.
    static void EnableUnderAddressSanitizer();

    ThreadBlockCacheOwner();
    ThreadBlockCacheOwner(const ThreadBlockCacheOwner&) = delete;
    ThreadBlockCacheOwner& operator=(const ThreadBlockCacheOwner&) = delete;

    // The calling thread's cache for this owner, made on first use; null when caching is off,
    // every index is taken, or no memory.
    ThreadBlockCache* CurrentThreadCache()
    {
        ThreadBlockCache* cache = ExistingThreadCache();
        return __builtin_expect(cache != nullptr || m_Index < 0, 1) ? cache : MakeThreadCache();
    }
    // The same without making one: null until the thread's first CurrentThreadCache.
    ThreadBlockCache* ExistingThreadCache() const
    {
        if (m_Index < 0)
            return nullptr;
        ThreadBlockCache* cache = t_Caches[m_Index];
        return cache != nullptr && cache->owner.load(std::memory_order_relaxed) == this ? cache : nullptr;
    }

    // Writes up to capacity of the blocks in every thread's cache for this owner to out; the
    // number written. The entries are read while their threads may push and pop: exact only
    // when no operation is under way.
    size_t CollectCachedBlocks(void** out, size_t capacity) const;
    // Number of entries CollectCachedBlocks could find now at most.
    size_t CachedBlockCapacity() const;

protected:
    // Whether blocks of this owner may wait in thread caches (false once detached).
    bool HasThreadCaches() const { return m_Index >= 0; }
    // Every cache is emptied through ReleaseCachedBlock and detached; the index is given
    // back. Called by the derived destructor, while ReleaseCachedBlock still works.
    void DetachThreadCaches();
    // Forgets and frees a block that waited in a cache (registry lock held).
    virtual void ReleaseCachedBlock(void* block) = 0;
    ~ThreadBlockCacheOwner();

private:
    friend struct ThreadBlockCacheExit;
    static constexpr int kMaxOwners = 8;
    static __thread ThreadBlockCache* t_Caches[kMaxOwners];
    static __thread bool t_Exited; // blocks freed later in the thread's exit skip the caches

    ThreadBlockCache* MakeThreadCache();

    int m_Index = -1;
    ThreadBlockCache* m_Caches = nullptr;
};
