#include "Runtime/BaseClasses/InstanceIDMap.h"

InstanceIDMap::InstanceIDMap(MemLabelId label, uint32_t bucketCount) : m_Map(label, bucketCount), m_Readers(0)
{
    m_Map.keep_retired(true);
}

Object* InstanceIDMap::Find(int32_t instanceID) const
{
    // Counted before the table is loaded: a writer that sees no reader after publishing a new
    // table knows every later reader loads the new one.
    m_Readers.fetch_add(1, std::memory_order_seq_cst);
    Object* result = m_Map.lookup(instanceID);
    m_Readers.fetch_sub(1, std::memory_order_release);
    return result;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    FreeRetiredIfUnread();
    bool inserted = m_Map.insert(instanceID, object).second;
    FreeRetiredIfUnread();
    return inserted;
}

bool InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    FreeRetiredIfUnread();
    core::hash_map<int, Object*>::iterator found = m_Map.find(instanceID);
    if (found == m_Map.end() || found.value() != object)
        return false;
    m_Map.erase(found);
    return true;
}

void InstanceIDMap::FreeRetiredIfUnread()
{
    // A reader that arrives after this check loads the current table, never a retired one.
    if (m_Map.has_retired() && m_Readers.load(std::memory_order_seq_cst) == 0)
        m_Map.free_retired();
}
