#pragma once
// The object registry's map from instance ID to object: core::hash_map's int table (its header
// tells the layout, probing and growth) read without locks.
//
// Writers (Insert, Erase) hold the registry mutex. Find takes no lock and is safe against
// concurrent writers: the table publishes each bucket with one release store and the reader
// re-checks it after reading the value; a rebuilt bucket array stays readable until no reader
// can still hold it (readers are counted; writers free retired arrays once the count is seen
// at zero). Each thread counts itself in a slot of its own line: every node a render job fills
// looks up its materials here, and one shared count (beside the table's pointer, which every
// reader loads) kept its line travelling between all the workers.

#include "Runtime/Core/Containers/hash_map.h"

#include <atomic>
#include <cstdint>

class Object;

class InstanceIDMap
{
public:
    // bucketCount: a power of two, at least 64.
    InstanceIDMap(MemLabelId label, uint32_t bucketCount);
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Any thread, no lock. Null when absent.
    Object* Find(int32_t instanceID) const;

    // Writers: the registry mutex is held. Insert keeps an existing entry (returns false).
    // IDs are mostly registered in runs of one step (a file's objects, objects made in a row)
    // and hashed far apart: each insertion starts fetching the home bucket and tag of the ID
    // kPrefetchDistance steps on, so that a run's insertions need not wait for memory (a
    // tight loop of them does several in one memory latency).
    bool Insert(int32_t instanceID, Object* object);
    // Only the entry that maps instanceID to object: a second object made with a registered ID
    // must not take the first one's entry with it. Objects go in runs too (a file unloaded,
    // the objects of a load destroyed in order): an erasure fetches ahead as an insertion does.
    bool Erase(int32_t instanceID, const Object* object);

    // Writer-side figures, for tests and statistics.
    uint32_t GetLiveCount() const { return m_Map.size(); }
    uint32_t GetFreeCount() const { return m_Map.free_before_grow(); }
    uint32_t GetDeletedCount() const { return m_Map.deleted_count(); }
    uint32_t GetBucketCount() const { return m_Map.bucket_count(); }
    bool HasRetiredTables() const { return m_Map.has_retired(); }

private:
    static constexpr int64_t kPrefetchDistance = 8;
    // Threads beyond this many share slots: the counts stay right, only the line is shared.
    static constexpr uint32_t kReaderSlots = 64;

    struct alignas(64) ReaderSlot
    {
        std::atomic<int32_t> count{0};
    };

    void FreeRetiredIfUnread();
    bool HasReaders() const;
    void Prefetch(int32_t instanceID) const;
    // Fetches the ID kPrefetchDistance steps on from instanceID, the step being the one from
    // last (which becomes instanceID).
    void PrefetchAhead(int32_t instanceID, int32_t& last) const;

    core::hash_map_detail::int_table m_Map;
    int32_t m_LastInserted = 0;
    int32_t m_LastErased = 0;
    mutable ReaderSlot m_Readers[kReaderSlots];
};
