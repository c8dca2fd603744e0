/*
 * Puts static markers on a lock-free process-wide list and sends marker events down callback
 * chains. A marker built before the manager waits on the list for the manager's constructor; a
 * later one registers at once.
 */
#include "Runtime/Profiler/ProfilerMarker.h"

#include "Runtime/Profiler/ProfilerManager.h"

namespace
{
    // Constant-initialised, so markers constructed by any static initialiser can link in.
    std::atomic<ProfilerMarker*> s_StaticMarkers{nullptr};
}

void ProfilerMarker::Initialize(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags)
{
    marker->callbacks.store(nullptr, std::memory_order_relaxed);
    marker->id = -1;
    marker->flags = flags;
    marker->category = category;
    marker->name = name;
    ProfilerMarker* head = s_StaticMarkers.load(std::memory_order_relaxed);
    do
    {
        // A failed exchange loads the current head into head, so the link is set again on each try
        // and no marker added meanwhile is lost.
        marker->nextStatic = head;
    } while (!s_StaticMarkers.compare_exchange_weak(head, marker, std::memory_order_acq_rel));
    if (ProfilerManager* manager = GetProfilerManager())
        manager->RegisterMarker(marker, true);
}

void ProfilerMarker::Emit(uint32_t eventType, const void* data, uint32_t size) const
{
    for (const ProfilerMarkerCallbackRecord* record = callbacks.load(std::memory_order_acquire); record != nullptr; record = record->next.load(std::memory_order_acquire))
        record->callback(this, eventType, data, size, record->userData);
}

ProfilerMarker* ProfilerMarker::GetStaticMarkers()
{
    return s_StaticMarkers.load(std::memory_order_acquire);
}
