// The engine's hash tables beside abseil's flat ones, same keys and lookups on both sides
// (tools/bench-ratios pairs them):
//   HashMapHit / HashMapMiss ..... core::hash_map<int, T*> against absl::flat_hash_map<int, T*>:
//                                  every lookup of n present (or n absent) keys, in a fixed
//                                  shuffled order
//   HashMapHitUnrepeated / HashMapMissUnrepeated ... the same, in an order that never repeats
//                                  (the branch predictor cannot learn the probe paths)
//   StringSetHit / StringSetMiss . core::string_hash_set against absl::flat_hash_set<std::string>,
//                                  looked up by string_view (names of 8 to 40 bytes)
//   StringSetHitUnrepeated / StringSetMissUnrepeated ... the same, in an order that never repeats
// Which rule costs what: the engine's tables hash with fixed functions (Jenkins' integer hash,
// xxHash32) and grow at two thirds, so 100,000 int keys take 262,144 buckets (4 MiB of 16-byte
// buckets and 256 KiB of tags) where abseil's 131,072 slots take 2 MiB. The int map's lookup
// (the concurrent readers' path) reads a tag byte per bucket, the first four to six probes at
// once by two atomic word loads, and looks at a
// bucket (stored hash, key and value: the word concurrent readers check) only when its tag
// matches. The string set keeps its 4-byte tags in an array of their own, tries home first,
// then reads the tags of the next probes at once (sixteen tags, eight in tables of 65,536
// buckets and more).
// The peers "abseil-jenkins" and "abseil-xxhash32" are abseil's tables with the engine's hash:
// against them the ratio is the layout's alone; "abseil-jenkins-same-slots" is the first with
// as many slots as the engine's table has buckets (its growth at two thirds), which leaves the
// probing and tags. Sizes of 1,000, 10,000 and 100,000 keys put
// the engine's tags and buckets in L1, L2 and beyond.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/string_view.h>
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    // n distinct present keys (even) and n absent ones (odd), each in a shuffled order.
    struct Keys
    {
        explicit Keys(size_t n)
        {
            std::mt19937 random(2024);
            for (size_t i = 0; i < n; ++i)
            {
                const int32_t key = int32_t(uint32_t(i) * 2654435761u & 0x7FFFFFFEu);
                present.push_back(key);
                absent.push_back(key | 1);
            }
            std::shuffle(present.begin(), present.end(), random);
            std::shuffle(absent.begin(), absent.end(), random);
        }
        std::vector<int32_t> present;
        std::vector<int32_t> absent;
    };

    // Indices 0..n-1 in shuffled runs of n, about a million in all.
    std::vector<uint32_t> UnrepeatedOrder(size_t n)
    {
        std::vector<uint32_t> order;
        std::vector<uint32_t> run(n);
        std::mt19937 random(77);
        for (size_t copy = 0; copy < std::max<size_t>(1, (size_t(1) << 20) / n); ++copy)
        {
            for (size_t i = 0; i < n; ++i)
                run[i] = uint32_t(i);
            std::shuffle(run.begin(), run.end(), random);
            order.insert(order.end(), run.begin(), run.end());
        }
        return order;
    }

    struct ProjectIntMap
    {
        core::hash_map<int, int*> map;
        void Insert(int32_t key, int* value) { map.insert(key, value); }
        int* Find(int32_t key) const { return map.lookup(key); }
    };

    struct AbseilIntMap
    {
        absl::flat_hash_map<int, int*> map;
        void Insert(int32_t key, int* value) { map.emplace(key, value); }
        int* Find(int32_t key) const
        {
            auto it = map.find(key);
            return it != map.end() ? it->second : nullptr;
        }
    };

    struct JenkinsHash
    {
        size_t operator()(int key) const { return core::hash_map_detail::Hash(key); }
    };

    struct AbseilJenkinsIntMap
    {
        absl::flat_hash_map<int, int*, JenkinsHash> map;
        void Insert(int32_t key, int* value) { map.emplace(key, value); }
        int* Find(int32_t key) const
        {
            auto it = map.find(key);
            return it != map.end() ? it->second : nullptr;
        }
    };

    // abseil's table with the engine's hash and as many slots as the engine's table has buckets
    // for the same keys (it grows at two thirds, abseil at seven eighths): the same 16-byte
    // slots over the same memory, so against it the ratio is the probing and tags alone.
    struct AbseilJenkinsSameSlotsIntMap : AbseilJenkinsIntMap
    {
        void Prepare(size_t n)
        {
            core::hash_map<int, int*> sized;
            int value = 0;
            for (size_t i = 0; i < n; ++i)
                sized.insert(int32_t(i), &value);
            map.reserve(sized.bucket_count() * 7 / 8 - 1);
        }
    };

    template<class Map>
    void PrepareFor(Map& map, size_t n)
    {
        if constexpr (requires { map.Prepare(n); })
            map.Prepare(n);
    }

    template<class Map, bool Hit>
    void IntLookups(benchmark::State& state)
    {
        const Keys keys(size_t(state.range(0)));
        Map map;
        PrepareFor(map, keys.present.size());
        int value = 0;
        for (int32_t key : keys.present)
            map.Insert(key, &value);
        const std::vector<int32_t>& looked = Hit ? keys.present : keys.absent;
        for (auto _ : state)
        {
            for (int32_t key : looked)
                benchmark::DoNotOptimize(map.Find(key));
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(IntLookups<ProjectIntMap, true>)->Name("HashMapHit/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<AbseilIntMap, true>)->Name("HashMapHit/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<AbseilJenkinsIntMap, true>)->Name("HashMapHit/peer-abseil-jenkins")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<AbseilJenkinsSameSlotsIntMap, true>)->Name("HashMapHit/peer-abseil-jenkins-same-slots")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<ProjectIntMap, false>)->Name("HashMapMiss/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<AbseilIntMap, false>)->Name("HashMapMiss/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookups<AbseilJenkinsIntMap, false>)->Name("HashMapMiss/peer-abseil-jenkins")->Arg(1000)->Arg(10000)->Arg(100000);

    // The same lookups, but each iteration takes the next n of a stream of many shuffles of them
    // (about a million lookups), so the order never repeats within reach of the branch
    // predictor: above, the same n lookups in the same order every iteration let it learn where
    // each probe path ends, which a program's lookups do not repeat.
    template<class Map, bool Hit>
    void IntLookupsUnrepeated(benchmark::State& state)
    {
        const size_t n = size_t(state.range(0));
        const Keys keys(n);
        Map map;
        PrepareFor(map, n);
        int value = 0;
        for (int32_t key : keys.present)
            map.Insert(key, &value);
        const std::vector<int32_t>& looked = Hit ? keys.present : keys.absent;
        const std::vector<uint32_t> stream = UnrepeatedOrder(n);
        size_t next = 0;
        for (auto _ : state)
        {
            for (const uint32_t* at = stream.data() + next; at != stream.data() + next + n; ++at)
                benchmark::DoNotOptimize(map.Find(looked[*at]));
            next = next + n == stream.size() ? 0 : next + n;
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(IntLookupsUnrepeated<ProjectIntMap, true>)->Name("HashMapHitUnrepeated/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<AbseilIntMap, true>)->Name("HashMapHitUnrepeated/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<AbseilJenkinsIntMap, true>)->Name("HashMapHitUnrepeated/peer-abseil-jenkins")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<AbseilJenkinsSameSlotsIntMap, true>)->Name("HashMapHitUnrepeated/peer-abseil-jenkins-same-slots")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<ProjectIntMap, false>)->Name("HashMapMissUnrepeated/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<AbseilIntMap, false>)->Name("HashMapMissUnrepeated/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(IntLookupsUnrepeated<AbseilJenkinsIntMap, false>)->Name("HashMapMissUnrepeated/peer-abseil-jenkins")->Arg(1000)->Arg(10000)->Arg(100000);

    // Names like a project's asset and type names: a shared prefix, then a number.
    struct Names
    {
        explicit Names(size_t n)
        {
            std::mt19937 random(7);
            const char* const prefixes[] = {"Go", "Transform", "Assets/Sprites/Capsule", "Renderer", "Level_"};
            for (size_t i = 0; i < n; ++i)
            {
                std::string name = prefixes[i % 5] + std::to_string(i * 7919);
                present.push_back(name);
                absent.push_back(name + "x");
            }
            std::shuffle(present.begin(), present.end(), random);
            std::shuffle(absent.begin(), absent.end(), random);
        }
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };

    struct ProjectStringSet
    {
        core::string_hash_set set;
        void Insert(const std::string& name) { set.insert(core::string(name.c_str())); }
        bool Contains(std::string_view name) const { return set.find(name) != set.end(); }
    };

    struct AbseilStringSet
    {
        absl::flat_hash_set<std::string> set;
        void Insert(const std::string& name) { set.insert(name); }
        // Debian's abseil has its own string_view type (built before C++17).
        bool Contains(std::string_view name) const { return set.contains(absl::string_view(name.data(), name.size())); }
    };

    struct Xxh32Hash
    {
        using is_transparent = void;
        size_t operator()(absl::string_view text) const { return XXH32(text.data(), text.size(), 0x8F37154Bu); }
    };

    struct TextEqual
    {
        using is_transparent = void;
        bool operator()(absl::string_view a, absl::string_view b) const { return a == b; }
    };

    struct AbseilXxh32StringSet
    {
        absl::flat_hash_set<std::string, Xxh32Hash, TextEqual> set;
        void Insert(const std::string& name) { set.insert(name); }
        bool Contains(std::string_view name) const { return set.contains(absl::string_view(name.data(), name.size())); }
    };

    template<class Set, bool Hit>
    void StringLookups(benchmark::State& state)
    {
        const Names names(size_t(state.range(0)));
        Set set;
        for (const std::string& name : names.present)
            set.Insert(name);
        const std::vector<std::string>& looked = Hit ? names.present : names.absent;
        for (auto _ : state)
        {
            for (const std::string& name : looked)
                benchmark::DoNotOptimize(set.Contains(name));
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    }
    template<class Set, bool Hit>
    void StringLookupsUnrepeated(benchmark::State& state)
    {
        const size_t n = size_t(state.range(0));
        const Names names(n);
        Set set;
        for (const std::string& name : names.present)
            set.Insert(name);
        const std::vector<std::string>& looked = Hit ? names.present : names.absent;
        const std::vector<uint32_t> stream = UnrepeatedOrder(n);
        size_t next = 0;
        for (auto _ : state)
        {
            for (const uint32_t* at = stream.data() + next; at != stream.data() + next + n; ++at)
                benchmark::DoNotOptimize(set.Contains(looked[*at]));
            next = next + n == stream.size() ? 0 : next + n;
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(StringLookups<ProjectStringSet, true>)->Name("StringSetHit/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookups<AbseilStringSet, true>)->Name("StringSetHit/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookups<AbseilXxh32StringSet, true>)->Name("StringSetHit/peer-abseil-xxhash32")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookups<ProjectStringSet, false>)->Name("StringSetMiss/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookups<AbseilStringSet, false>)->Name("StringSetMiss/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookups<AbseilXxh32StringSet, false>)->Name("StringSetMiss/peer-abseil-xxhash32")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<ProjectStringSet, true>)->Name("StringSetHitUnrepeated/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<AbseilStringSet, true>)->Name("StringSetHitUnrepeated/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<AbseilXxh32StringSet, true>)->Name("StringSetHitUnrepeated/peer-abseil-xxhash32")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<ProjectStringSet, false>)->Name("StringSetMissUnrepeated/project")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<AbseilStringSet, false>)->Name("StringSetMissUnrepeated/peer-abseil")->Arg(1000)->Arg(10000)->Arg(100000);
    BENCHMARK(StringLookupsUnrepeated<AbseilXxh32StringSet, false>)->Name("StringSetMissUnrepeated/peer-abseil-xxhash32")->Arg(1000)->Arg(10000)->Arg(100000);
}
