#pragma once
// GfxDeviceStateCache<Key, Value>: interned render-state objects by their descriptor's bytes,
// for the devices' CreateBlendState and its siblings. The same table as GfxDoubleCache, read
// under the read side of a ReadWriteLock instead of without a lock; a table replaced by a grown
// copy is therefore freed at once. Values (pointers to what the creator made) never move, so a
// pointer handed out stays valid until the cache dies. Any thread.

#include "Runtime/Core/Containers/GfxDoubleCacheTable.h"
#include "Runtime/Core/Containers/GfxGenericHash.h"
#include "Runtime/Threads/ReadWriteLock.h"

#include <type_traits>

template<class Key, class Value>
class GfxDeviceStateCache
{
    static_assert(std::is_pointer_v<Value>, "a made state is told by a non-null pointer");
    typedef GfxDoubleCacheTable<Key, Value, GfxGenericHash<Key>, MemCmpEqualTo<Key>> Table;

public:
    explicit GfxDeviceStateCache(MemLabelId label) : m_Label(label), m_Table(Table::Create(label, Table::kInitialBucketCount)) {}
    ~GfxDeviceStateCache()
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        Table::Destroy(m_Table, m_Label);
    }
    GfxDeviceStateCache(const GfxDeviceStateCache&) = delete;
    GfxDeviceStateCache& operator=(const GfxDeviceStateCache&) = delete;

    // The value of key; creator(key) makes it under the write side when it is absent (once per
    // key). A reserved key (all 0xFE or all 0xFF bytes) is never stored: it answers null.
    template<class Creator>
    Value Get(const Key& key, Creator&& creator)
    {
        if (Table::IsReservedKey(key))
            return nullptr;
        {
            ReadWriteLock::AutoReadLock lock(m_Lock);
            const Value* value = m_Table->Find(key);
            if (value != nullptr && *value != nullptr)
                return *value;
        }
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        if (const Value* present = m_Table->Find(key))
            return *present;
        const Value made = creator(key);
        if (!m_Table->HasRoomForOneMore())
        {
            Table* grown = m_Table->Grown(m_Label);
            Table::Destroy(m_Table, m_Label);
            m_Table = grown;
        }
        m_Table->Place(key, made);
        return made;
    }

    // Hands every value to release and empties the cache (owner shut-down).
    template<class Release>
    void Clear(Release&& release)
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        m_Table->ForEachValue([&](Value& value) { release(value); });
        Table::Destroy(m_Table, m_Label);
        m_Table = Table::Create(m_Label, Table::kInitialBucketCount);
    }

    size_t GetCount()
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        return m_Table->Count();
    }

private:
    MemLabelId m_Label;
    ReadWriteLock m_Lock;
    Table* m_Table;
};
