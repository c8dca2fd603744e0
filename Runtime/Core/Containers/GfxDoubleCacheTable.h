#pragma once
// The open-addressing table under the engine's read-mostly caches (GfxDoubleCache, which reads
// it without a lock, and GfxDeviceStateCache, which reads it under a read-write lock). Linear
// probing over a power-of-two bucket array, 32 buckets at first; a table whose live and erased
// buckets reach half of it is replaced by a doubled copy of the live ones. Entries are never
// replaced; an erased one leaves a marker that probes step over.
//
// Two keys are reserved: every byte 0xFE (the empty key) and every byte 0xFF (the deleted key);
// they are never stored. Each bucket publishes its key and value through a release store of its
// state word, so one writer may place entries while readers probe: a reader sees either no
// entry or the whole one.

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template<class Key, class Value, class Hasher, class Equal>
class GfxDoubleCacheTable
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys are copied bytewise between tables");
    static_assert(std::is_trivially_copyable_v<Value>, "values are copied bytewise between tables");

public:
    static constexpr size_t kInitialBucketCount = 32;

    static Key FilledKey(uint8_t byte)
    {
        Key key;
        std::memset(static_cast<void*>(&key), byte, sizeof(Key));
        return key;
    }
    static bool IsReservedKey(const Key& key)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&key);
        const uint8_t first = bytes[0];
        if (first != 0xFE && first != 0xFF)
            return false;
        return std::all_of(bytes + 1, bytes + sizeof(Key), [first](uint8_t byte) { return byte == first; });
    }

    static GfxDoubleCacheTable* Create(MemLabelId label, size_t bucketCount)
    {
        const size_t align = std::max(alignof(GfxDoubleCacheTable), alignof(Bucket));
        const size_t offset = (sizeof(GfxDoubleCacheTable) + alignof(Bucket) - 1) / alignof(Bucket) * alignof(Bucket);
        void* memory = TRELM_MALLOC_ALIGNED(label, offset + bucketCount * sizeof(Bucket), align);
        GfxDoubleCacheTable* table = new (memory) GfxDoubleCacheTable(bucketCount);
        table->m_Buckets = reinterpret_cast<Bucket*>(static_cast<char*>(memory) + offset);
        for (size_t i = 0; i < bucketCount; ++i)
        {
            Bucket* bucket = new (&table->m_Buckets[i]) Bucket;
            bucket->full.store(kEmpty, std::memory_order_relaxed);
            std::memset(static_cast<void*>(&bucket->key), 0xFE, sizeof(Key));
            std::memset(static_cast<void*>(&bucket->value), 0, sizeof(Value));
        }
        return table;
    }
    static void Destroy(GfxDoubleCacheTable* table, MemLabelId label)
    {
        if (table != nullptr)
            TRELM_FREE(label, table);
    }

    // Any thread, beside one writer: the stored value, or null. The value lives as long as the
    // table.
    const Value* Find(const Key& key) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t index = size_t(Hasher()(key)) & mask;
        for (size_t step = 0; step < m_BucketCount; ++step, index = (index + 1) & mask)
        {
            const Bucket& bucket = m_Buckets[index];
            const uint32_t state = bucket.full.load(std::memory_order_acquire);
            if (state == kEmpty)
                return nullptr;
            if (state == kFull && Equal()(bucket.key, key))
                return &bucket.value;
        }
        return nullptr;
    }

    // Writer only.
    bool HasRoomForOneMore() const { return (m_Used + 1) * 2 <= m_BucketCount; }
    // A doubled copy of the live entries (the caller publishes it and retires this one).
    GfxDoubleCacheTable* Grown(MemLabelId label) const
    {
        GfxDoubleCacheTable* grown = Create(label, m_BucketCount * 2);
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].full.load(std::memory_order_relaxed) == kFull)
                grown->Place(m_Buckets[i].key, m_Buckets[i].value);
        return grown;
    }
    // Key absent and HasRoomForOneMore.
    void Place(const Key& key, const Value& value)
    {
        Bucket* bucket = Probe(key);
        bucket->key = key;
        bucket->value = value;
        bucket->full.store(kFull, std::memory_order_release);
        m_Count.fetch_add(1, std::memory_order_relaxed);
        ++m_Used;
    }
    // Marks key's entry erased and gives its value back; false when absent. A reader may still
    // be copying the value out: the caller releases it only once no reader can hold it.
    bool Erase(const Key& key, Value* value)
    {
        Bucket* bucket = Probe(key);
        if (bucket == nullptr || bucket->full.load(std::memory_order_relaxed) != kFull)
            return false;
        *value = bucket->value;
        bucket->full.store(kErased, std::memory_order_release);
        m_Count.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }
    // Writer, or the sole owner of a retired table.
    template<class Function>
    void ForEachValue(Function&& function)
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].full.load(std::memory_order_relaxed) == kFull)
                function(m_Buckets[i].value);
    }

    size_t Count() const { return m_Count.load(std::memory_order_relaxed); }
    size_t BucketCount() const { return m_BucketCount; }

private:
    enum : uint32_t { kEmpty = 0, kFull = 1, kErased = 2 };

    struct Bucket
    {
        std::atomic<uint32_t> full;
        Key key;
        Value value;
    };

    explicit GfxDoubleCacheTable(size_t bucketCount) : m_BucketCount(bucketCount) {}

    // Writer only: the bucket holding key, else the empty bucket where it would go; null when
    // full.
    Bucket* Probe(const Key& key) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t index = size_t(Hasher()(key)) & mask;
        for (size_t step = 0; step < m_BucketCount; ++step, index = (index + 1) & mask)
        {
            Bucket& bucket = m_Buckets[index];
            const uint32_t state = bucket.full.load(std::memory_order_relaxed);
            if (state == kEmpty || (state == kFull && Equal()(bucket.key, key)))
                return &bucket;
        }
        return nullptr;
    }

    size_t m_BucketCount; // a power of two
    std::atomic<size_t> m_Count { 0 }; // live entries: written by the writer, read without its lock
    size_t m_Used = 0; // live and erased buckets
    Bucket* m_Buckets = nullptr;
};
