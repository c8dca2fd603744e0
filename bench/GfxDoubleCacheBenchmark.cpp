// The lock-free double cache (type-tree and device caches) beside the standard safe choice for a
// read-mostly table: std::unordered_map read under std::shared_mutex. Run with several reader
// threads, where the shared lock's reader count is contended.

#include "Runtime/Core/Containers/GfxDoubleCache.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace
{
    const uint64_t kKeys = 512;

    struct Entry
    {
        uint8_t missing;
        uint64_t value;
    };

    struct KeyHasher
    {
        size_t operator()(uint64_t key) const { return size_t(key * 0x9E3779B97F4A7C15ull >> 17); }
    };

    uint64_t KeyAt(uint64_t i) { return 0x1234567800000000ull + i * 977; }

    GfxDoubleCache<Entry, KeyHasher>& SharedCache()
    {
        static GfxDoubleCache<Entry, KeyHasher>* cache = [] {
            auto* made = new GfxDoubleCache<Entry, KeyHasher>(kMemDefault, Entry { 1, 0 });
            for (uint64_t i = 0; i < kKeys; ++i)
                made->Insert(KeyAt(i), Entry { 0, i });
            return made;
        }();
        return *cache;
    }

    struct LockedMap
    {
        std::shared_mutex mutex;
        std::unordered_map<uint64_t, Entry> map;
    };

    LockedMap& SharedLockedMap()
    {
        static LockedMap* locked = [] {
            auto* made = new LockedMap;
            for (uint64_t i = 0; i < kKeys; ++i)
                made->map.emplace(KeyAt(i), Entry { 0, i });
            return made;
        }();
        return *locked;
    }
}

static void BM_GfxDoubleCacheFind(benchmark::State& state)
{
    GfxDoubleCache<Entry, KeyHasher>& cache = SharedCache();
    uint64_t i = uint64_t(state.thread_index());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.Find(KeyAt(i % kKeys)).value);
        ++i;
    }
}
BENCHMARK(BM_GfxDoubleCacheFind)->Name("ReadMostlyFind/project")->Threads(1)->Threads(4);

static void BM_SharedMutexUnorderedMapFind(benchmark::State& state)
{
    LockedMap& locked = SharedLockedMap();
    uint64_t i = uint64_t(state.thread_index());
    for (auto _ : state)
    {
        std::shared_lock<std::shared_mutex> lock(locked.mutex);
        const auto it = locked.map.find(KeyAt(i % kKeys));
        benchmark::DoNotOptimize(it->second.value);
        ++i;
    }
}
BENCHMARK(BM_SharedMutexUnorderedMapFind)->Name("ReadMostlyFind/peer-libstdcxx")->Threads(1)->Threads(4);
