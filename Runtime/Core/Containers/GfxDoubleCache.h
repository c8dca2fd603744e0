#pragma once
// GfxDoubleCache<Value, Hasher>: a cache from 64-bit keys to small values that readers search
// without a lock while one writer at a time inserts. The table is open-addressing with linear
// probing; two keys are reserved (kEmptyKey, kDeletedKey) and are never stored.
//
//   Find ..... any thread, no lock: reads the current table through an atomic pointer. A bucket's
//              value is written before its key is published, so a key seen means a whole value.
//   Insert ... under the cache's mutex: in place while the table stays at most half full;
//              otherwise a doubled copy is published and the old table is retired.
//   Clear .... publishes an empty table and retires the old one with its values.
//   ReadScope  any thread: while one is open, no retired table (nor value released by Clear)
//              is freed. Hold one across the use of a value that Clear would release.
//
// A retired table is freed at the end of the next frame (EndOfFrameCallback), and only when no
// lookup or ReadScope is open then; otherwise it waits for a later frame. A frame is no bound
// on a loading thread, so the reader count decides, not the frame.
//
// Value must be trivially copyable; entries are only added, never replaced. Include this header
// only from the .cpp that owns a cache.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template<class Value, class Hasher>
class GfxDoubleCache
{
    static_assert(std::is_trivially_copyable_v<Value>, "values are copied bytewise between tables");
    struct ReaderGate;

public:
    static constexpr uint64_t kEmptyKey = 0xFEFEFEFEFEFEFEFEull;
    static constexpr uint64_t kDeletedKey = 0xFFFFFFFFFFFFFFFFull;
    static constexpr size_t kInitialBucketCount = 32;

    typedef void (*ReleaseValue)(Value& value);

    // missing: the value Find answers for an absent key.
    GfxDoubleCache(MemLabelId label, const Value& missing)
        : m_Table(nullptr), m_Gate(TRELM_NEW(ReaderGate, label)()), m_Label(label), m_Missing(missing) {}
    ~GfxDoubleCache()
    {
        FreeTable(m_Table.exchange(nullptr), m_Label);
        m_Gate->Release(m_Label);
    }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    // Counts as a reader for its lifetime (nestable, any thread).
    class ReadScope
    {
    public:
        explicit ReadScope(const GfxDoubleCache& cache) : m_Gate(cache.m_Gate) { m_Gate->readers.fetch_add(1, std::memory_order_seq_cst); }
        ~ReadScope() { m_Gate->readers.fetch_sub(1, std::memory_order_release); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        ReaderGate* m_Gate;
    };

    Value Find(uint64_t key) const
    {
        ReadScope scope(*this);
        const Table* table = m_Table.load(std::memory_order_seq_cst);
        if (table == nullptr || IsReserved(key))
            return m_Missing;
        const Bucket* bucket = table->Probe(key);
        return bucket != nullptr && bucket->key.load(std::memory_order_acquire) == key ? bucket->value : m_Missing;
    }

    // Stores value under key unless the key is present (or reserved). Returns the value stored
    // under key afterwards, and whether this call placed it.
    Value Insert(uint64_t key, const Value& value, bool* inserted = nullptr)
    {
        if (inserted != nullptr)
            *inserted = false;
        if (IsReserved(key))
            return m_Missing;
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
        {
            table = AllocateTable(kInitialBucketCount);
            m_Table.store(table, std::memory_order_release);
        }
        Bucket* bucket = table->Probe(key);
        if (bucket != nullptr && bucket->key.load(std::memory_order_relaxed) == key)
            return bucket->value;
        if ((table->count.load(std::memory_order_relaxed) + 1) * 2 > table->bucketCount)
        {
            Table* grown = AllocateTable(table->bucketCount * 2);
            for (size_t i = 0; i < table->bucketCount; ++i)
            {
                const uint64_t stored = table->buckets[i].key.load(std::memory_order_relaxed);
                if (!IsReserved(stored))
                    grown->Place(stored, table->buckets[i].value);
            }
            m_Table.store(grown, std::memory_order_seq_cst);
            Retire(table, nullptr);
            table = grown;
        }
        table->Place(key, value);
        if (inserted != nullptr)
            *inserted = true;
        return value;
    }

    // Empties the cache. release (optional) runs on every value once the old table is freed.
    void Clear(ReleaseValue release)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.exchange(nullptr, std::memory_order_seq_cst);
        if (table != nullptr)
            Retire(table, release);
    }

    // Clear for shut-down, when no lookup can run any more: releases and frees at once.
    void ClearImmediately(ReleaseValue release)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.exchange(nullptr, std::memory_order_acq_rel);
        if (table != nullptr)
            RetiredTable(table, release, m_Label, nullptr).ReleaseAndFree();
    }

    size_t GetCount() const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->count.load(std::memory_order_relaxed) : 0;
    }

private:
    static bool IsReserved(uint64_t key) { return key == kEmptyKey || key == kDeletedKey; }

    // The open readers, shared by the cache and its retired tables (which may outlive it).
    struct ReaderGate
    {
        std::atomic<int> readers { 0 };
        std::atomic<int> references { 1 };

        void Acquire() { references.fetch_add(1, std::memory_order_relaxed); }
        void Release(MemLabelId label)
        {
            if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                TRELM_DELETE(this, label);
        }
    };

    struct Bucket
    {
        std::atomic<uint64_t> key;
        Value value;
    };
    static_assert(alignof(Bucket) <= 8, "buckets follow the table header");

    struct Table
    {
        size_t bucketCount; // a power of two
        std::atomic<size_t> count; // written under the mutex, read by GetCount without it
        Bucket* buckets;

        // The bucket holding key, else the empty bucket where it would go; null when full.
        Bucket* Probe(uint64_t key) const
        {
            const size_t mask = bucketCount - 1;
            size_t index = size_t(Hasher()(key)) & mask;
            for (size_t step = 0; step < bucketCount; ++step, index = (index + 1) & mask)
            {
                const uint64_t stored = buckets[index].key.load(std::memory_order_acquire);
                if (stored == key || stored == kEmptyKey)
                    return &buckets[index];
            }
            return nullptr;
        }

        // Writer only, key absent, table not full.
        void Place(uint64_t key, const Value& value)
        {
            Bucket* bucket = Probe(key);
            bucket->value = value;
            bucket->key.store(key, std::memory_order_release);
            count.fetch_add(1, std::memory_order_relaxed);
        }
    };

    // Frees a replaced table at the end of a frame in which no reader is open, releasing its
    // values first when asked.
    class RetiredTable : public EndOfFrameCallback
    {
    public:
        RetiredTable(Table* table, ReleaseValue release, MemLabelId label, ReaderGate* gate)
            : m_Table(table), m_Release(release), m_Label(label), m_Gate(gate)
        {
            if (m_Gate != nullptr)
                m_Gate->Acquire();
        }
        void Invoke() override
        {
            // The table was unpublished before this ran: a reader counted after this load
            // finds the new table, one counted before it is still open.
            if (m_Gate != nullptr && m_Gate->readers.load(std::memory_order_seq_cst) != 0)
            {
                EndOfFrameCallback::Register(this, true);
                return;
            }
            ReleaseAndFree();
            if (m_Gate != nullptr)
                m_Gate->Release(m_Label);
            const MemLabelId label = m_Label;
            TRELM_DELETE(this, label);
        }

        void ReleaseAndFree()
        {
            if (m_Release != nullptr)
            {
                for (size_t i = 0; i < m_Table->bucketCount; ++i)
                {
                    if (!IsReserved(m_Table->buckets[i].key.load(std::memory_order_relaxed)))
                        m_Release(m_Table->buckets[i].value);
                }
            }
            FreeTable(m_Table, m_Label);
        }

    private:
        Table* m_Table;
        ReleaseValue m_Release;
        MemLabelId m_Label;
        ReaderGate* m_Gate;
    };

    Table* AllocateTable(size_t bucketCount) const
    {
        void* memory = TRELM_MALLOC_ALIGNED(m_Label, sizeof(Table) + bucketCount * sizeof(Bucket), alignof(Bucket));
        Table* table = new (memory) Table { bucketCount, 0, nullptr };
        table->buckets = reinterpret_cast<Bucket*>(static_cast<char*>(memory) + sizeof(Table));
        for (size_t i = 0; i < bucketCount; ++i)
        {
            new (&table->buckets[i].key) std::atomic<uint64_t>(kEmptyKey);
            memset(static_cast<void*>(&table->buckets[i].value), 0, sizeof(Value));
        }
        return table;
    }

    static void FreeTable(Table* table, MemLabelId label)
    {
        if (table != nullptr)
            TRELM_FREE(label, table);
    }

    void Retire(Table* table, ReleaseValue release)
    {
        EndOfFrameCallback::Register(TRELM_NEW(RetiredTable, m_Label)(table, release, m_Label, m_Gate), true);
    }

    std::atomic<Table*> m_Table;
    ReaderGate* m_Gate;
    Mutex m_Mutex;
    MemLabelId m_Label;
    Value m_Missing;
};
