// Instance-ID lookup: the registry's lock-free map beside the same map read under a recursive
// mutex (the other safe choice) and std::unordered_map.

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Threads/Mutex.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace
{
    const int kObjects = 20000;

    // Each id maps to its own made-up pointer, which this benchmark stores and looks up but does
    // not dereference. The uint32_t cast keeps a negative id from sign-extending. With 64-bit
    // pointers, id -12 becomes 0xFFFFFFF4, times 16 is 0xFFFFFFF40, plus the base is 0x100000FF40.
    Object* Fake(int32_t id) { return reinterpret_cast<Object*>(uintptr_t(0x10000) + uintptr_t(uint32_t(id)) * 16); }

    std::vector<int32_t> LiveIDs()
    {
        std::vector<int32_t> ids;
        // The ids run -12, -14 and so on down to -40010: negative, even and distinct, so no
        // insertion meets a duplicate.
        for (int i = 0; i < kObjects; ++i)
            ids.push_back(-12 - 2 * i);
        return ids;
    }
}

static void BM_InstanceIDMapFind(benchmark::State& state)
{
    InstanceIDMap map(kMemBaseObject, 65536);
    const std::vector<int32_t> ids = LiveIDs();
    for (int32_t id : ids)
        map.Insert(id, Fake(id));
    // The cursor wraps over ids that were all inserted, so every timed lookup is for a key that is
    // present.
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(ids[i]));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(BM_InstanceIDMapFind);

static void BM_InstanceIDMapFindUnderMutex(benchmark::State& state)
{
    InstanceIDMap map(kMemBaseObject, 65536);
    Mutex mutex;
    const std::vector<int32_t> ids = LiveIDs();
    for (int32_t id : ids)
        map.Insert(id, Fake(id));
    size_t i = 0;
    for (auto _ : state)
    {
        // The lock lives for one iteration, so each lookup pays for one lock and one unlock. The
        // mutex is local to this function, so no other thread contends for it.
        Mutex::AutoLock lock(mutex);
        benchmark::DoNotOptimize(map.Find(ids[i]));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(BM_InstanceIDMapFindUnderMutex);

static void BM_StdUnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<int32_t, Object*> map;
    const std::vector<int32_t> ids = LiveIDs();
    for (int32_t id : ids)
        map.emplace(id, Fake(id));
    size_t i = 0;
    for (auto _ : state)
    {
        // The iterator itself is the sink's argument; the mapped pointer is not read.
        benchmark::DoNotOptimize(map.find(ids[i]));
        i = (i + 1) % ids.size();
    }
}
BENCHMARK(BM_StdUnorderedMapFind);
