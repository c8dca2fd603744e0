#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstdint>

namespace
{
    std::atomic<uint32_t> s_NextReaderSlot{0};

    // The calling thread's reader slot, handed out in turn on its first lookup.
    uint32_t ReaderSlotOfThisThread(uint32_t slots)
    {
        thread_local const uint32_t slot = s_NextReaderSlot.fetch_add(1, std::memory_order_relaxed);
        return slot % slots;
    }
}

InstanceIDMap::InstanceIDMap(MemLabelId label, uint32_t bucketCount) : m_Map(label, bucketCount)
{
    m_Map.keep_retired(true);
}

Object* InstanceIDMap::Find(int32_t instanceID) const
{
    // Counted before the table is loaded: a writer that sees no reader after publishing a new
    // table knows every later reader loads the new one. The argument needs only the reader's
    // own slot, so it holds slot by slot.
    std::atomic<int32_t>& readers = m_Readers[ReaderSlotOfThisThread(kReaderSlots)].count;
    readers.fetch_add(1, std::memory_order_seq_cst);
    Object* result = static_cast<Object*>(m_Map.lookup(instanceID));
    readers.fetch_sub(1, std::memory_order_release);
    return result;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    FreeRetiredIfUnread();
    bool inserted = m_Map.insert(instanceID, object).second;
    FreeRetiredIfUnread();
    PrefetchAhead(instanceID, m_LastInserted);
    return inserted;
}

bool InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    FreeRetiredIfUnread();
    // Ahead of this erasure's own look-up, which then waits for memory beside the fetch.
    PrefetchAhead(instanceID, m_LastErased);
    core::hash_map_detail::bucket* found = m_Map.find(instanceID);
    if (found == m_Map.end_bucket() || found->get() != object)
        return false;
    m_Map.erase(found);
    return true;
}

void InstanceIDMap::PrefetchAhead(int32_t instanceID, int32_t& last) const
{
    // In 64 bits: a step across the ID range must not overflow.
    const int64_t ahead = int64_t(instanceID) + kPrefetchDistance * (int64_t(instanceID) - last);
    last = instanceID;
    if (ahead >= INT32_MIN && ahead <= INT32_MAX)
        Prefetch(int32_t(ahead));
}

void InstanceIDMap::Prefetch(int32_t instanceID) const
{
    using namespace core::hash_map_detail;
    bucket* buckets = m_Map.begin_bucket();
    const uint32_t mask = uint32_t(m_Map.end_bucket() - buckets) - 1;
    const uint32_t home = HomeOf(Hash(instanceID), mask);
    __builtin_prefetch(&buckets[home], 1);
    __builtin_prefetch(reinterpret_cast<const uint8_t*>(TagWordsOf(buckets, mask)) + home, 1);
}

void InstanceIDMap::FreeRetiredIfUnread()
{
    // A reader that arrives after this check loads the current table, never a retired one.
    if (m_Map.has_retired() && !HasReaders())
        m_Map.free_retired();
}

bool InstanceIDMap::HasReaders() const
{
    for (const ReaderSlot& slot : m_Readers)
    {
        if (slot.count.load(std::memory_order_seq_cst) != 0)
            return true;
    }
    return false;
}
