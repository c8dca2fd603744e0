// Object's event list: entries from the "EventManager" pool, newest first, reference-counted
// so that a callback may remove entries (its own included) while the list is being invoked. The
// head is in the object's side record, made by the first AddEvent.

#include "Runtime/BaseClasses/Object.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>

struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};
static_assert(sizeof(ObjectEventEntry) <= 32, "event entries are 32-byte pool blocks");

namespace
{
    struct EventPool
    {
        explicit EventPool(MemLabelId label) : pool(label, false, "EventManager", 32, 4096, 16) {}
        MemoryPool pool;
    };

    RuntimeStatic<EventPool> s_EventPool(kMemManager, "BaseClasses", "EventManager");
    std::atomic<size_t> s_LiveEntries{0};

    void ReleaseEntry(ObjectEventEntry* entry)
    {
        if (entry->referenceCount.fetch_add(-1, std::memory_order_acq_rel) == 1)
        {
            entry->~ObjectEventEntry();
            s_EventPool->pool.Deallocate(entry);
            s_LiveEntries.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    // Entries of one walk: on the stack up to this many, else temporary memory.
    const size_t kStackEntries = 16;

    ObjectEventEntry* FirstEntry(const ObjectSideRecord* side) { return side != nullptr ? side->eventList : nullptr; }
}

size_t Object::GetLiveEventEntryCount()
{
    return s_LiveEntries.load(std::memory_order_relaxed);
}

void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    ObjectSideRecord* side = object->GetOrCreateSideRecord();
    if (side == nullptr)
        return; // the memory manager has logged the failure
    void* block = s_EventPool->pool.Allocate();
    if (block == nullptr)
        return; // the pool has logged the failure
    ObjectEventEntry* entry = new (block) ObjectEventEntry{ userData, side->eventList, callback, {1} };
    side->eventList = entry;
    s_LiveEntries.fetch_add(1, std::memory_order_relaxed);
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    ObjectSideRecord* side = object->m_Side.load(std::memory_order_acquire);
    if (side == nullptr)
        return;
    for (ObjectEventEntry** link = &side->eventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseEntry(entry);
            return;
        }
    }
}

bool Object::HasEvent(const Object* object, ObjectEventCallback callback, void* userData)
{
    for (const ObjectEventEntry* entry = FirstEntry(object->m_Side.load(std::memory_order_acquire)); entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(Object* object, int eventKind)
{
    // The walk goes over a snapshot that holds every entry once more: a callback may unlink any
    // entry (its own included) or clear the list. One whose count fell back to 1 was released
    // meanwhile: it is skipped, and freed by the walk's release.
    ObjectSideRecord* side = object->m_Side.load(std::memory_order_acquire);
    size_t count = 0;
    for (const ObjectEventEntry* entry = FirstEntry(side); entry != nullptr; entry = entry->next)
        ++count;
    if (count == 0)
        return;
    ObjectEventEntry* stackEntries[kStackEntries];
    ObjectEventEntry** entries = stackEntries;
    if (count > kStackEntries)
    {
        entries = static_cast<ObjectEventEntry**>(TRELM_MALLOC(kMemTempAlloc, sizeof(ObjectEventEntry*) * count));
        if (entries == nullptr)
            return; // the memory manager has logged the failure
    }
    size_t taken = 0;
    for (ObjectEventEntry* entry = side->eventList; entry != nullptr; entry = entry->next)
    {
        entry->referenceCount.fetch_add(1, std::memory_order_relaxed);
        entries[taken++] = entry;
    }
    for (size_t i = 0; i < taken; ++i)
    {
        ObjectEventEntry* entry = entries[i];
        if (entry->referenceCount.load(std::memory_order_acquire) > 1)
            entry->callback(entry->userData, object, eventKind);
        ReleaseEntry(entry);
    }
    if (entries != stackEntries)
        TRELM_FREE(kMemTempAlloc, entries);
}

void Object::ReleaseEventList(Object* object)
{
    ObjectSideRecord* side = object->m_Side.load(std::memory_order_acquire);
    if (side == nullptr)
        return;
    ObjectEventEntry* entry = side->eventList;
    side->eventList = nullptr;
    while (entry != nullptr)
    {
        ObjectEventEntry* next = entry->next;
        ReleaseEntry(entry);
        entry = next;
    }
}
