/*
 * Keeps waiting releases in a singly linked chain: Add pushes at the head, ReleaseUpTo cuts off
 * the older tail, and ReleaseChain runs each release and frees its record. A chain that was cut
 * off can no longer be reached from the head, so it is walked without the lock.
 */
#include "Runtime/GfxDevice/DeferredReleaseList.h"

#include "Runtime/Allocator/MemoryManager.h"

DeferredReleaseList::~DeferredReleaseList()
{
    ReleaseChain(m_Head);
    m_Head = nullptr;
}

bool DeferredReleaseList::Add(uint64_t key, ReleaseFunction release, void* object)
{
    Item* item = TRELM_NEW(Item, kMemGfxDevice)();
    if (item == nullptr)
        return false;
    item->key = key;
    item->release = release;
    item->object = object;
    Mutex::AutoLock lock(m_Mutex);
    item->next = m_Head;
    m_Head = item;
    m_LatestKey = key;
    return true;
}

bool DeferredReleaseList::ReleaseUpTo(uint64_t key)
{
    Item* released = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_LatestKey <= key)
        {
            released = m_Head;
            m_Head = nullptr;
        }
        else
        {
            Item* kept = m_Head;
            while (kept != nullptr && kept->key > key)
                kept = kept->next;
            if (kept != nullptr)
            {
                released = kept->next;
                kept->next = nullptr;
            }
        }
        // The releases run outside the lock: one may queue another item.
    }
    ReleaseChain(released);
    // Locked again because a release may have queued a new item, which the result must count.
    Mutex::AutoLock lock(m_Mutex);
    return m_Head == nullptr;
}

void DeferredReleaseList::ReleaseChain(Item* item)
{
    while (item != nullptr)
    {
        // Read first, since the record is freed before the walk moves on.
        Item* next = item->next;
        if (item->release != nullptr)
            item->release(item->object);
        TRELM_DELETE(item, kMemGfxDevice);
        item = next;
    }
}
