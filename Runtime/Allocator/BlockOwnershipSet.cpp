/*
 * Keeps addresses in open-addressing hash tables with linear probing, one table per shard. Insert,
 * Remove and Find share one path: turn away the two marker values, hash the address, lock the
 * shard picked by the hash's top bits, then probe from the slot given by its low bits. Removal
 * leaves a marker in the slot, and Grow sweeps such markers out when Insert finds the table too
 * full.
 */
#include "Runtime/Allocator/BlockOwnershipSet.h"

#include "Runtime/Allocator/ShardSpinLock.h"

#include <cstdlib>

namespace
{
    // Both markers live in the key field, so addresses 0 and 1 cannot be stored. Empty has to be 0
    // because Grow takes its tables zeroed from calloc.
    constexpr uintptr_t kEmpty = 0;
    constexpr uintptr_t kDeleted = 1;
    constexpr uint32_t kInitialCapacity = 256;
}

BlockOwnershipSet::~BlockOwnershipSet()
{
    // Takes no lock, so no other thread may still be using the set.
    for (Shard& shard : m_Shards)
    {
        free(shard.entries);
        shard.entries = nullptr;
        shard.capacity = shard.used = shard.live = 0;
    }
}

uint64_t BlockOwnershipSet::Hash(uintptr_t key)
{
    // Blocks are at least 8-aligned: drop the constant low bits, then mix.
    uint64_t h = static_cast<uint64_t>(key >> 3) * 0x9E3779B97F4A7C15ull;
    // The multiplication carries only upwards, so higher bits are folded into the low ones that
    // pick the slot. The top four bits, which pick the shard, stay as they were.
    return h ^ (h >> 29);
}

BlockOwnershipSet::Shard& BlockOwnershipSet::ShardFor(uint64_t hash) const
{
    return m_Shards[hash >> 60 & (kShardCount - 1)];
}

void BlockOwnershipSet::Lock(const Shard& shard)
{
    AcquireShardLock(shard.lock);
}

// The caller holds the shard's lock. The old table stays in place until the new one exists, so a
// failure loses nothing. With 192 of 256 slots used, 128 live entries lead to 512 slots, while 127
// lead to a rebuild at 256.
bool BlockOwnershipSet::Grow(Shard& shard)
{
    // Double when more than half the live entries fill it; else rebuild at the same size to
    // drop deleted slots.
    uint32_t capacity = shard.capacity == 0 ? kInitialCapacity
        : (shard.live * 2 >= shard.capacity ? shard.capacity * 2 : shard.capacity);
    Entry* entries = static_cast<Entry*>(calloc(capacity, sizeof(Entry)));
    if (entries == nullptr)
        return false;
    for (uint32_t i = 0; i < shard.capacity; ++i)
    {
        const Entry& old = shard.entries[i];
        if (old.key == kEmpty || old.key == kDeleted)
            continue;
        uint32_t slot = static_cast<uint32_t>(Hash(old.key)) & (capacity - 1);
        while (entries[slot].key != kEmpty)
            slot = (slot + 1) & (capacity - 1);
        entries[slot] = old;
    }
    free(shard.entries);
    shard.entries = entries;
    shard.capacity = capacity;
    shard.used = shard.live;
    return true;
}

bool BlockOwnershipSet::Insert(const void* block, size_t size)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    if (key == kEmpty || key == kDeleted)
        return false;
    uint64_t hash = Hash(key);
    Shard& shard = ShardFor(hash);
    // An unused shard has capacity 0, so its first insert creates the table. At 256 slots the
    // 193rd used slot triggers Grow: 193 * 4 = 772 > 768.
    Lock(shard);
    // At most three quarters used, deleted slots included, so probes stay short and end.
    if ((shard.used + 1) * 4 > shard.capacity * 3 && !Grow(shard))
    {
        Unlock(shard);
        return false;
    }
    uint32_t mask = shard.capacity - 1;
    uint32_t slot = static_cast<uint32_t>(hash) & mask;
    int64_t firstDeleted = -1;
    while (shard.entries[slot].key != kEmpty)
    {
        if (shard.entries[slot].key == key)
        {
            shard.entries[slot].size = size;
            Unlock(shard);
            return true;
        }
        // The slot is only remembered: the key may still sit further along, and taking the slot at
        // once could store it twice.
        if (shard.entries[slot].key == kDeleted && firstDeleted < 0)
            firstDeleted = slot;
        slot = (slot + 1) & mask;
    }
    if (firstDeleted >= 0)
        slot = static_cast<uint32_t>(firstDeleted);
    else
        ++shard.used;
    shard.entries[slot].key = key;
    shard.entries[slot].size = size;
    ++shard.live;
    Unlock(shard);
    return true;
}

// Steps over deleted slots, which cannot match because callers turn away keys 0 and 1. The empty
// slots Insert preserves end the loop.
BlockOwnershipSet::Entry* BlockOwnershipSet::FindEntry(const Shard& shard, uintptr_t key, uint64_t hash)
{
    if (shard.capacity == 0)
        return nullptr;
    uint32_t mask = shard.capacity - 1;
    for (uint32_t slot = static_cast<uint32_t>(hash) & mask; shard.entries[slot].key != kEmpty; slot = (slot + 1) & mask)
    {
        if (shard.entries[slot].key == key)
            return &shard.entries[slot];
    }
    return nullptr;
}

bool BlockOwnershipSet::Remove(const void* block, size_t* size)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    if (key == kEmpty || key == kDeleted)
        return false;
    uint64_t hash = Hash(key);
    Shard& shard = ShardFor(hash);
    Lock(shard);
    Entry* entry = FindEntry(shard, key, hash);
    if (entry != nullptr)
    {
        if (size != nullptr)
            *size = entry->size;
        // Emptying the slot would cut the probe chain and hide keys stored behind it. It still
        // counts as used until it is refilled or the table is rebuilt.
        entry->key = kDeleted;
        --shard.live;
    }
    Unlock(shard);
    return entry != nullptr;
}

bool BlockOwnershipSet::Find(const void* block, size_t* size) const
{
    uintptr_t key = reinterpret_cast<uintptr_t>(block);
    if (key == kEmpty || key == kDeleted)
        return false;
    uint64_t hash = Hash(key);
    Shard& shard = ShardFor(hash);
    Lock(shard);
    const Entry* entry = FindEntry(shard, key, hash);
    if (entry != nullptr && size != nullptr)
        *size = entry->size;
    Unlock(shard);
    return entry != nullptr;
}

// Locks one shard at a time, so with concurrent inserts the sum need not match any single moment.
size_t BlockOwnershipSet::GetTableBytes() const
{
    size_t bytes = 0;
    for (const Shard& shard : m_Shards)
    {
        Lock(shard);
        bytes += static_cast<size_t>(shard.capacity) * sizeof(Entry);
        Unlock(shard);
    }
    return bytes;
}
