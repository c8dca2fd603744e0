#pragma once
// LoadProgress: what a background load hands the persistent manager to follow it: the progress
// float it advances per object read, and a function told of every object read. Owned by the
// loading thread's operation; the manager uses it only under its main lock.

#include <atomic>
#include <cstdint>

class Object;

struct LoadProgress
{
    std::atomic<float>* target = nullptr;
    float scale = 1.0f;
    int32_t totalItems = 0;
    int32_t processedItems = 0;
    void (*objectLoaded)(void* userData, Object& object) = nullptr;
    void* userData = nullptr;

    // One object read: target = scale x processed / total (scale when the total is 0); processed
    // never passes the total.
    void ObjectRead(Object& object)
    {
        if (processedItems < totalItems)
            ++processedItems;
        if (target != nullptr)
            target->store(totalItems == 0 ? scale : scale * float(processedItems) / float(totalItems), std::memory_order_relaxed);
        if (objectLoaded != nullptr)
            objectLoaded(userData, object);
    }
};
