// The engine's hashes beside their peers (zlib's CRC-32, std::hash), and the engine hash set
// beside std::unordered_set: hashing is allocation-free and linear in the input; set lookups
// are one hash and a short probe. CRC-32 follows the pairing rule of tools/bench-ratios.
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
    // The bytes follow from the index alone, so each run and each hash sees the same input: 7,
    // 138, then 269 cut to 13. As 131 is odd, the pattern passes through all 256 byte values
    // before repeating.
    std::vector<uint8_t> MakeData(size_t length)
    {
        std::vector<uint8_t> data(length);
        for (size_t i = 0; i < length; ++i)
            data[i] = uint8_t(i * 131 + 7);
        return data;
    }

    void CityHash64Bytes(benchmark::State& state)
    {
        const std::vector<uint8_t> data = MakeData(size_t(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(CityHash64(data.data(), data.size()));
        state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(CityHash64Bytes)->Arg(12)->Arg(64)->Arg(4096);

    void SpookyHash128Bytes(benchmark::State& state)
    {
        const std::vector<uint8_t> data = MakeData(size_t(state.range(0)));
        for (auto _ : state)
        {
            // Hash128 reads these as its two seeds and overwrites them with the result. Setting
            // them inside the loop starts each hash from zero seeds instead of chaining on the
            // last one.
            uint64_t h1 = 0, h2 = 0;
            SpookyHash::Hash128(data.data(), data.size(), &h1, &h2);
            benchmark::DoNotOptimize(h1);
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(SpookyHash128Bytes)->Arg(12)->Arg(64)->Arg(4096);

    void StdHashBytes(benchmark::State& state)
    {
        const std::vector<uint8_t> data = MakeData(size_t(state.range(0)));
        // The view borrows the vector's bytes and carries an explicit length, so zero bytes in the
        // data don't end it.
        const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
        for (auto _ : state)
            benchmark::DoNotOptimize(std::hash<std::string_view>()(view));
        state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(StdHashBytes)->Arg(12)->Arg(64)->Arg(4096);

    void EngineCrc32Bytes(benchmark::State& state)
    {
        const std::vector<uint8_t> data = MakeData(size_t(state.range(0)));
        // Begin and End are timed along with the update, because zlib's single crc32 call also
        // covers its own start and finish steps.
        for (auto _ : state)
            benchmark::DoNotOptimize(CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), data.data(), data.size())));
        state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(EngineCrc32Bytes)->Name("Crc32/project")->Arg(16)->Arg(4096);

    void ZlibCrc32Bytes(benchmark::State& state)
    {
        const std::vector<uint8_t> data = MakeData(size_t(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(crc32(0L, data.data(), uInt(data.size())));
        state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    }
    BENCHMARK(ZlibCrc32Bytes)->Name("Crc32/peer-zlib")->Arg(16)->Arg(4096);

    struct IntHash
    {
        // Multiplying by an odd constant modulo 2^32 is one-to-one, so distinct keys get distinct
        // hashes. Both set types use this functor, which leaves the tables themselves as the
        // difference.
        uint32_t operator()(uint32_t key) const { return key * 0x9E3779B1u; }
    };

    const uint32_t kKeys = 10000;

    // Each set type beside its standard peer, on the same keys.
    using EngineSet = core::hash_set<uint32_t, IntHash>;
    using StdSet = std::unordered_set<uint32_t, IntHash>;

    template<class Set>
    void SetFind(benchmark::State& state)
    {
        Set set;
        // Stores the multiples of 7 from 0 to 69993.
        for (uint32_t i = 0; i < kKeys; ++i)
            set.insert(i * 7);
        uint32_t key = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(set.find(key) != set.end());
            // Steps through 0 to 69999, wrapping from 69999 to 2. Since 3 and 70000 share no
            // factor, each value comes up once per cycle, and as 70000 is a multiple of 7, exactly
            // every seventh lookup hits: 0, then 21, then 42.
            key = (key + 3) % (kKeys * 7);
        }
    }
    BENCHMARK_TEMPLATE(SetFind, EngineSet);
    BENCHMARK_TEMPLATE(SetFind, StdSet);

    template<class Set>
    void SetInsertErase(benchmark::State& state)
    {
        Set set;
        uint32_t key = 0;
        for (auto _ : state)
        {
            set.insert(key);
            // The first 1000 iterations only insert, and the test keeps the unsigned subtraction
            // from wrapping. At key 1000 the set briefly holds 1001 entries, then key 0 is erased.
            if (key >= 1000)
                set.erase(key - 1000);   // a steady 1000 live entries with churn
            ++key;
        }
    }
    BENCHMARK_TEMPLATE(SetInsertErase, EngineSet);
    BENCHMARK_TEMPLATE(SetInsertErase, StdSet);
}
