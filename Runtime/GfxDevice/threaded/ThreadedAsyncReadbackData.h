#pragma once
// The client's asynchronous readback record: the real device's record behind it (made by the
// worker), the requests written so far, and the real status as the worker last published it
// with the count of the request it belongs to (the status first, then the count).

#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstdint>

struct ThreadedAsyncReadbackData : GfxAsyncReadbackData
{
    GfxAsyncReadbackData* real = nullptr;
    int32_t requestCount = 0;
    std::atomic<int32_t> acknowledgedCount{-1};
    std::atomic<int32_t> publishedStatus{kStatusFailed};

    // The worker, after each request and poll it performed.
    void Publish(int32_t count)
    {
        publishedStatus.store(real != nullptr ? real->status : kStatusFailed, std::memory_order_release);
        acknowledgedCount.store(count, std::memory_order_release);
    }
};
