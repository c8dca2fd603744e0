// Object's event list: entries from the "EventManager" pool, newest first, reference-counted
// so that a callback may remove entries (its own included) while the list is being invoked.

#include "Runtime/BaseClasses/Object.h"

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

    void ReleaseEntry(ObjectEventEntry* entry)
    {
        if (entry->referenceCount.fetch_add(-1, std::memory_order_acq_rel) == 1)
        {
            entry->~ObjectEventEntry();
            s_EventPool->pool.Deallocate(entry);
        }
    }
}

void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    void* block = s_EventPool->pool.Allocate();
    if (block == nullptr)
        return; // the pool has logged the failure
    ObjectEventEntry* entry = new (block) ObjectEventEntry{ userData, object->m_EventList, callback, {1} };
    object->m_EventList = entry;
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    for (ObjectEventEntry** link = &object->m_EventList; *link != nullptr; link = &(*link)->next)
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
    for (const ObjectEventEntry* entry = object->m_EventList; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(Object* object, int eventKind)
{
    // Every entry is held once more for the walk; one whose count fell back to 1 was released
    // by a callback meanwhile and is skipped. The walk's reference keeps its successor link valid.
    for (ObjectEventEntry* entry = object->m_EventList; entry != nullptr; entry = entry->next)
        entry->referenceCount.fetch_add(1, std::memory_order_relaxed);
    ObjectEventEntry* entry = object->m_EventList;
    while (entry != nullptr)
    {
        if (entry->referenceCount.load(std::memory_order_acquire) > 1)
            entry->callback(entry->userData, object, eventKind);
        ObjectEventEntry* next = entry->next;
        ReleaseEntry(entry);
        entry = next;
    }
}

void Object::ReleaseEventList(Object* object)
{
    ObjectEventEntry* entry = object->m_EventList;
    object->m_EventList = nullptr;
    while (entry != nullptr)
    {
        ObjectEventEntry* next = entry->next;
        ReleaseEntry(entry);
        entry = next;
    }
}
