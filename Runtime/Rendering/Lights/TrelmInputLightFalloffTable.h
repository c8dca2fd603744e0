#pragma once
// TrelmInputLightFalloffTable: the realtime-GI kit's light falloff samples, one block of sixteen
// floats, counted. The GI runtime manager makes and fills it; every light's realtime-GI record
// holds a reference. The count is atomic, so records on other threads may share a table; whoever
// drops the last reference deletes it.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class TrelmInputLightFalloffTable
{
public:
    static constexpr int kValueCount = 16;

    // A table of one reference and sixteen zeroed values (GI label).
    static TrelmInputLightFalloffTable* Create();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the values and deletes the table when this was the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Null once released.
    float* GetValues() { return m_Values; }
    const float* GetValues() const { return m_Values; }

    // Frees the values (GI label) and clears the pointer.
    virtual void ReleaseValues();

protected:
    TrelmInputLightFalloffTable();
    virtual ~TrelmInputLightFalloffTable();

private:
    TrelmInputLightFalloffTable(const TrelmInputLightFalloffTable&) = delete;
    TrelmInputLightFalloffTable& operator=(const TrelmInputLightFalloffTable&) = delete;

    std::atomic<int32_t> m_RefCount { 1 };
    float* m_Values = nullptr;
};
