#pragma once
// Recycles connection records by size class so evaluation rarely allocates. Acquire, Release and
// Grow are safe from job workers (lock-free stacks, atomic counters); Prewarm runs on the main
// thread at the frame's time sample.

#include "Runtime/Director/Core/PlayableConnections.h"

#include <atomic>
#include <cstdint>

class AtomicStack;

class PlayableConnectionPool
{
public:
    void Initialize();
    // Frees every pooled record; records still in use are their owners'.
    void Cleanup();

    // A record of class k with both arrays empty.
    PlayableConnections* Acquire(int sizeClass);
    // A record made in place is only destroyed.
    void Release(PlayableConnections* record);
    // A record of class 0 made in storage of BlockSizeOf(0) bytes, with other's ports when they
    // fit (other then released); null, and nothing made, when they do not.
    PlayableConnections* MakeInPlace(void* storage, PlayableConnections* other);
    // A record with room for one more input: the next class's (contents copied, the old one
    // released), or at class 4 the same record with both capacities doubled.
    PlayableConnections* Grow(PlayableConnections* record);
    // For each class that ran dry since the last call: as many spares as it has records.
    void Prewarm();

    int32_t GetAllocatedCount(int sizeClass) const { return m_Allocated[sizeClass].load(std::memory_order_relaxed); }
    int32_t GetInUseCount(int sizeClass) const { return m_InUse[sizeClass].load(std::memory_order_relaxed); }

private:
    static PlayableConnections* NewRecord(int sizeClass);

    float m_PrewarmFactor = 1.0f;
    std::atomic<int32_t> m_GrowRequested{ 0 };
    std::atomic<int32_t> m_Allocated[PlayableConnections::kSizeClassCount] = {};
    std::atomic<int32_t> m_InUse[PlayableConnections::kSizeClassCount] = {};
    AtomicStack* m_FreeStacks[PlayableConnections::kSizeClassCount] = {};
};
