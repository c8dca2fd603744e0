#pragma once
// One analytics event on its way to the archive: made by the analytics core, reference-counted
// (the producer holds one reference until its append job has run), freed by the core's function
// when the count reaches 0. Any thread.
#include "Runtime/Core/Containers/String.h"

#include <atomic>
#include <cstdint>

class DataProducer;

// Flag bits of DispatchEventData::flags.
enum DispatchEventFlags : uint32_t
{
    kDispatchEventCloseContainer = 1u << 0, // the container closes after this event
    kDispatchEventSaveAtOnce = 1u << 1,     // the container is saved at once
    kDispatchEventAlwaysAccept = 1u << 2,   // accepted even while the producer is not running
};

struct DispatchEventData
{
    core::string typeName; // counted per name in "queued_event_names"
    core::string text;     // the event's JSON text, one container item
    core::string groupUrl; // format 3's URL
    uint32_t flags = 0;
    DataProducer* producer = nullptr;
    uint32_t format = 0; // 2: group header "2"; 3: "3|<groupUrl>", alone in its container
    std::atomic<int32_t> refCount{1};
    void (*free)(DispatchEventData* event) = nullptr; // at 0; null frees nothing

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && free != nullptr)
            free(this);
    }
};
