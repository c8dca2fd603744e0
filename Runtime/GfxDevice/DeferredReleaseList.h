#pragma once
// Items whose release waits until a key (a frame or fence number) has passed: newest first, each
// with its key and its release operation. Any thread (a mutex guards the list).

#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class DeferredReleaseList
{
public:
    typedef void (*ReleaseFunction)(void* object);

    DeferredReleaseList() = default;
    // Releases every item still waiting.
    ~DeferredReleaseList();
    DeferredReleaseList(const DeferredReleaseList&) = delete;
    DeferredReleaseList& operator=(const DeferredReleaseList&) = delete;

    // Queues an item at the front; its key becomes the list's latest key. False (nothing queued)
    // when the record cannot be allocated: the caller releases the object itself.
    bool Add(uint64_t key, ReleaseFunction release, void* object);
    // With the latest key not above key every item goes; otherwise the items from the front up to
    // and including the first one whose key is not above key stay and the older ones go. Released
    // items run their release in list order. True when no item remains.
    bool ReleaseUpTo(uint64_t key);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this dropped the last reference (the owner then destroys the list).
    bool Release() { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

private:
    struct Item
    {
        Item* next;
        uint64_t key;
        ReleaseFunction release;
        void* object;
    };

    static void ReleaseChain(Item* item);

    std::atomic<int32_t> m_RefCount{1};
    uint64_t m_LatestKey = 0;
    Mutex m_Mutex;
    Item* m_Head = nullptr;
};
