// The lock-free double cache (type-tree and device caches) beside the standard safe choice for a
// read-mostly table: std::unordered_map read under std::shared_mutex. Run with several reader
// threads, where the shared lock's reader count is contended. 64-bit keys (the type-tree and
// serialisation caches) and 56-byte keys hashed over their bytes (the render pipelines).

#include "Runtime/Core/Containers/GfxDoubleCache.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace
{
    // Both tables of a pair are filled with these 512 keys and the readers wrap with `i % kKeys`,
    // so every timed lookup hits. The map readers use the iterator without testing it against
    // end(), so fill and lookup must keep the same bound.
    const uint64_t kKeys = 512;

    struct Entry
    {
        // Is 1 only in the entry handed to SharedCache's constructor; inserted entries carry 0.
        uint8_t missing;
        uint64_t value;
    };

    struct KeyHasher
    {
        // The product wraps at 64 bits and is then shifted, since * binds tighter than >>, leaving
        // its upper 47 bits. LockedMap doesn't use this hasher: it keeps the default std::hash.
        size_t operator()(uint64_t key) const { return size_t(key * 0x9E3779B97F4A7C15ull >> 17); }
    };

    // Keys lie 977 apart over a fixed upper half: KeyAt(2) is 0x12345678000007A2. The largest
    // offset, 511 * 977 = 499247, never carries into that half, so the keys are distinct.
    uint64_t KeyAt(uint64_t i) { return 0x1234567800000000ull + i * 977; }

    GfxDoubleCache<uint64_t, Entry, KeyHasher>& SharedCache()
    {
        // The initialisation of a local static runs once even when several benchmark threads
        // arrive together; the others wait until the table is full. The pointer is never deleted,
        // so the one-thread and four-thread runs share a table.
        static GfxDoubleCache<uint64_t, Entry, KeyHasher>* cache = [] {
            auto* made = new GfxDoubleCache<uint64_t, Entry, KeyHasher>(kMemDefault, Entry { 1, 0 });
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
    GfxDoubleCache<uint64_t, Entry, KeyHasher>& cache = SharedCache();
    // Threads start one key apart and walk the same cycle, so they read neighbouring keys rather
    // than the same one in step.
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
        // Taken anew for each lookup, so the timing includes acquire and release. It is held until
        // the value has been read through the iterator.
        std::shared_lock<std::shared_mutex> lock(locked.mutex);
        const auto it = locked.map.find(KeyAt(i % kKeys));
        benchmark::DoNotOptimize(it->second.value);
        ++i;
    }
}
BENCHMARK(BM_SharedMutexUnorderedMapFind)->Name("ReadMostlyFind/peer-libstdcxx")->Threads(1)->Threads(4);

namespace
{
    struct WideKey
    {
        // Seven 8-byte words make 56 bytes with no padding, so keys that compare equal also have
        // equal bytes, as a hash over the bytes requires.
        std::array<uint64_t, 7> words;
        bool operator==(const WideKey& other) const { return words == other.words; }
    };
    WideKey WideKeyAt(uint64_t i)
    {
        WideKey key;
        key.words.fill(0x0101010101010101ull);
        // Only bytes 24 to 31 differ between keys; the other six words are identical, so a hash
        // has to take in this word to tell keys apart.
        key.words[3] = KeyAt(i);
        return key;
    }
    struct WideKeyHasher
    {
        size_t operator()(const WideKey& key) const { return GfxGenericHash<WideKey>()(key); }
    };

    const Entry* WideValue(uint64_t i)
    {
        // The vector is never resized after it is filled, so the pointers that both wide tables
        // store stay valid while the benchmarks run. The index must be below kKeys.
        static std::vector<Entry> values = [] {
            std::vector<Entry> made(kKeys);
            for (uint64_t j = 0; j < kKeys; ++j)
                made[j] = Entry { 0, j };
            return made;
        }();
        return &values[i];
    }

    GfxDoubleCache<WideKey, const Entry*>& SharedWideCache()
    {
        static GfxDoubleCache<WideKey, const Entry*>* cache = [] {
            auto* made = new GfxDoubleCache<WideKey, const Entry*>(kMemDefault, nullptr);
            for (uint64_t i = 0; i < kKeys; ++i)
                made->Insert(WideKeyAt(i), WideValue(i));
            return made;
        }();
        return *cache;
    }

    struct LockedWideMap
    {
        std::shared_mutex mutex;
        std::unordered_map<WideKey, const Entry*, WideKeyHasher> map;
    };

    LockedWideMap& SharedLockedWideMap()
    {
        static LockedWideMap* locked = [] {
            auto* made = new LockedWideMap;
            for (uint64_t i = 0; i < kKeys; ++i)
                made->map.emplace(WideKeyAt(i), WideValue(i));
            return made;
        }();
        return *locked;
    }
}

static void BM_GfxDoubleCacheGetWide(benchmark::State& state)
{
    GfxDoubleCache<WideKey, const Entry*>& cache = SharedWideCache();
    uint64_t i = uint64_t(state.thread_index());
    // Returns null, which the loop would dereference, so this benchmark relies on SharedWideCache
    // having inserted each key beforehand.
    auto never = [](const WideKey&) -> const Entry* { return nullptr; };
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.Get(WideKeyAt(i % kKeys), never)->value);
        ++i;
    }
}
BENCHMARK(BM_GfxDoubleCacheGetWide)->Name("ReadMostlyGet56ByteKey/project")->Threads(1)->Threads(4);

static void BM_SharedMutexUnorderedMapFindWide(benchmark::State& state)
{
    LockedWideMap& locked = SharedLockedWideMap();
    uint64_t i = uint64_t(state.thread_index());
    for (auto _ : state)
    {
        std::shared_lock<std::shared_mutex> lock(locked.mutex);
        // The wide key is built inside the timed loop here and in the cache's benchmark, so both
        // sides pay for filling it.
        const auto it = locked.map.find(WideKeyAt(i % kKeys));
        benchmark::DoNotOptimize(it->second->value);
        ++i;
    }
}
BENCHMARK(BM_SharedMutexUnorderedMapFindWide)->Name("ReadMostlyGet56ByteKey/peer-libstdcxx")->Threads(1)->Threads(4);
