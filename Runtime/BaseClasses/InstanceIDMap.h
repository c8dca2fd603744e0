#pragma once
// The object registry's map from instance ID to object: open addressing with 16-byte buckets
// {tag, key, value}, power-of-two size, triangular probing, at most two thirds used (deleted
// buckets included), rebuilt at the same size when fewer than a third are live, else doubled.
//
// Writers (Insert, Erase) hold the registry mutex. Find takes no lock and is safe against
// concurrent writers: buckets are written value first and published by a release store of
// {tag, key}, a reader re-checks {tag, key} after reading the value, and a rebuilt bucket array
// stays readable until no reader can still hold it (readers are counted; writers free retired
// arrays once the count is seen at zero).

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Object;

class InstanceIDMap
{
public:
    // bucketCount: a power of two, at least 64.
    InstanceIDMap(MemLabelId label, uint32_t bucketCount);
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Any thread, no lock. Null when absent.
    Object* Find(int32_t instanceID) const;

    // Writers: the registry mutex is held. Insert keeps an existing entry (returns false).
    bool Insert(int32_t instanceID, Object* object);
    // Only the entry that maps instanceID to object: a second object made with a registered ID
    // must not take the first one's entry with it.
    bool Erase(int32_t instanceID, const Object* object);

    // Writer-side figures, for tests and statistics.
    uint32_t GetLiveCount() const { return m_LiveCount; }
    uint32_t GetFreeCount() const { return m_FreeCount; }
    uint32_t GetDeletedCount() const;
    uint32_t GetBucketCount() const;
    bool HasRetiredTables() const { return m_Retired != nullptr; }

private:
    struct Bucket;
    struct Table;

    Table* AllocateTable(uint32_t bucketCount);
    void Rebuild(uint32_t bucketCount);
    void FreeRetiredIfUnread();

    MemLabelId m_Label;
    std::atomic<Table*> m_Table;
    mutable std::atomic<int32_t> m_Readers;
    Table* m_Retired;
    uint32_t m_LiveCount;
    uint32_t m_FreeCount;
};
