#pragma once
// GfxDoubleCache<Key, Value, Hasher, Equal>: a cache of small values that readers search without
// a lock while one writer at a time inserts (vertex declarations, pipelines, depth-stencil
// states, native textures, serialisation commands, type trees). Keys compare as raw bytes by
// default and hash with GfxGenericHash; the all-0xFE and all-0xFF keys are reserved and never
// stored (GfxDoubleCacheTable.h).
//
//   Find ..... any thread, no lock: reads the current table through an atomic pointer.
//   Insert ... under the cache's mutex: in place while the table stays at most half full;
//              otherwise a doubled copy is published and the old table is retired.
//   Get ...... Find, and on a miss (or a stored null) the locked path: a key still absent is
//              made by the creator, called once per key under the mutex, and stored even when
//              the creator answers null; later lookups of it take the locked path again.
//   Erase .... under the mutex: marks the entry erased; its value is released later, as a
//              retired table is.
//   Clear .... publishes an empty table and retires the old one with its values.
//   ReadScope  any thread: while one is open, no retired table (nor value released by Clear)
//              is freed. Hold one across the use of a value that Clear would release.
//
// A retired table is freed at the end of the next frame (EndOfFrameCallback), and only when no
// lookup or ReadScope is open then; otherwise it waits for a later frame. A frame is no bound
// on a loading thread, so the reader count decides, not the frame. Callers still keep no table
// entry across a frame.
//
// Value must be trivially copyable; entries are never replaced. Include this header
// only from the .cpp that owns a cache.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Runtime/Core/Containers/GfxDoubleCacheTable.h"
#include "Runtime/Core/Containers/GfxGenericHash.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

template<class Key, class Value, class Hasher = GfxGenericHash<Key>, class Equal = MemCmpEqualTo<Key>>
class GfxDoubleCache
{
    typedef GfxDoubleCacheTable<Key, Value, Hasher, Equal> Table;
    struct ReaderGate;

public:
    static constexpr size_t kInitialBucketCount = Table::kInitialBucketCount;
    static Key EmptyKey() { return Table::FilledKey(0xFE); }
    static Key DeletedKey() { return Table::FilledKey(0xFF); }

    typedef void (*ReleaseValue)(Value& value);

    // missing: the value Find answers for an absent key.
    GfxDoubleCache(MemLabelId label, const Value& missing)
        : m_Table(nullptr), m_Gate(TRELM_NEW(ReaderGate, label)()), m_Label(label), m_Missing(missing) {}
    ~GfxDoubleCache()
    {
        Table::Destroy(m_Table.exchange(nullptr), m_Label);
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

    Value Find(const Key& key) const
    {
        ReadScope scope(*this);
        const Table* table = m_Table.load(std::memory_order_seq_cst);
        if (table == nullptr || Table::IsReservedKey(key))
            return m_Missing;
        const Value* value = table->Find(key);
        return value != nullptr ? *value : m_Missing;
    }

    // Stores value under key unless the key is present (or reserved). Returns the value stored
    // under key afterwards, and whether this call placed it.
    Value Insert(const Key& key, const Value& value, bool* inserted = nullptr)
    {
        if (inserted != nullptr)
            *inserted = false;
        if (Table::IsReservedKey(key))
            return m_Missing;
        Mutex::AutoLock lock(m_Mutex);
        Table* table = CurrentTableLocked();
        if (const Value* present = table->Find(key))
            return *present;
        PlaceLocked(table, key, value);
        if (inserted != nullptr)
            *inserted = true;
        return value;
    }

    // The value of key, made by creator(key) under the mutex when the key is absent. Reserved
    // keys answer the missing value and never reach the creator. Pointer values only: a null
    // one is what sends a lookup to the locked path.
    template<class Creator>
    Value Get(const Key& key, Creator&& creator)
    {
        static_assert(std::is_pointer_v<Value>, "Get tells a made value by a non-null pointer");
        if (Table::IsReservedKey(key))
            return m_Missing;
        {
            ReadScope scope(*this);
            const Table* table = m_Table.load(std::memory_order_seq_cst);
            const Value* value = table != nullptr ? table->Find(key) : nullptr;
            if (value != nullptr && *value != nullptr)
                return *value;
        }
        Mutex::AutoLock lock(m_Mutex);
        Table* table = CurrentTableLocked();
        if (const Value* present = table->Find(key))
            return *present;
        const Value made = creator(key);
        PlaceLocked(table, key, made);
        return made;
    }

    // Removes key. release (optional) gets its value once no lookup begun before can hold it:
    // at the end of a frame without readers, as for retired tables.
    bool Erase(const Key& key, ReleaseValue release)
    {
        if (Table::IsReservedKey(key))
            return false;
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.load(std::memory_order_relaxed);
        Value value;
        if (table == nullptr || !table->Erase(key, &value))
            return false;
        if (release != nullptr)
            RetireValue(value, release);
        return true;
    }

    // Empties the cache. release (optional) runs on every value once the old table is freed.
    void Clear(ReleaseValue release)
    {
        Mutex::AutoLock lock(m_Mutex);
        Table* table = m_Table.exchange(nullptr, std::memory_order_seq_cst);
        if (table != nullptr)
            Retire(table, release);
    }

    // Every stored value, under the mutex (an owner's shut-down, before ClearImmediately).
    template<class Function>
    void ForEachValue(Function&& function)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (Table* table = m_Table.load(std::memory_order_relaxed))
            table->ForEachValue(function);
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
        return table != nullptr ? table->Count() : 0;
    }
    size_t GetBucketCount() const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->BucketCount() : 0;
    }

private:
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
                m_Table->ForEachValue(m_Release);
            Table::Destroy(m_Table, m_Label);
        }

    private:
        Table* m_Table;
        ReleaseValue m_Release;
        MemLabelId m_Label;
        ReaderGate* m_Gate;
    };

    // One erased value, released like a retired table's.
    class RetiredValue : public EndOfFrameCallback
    {
    public:
        RetiredValue(const Value& value, ReleaseValue release, MemLabelId label, ReaderGate* gate)
            : m_Value(value), m_Release(release), m_Label(label), m_Gate(gate) { m_Gate->Acquire(); }
        void Invoke() override
        {
            if (m_Gate->readers.load(std::memory_order_seq_cst) != 0)
            {
                EndOfFrameCallback::Register(this, true);
                return;
            }
            m_Release(m_Value);
            m_Gate->Release(m_Label);
            const MemLabelId label = m_Label;
            TRELM_DELETE(this, label);
        }

    private:
        Value m_Value;
        ReleaseValue m_Release;
        MemLabelId m_Label;
        ReaderGate* m_Gate;
    };

    void RetireValue(const Value& value, ReleaseValue release)
    {
        EndOfFrameCallback::Register(TRELM_NEW(RetiredValue, m_Label)(value, release, m_Label, m_Gate), true);
    }

    Table* CurrentTableLocked()
    {
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
        {
            table = Table::Create(m_Label, kInitialBucketCount);
            m_Table.store(table, std::memory_order_release);
        }
        return table;
    }

    // Key absent from table, the current one. A full table is replaced by a grown copy first.
    void PlaceLocked(Table* table, const Key& key, const Value& value)
    {
        if (!table->HasRoomForOneMore())
        {
            Table* grown = table->Grown(m_Label);
            m_Table.store(grown, std::memory_order_seq_cst);
            Retire(table, nullptr);
            table = grown;
        }
        table->Place(key, value);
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
