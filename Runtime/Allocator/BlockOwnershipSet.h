#pragma once
// An exact set of live heap blocks {start address -> requested size}, for allocators whose
// host heap cannot say whether an arbitrary address starts one of its blocks. Lookups never
// touch the queried address, so stack addresses, interior and foreign pointers are safe.
// Thread-safe: the address space is split over shards, each behind its own spin lock.
// Tables live on the system heap; the set object itself is plain data (arena-constructible).

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockOwnershipSet
{
public:
    BlockOwnershipSet() = default;
    ~BlockOwnershipSet();
    BlockOwnershipSet(const BlockOwnershipSet&) = delete;
    BlockOwnershipSet& operator=(const BlockOwnershipSet&) = delete;

    // False when the table could not grow (system heap exhausted); the block is then not owned.
    bool Insert(const void* block, size_t size);
    // Removes the block; false when it is not in the set. size (optional) receives its size.
    bool Remove(const void* block, size_t* size = nullptr);
    // True when the block is in the set; size (optional) receives its size.
    bool Find(const void* block, size_t* size = nullptr) const;

    // Bytes of the tables, for book-keeping statistics.
    size_t GetTableBytes() const;

private:
    struct Entry
    {
        uintptr_t key; // 0 empty, 1 deleted
        size_t size;
    };

    struct alignas(64) Shard
    {
        mutable std::atomic<uint32_t> lock{0};
        Entry* entries = nullptr;
        uint32_t capacity = 0; // power of two, or 0
        uint32_t used = 0;     // live plus deleted slots
        uint32_t live = 0;
    };

    static constexpr int kShardCount = 16;

    static uint64_t Hash(uintptr_t key);
    Shard& ShardFor(uint64_t hash) const;
    static bool Grow(Shard& shard);
    // The live entry for key in a locked shard, or null.
    static Entry* FindEntry(const Shard& shard, uintptr_t key, uint64_t hash);
    static void Lock(const Shard& shard);
    static void Unlock(const Shard& shard) { shard.lock.store(0, std::memory_order_release); }

    mutable Shard m_Shards[kShardCount];
};
