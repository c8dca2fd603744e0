// Engine containers beside their standard peers: short strings must not touch the heap,
// appends and push_back must be amortised constant. Compared cases (tools/bench-ratios):
//   StringAppend ..... n appends of 4 bytes to an empty string
//   StringEquals ..... two equal 48-byte strings in separate storage
//   StringCompare .... ordering of two 48-byte strings that differ in their last byte
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
    // As the engine runs: the memory manager set up before the first allocation.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    const char kShort[] = "Transform";   // a typical short name: inline in both

    void CoreStringShortCopy(benchmark::State& state)
    {
        core::string source(kShort);
        for (auto _ : state)
        {
            core::string copy(source);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    BENCHMARK(CoreStringShortCopy);

    void StdStringShortCopy(benchmark::State& state)
    {
        std::string source(kShort);
        for (auto _ : state)
        {
            std::string copy(source);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    BENCHMARK(StdStringShortCopy);

    template<class String>
    void StringAppend(benchmark::State& state)
    {
        for (auto _ : state)
        {
            String s;
            for (int64_t i = 0; i < state.range(0); ++i)
                s.append("abcd", 4);
            benchmark::DoNotOptimize(s.c_str());
        }
    }
    BENCHMARK(StringAppend<core::string>)->Name("StringAppend/project")->Arg(16)->Arg(1024);
    BENCHMARK(StringAppend<std::string>)->Name("StringAppend/peer-std")->Arg(16)->Arg(1024);

    const char kLong[] = "Assets/Prefabs/Level03/FallingCapsuleSpawner.asset";
    const char kLongOther[] = "Assets/Prefabs/Level03/FallingCapsuleSpawner.assfx";
    static_assert(sizeof(kLong) == sizeof(kLongOther), "same length, last bytes differ");

    int CompareStrings(const core::string& a, const core::string& b) { return core::string::Compare(a, b, false); }
    int CompareStrings(const std::string& a, const std::string& b) { return a.compare(b); }

    template<class String>
    void StringEquals(benchmark::State& state)
    {
        const String a(kLong);
        const String b(kLong);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(&a);
            benchmark::DoNotOptimize(&b);
            benchmark::DoNotOptimize(a == b);
        }
    }
    BENCHMARK(StringEquals<core::string>)->Name("StringEquals/project");
    BENCHMARK(StringEquals<std::string>)->Name("StringEquals/peer-std");

    // Both sides start on a 64-byte line, as glibc's memcmp does: a loop of a few cycles
    // otherwise gains or loses a cycle by where the linker happens to put it.
    template<class String>
    __attribute__((aligned(64))) void StringCompare(benchmark::State& state)
    {
        const String a(kLong);
        const String b(kLongOther);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(&a);
            benchmark::DoNotOptimize(&b);
            benchmark::DoNotOptimize(CompareStrings(a, b));
        }
    }
    BENCHMARK(StringCompare<core::string>)->Name("StringCompare/project");
    BENCHMARK(StringCompare<std::string>)->Name("StringCompare/peer-std");

    void DynamicArrayPushBack(benchmark::State& state)
    {
        for (auto _ : state)
        {
            dynamic_array<int> a;
            for (int64_t i = 0; i < state.range(0); ++i)
                a.push_back(static_cast<int>(i));
            benchmark::DoNotOptimize(a.data());
        }
    }
    BENCHMARK(DynamicArrayPushBack)->Arg(16)->Arg(4096);

    void StdVectorPushBack(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::vector<int> a;
            for (int64_t i = 0; i < state.range(0); ++i)
                a.push_back(static_cast<int>(i));
            benchmark::DoNotOptimize(a.data());
        }
    }
    BENCHMARK(StdVectorPushBack)->Arg(16)->Arg(4096);

    void DynamicArrayOfStringsGrowth(benchmark::State& state)
    {
        for (auto _ : state)
        {
            dynamic_array<core::string> a;
            for (int64_t i = 0; i < state.range(0); ++i)
                a.emplace_back(kShort);
            benchmark::DoNotOptimize(a.data());
        }
    }
    BENCHMARK(DynamicArrayOfStringsGrowth)->Arg(1024);

    void StdVectorOfStringsGrowth(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::vector<std::string> a;
            for (int64_t i = 0; i < state.range(0); ++i)
                a.emplace_back(kShort);
            benchmark::DoNotOptimize(a.data());
        }
    }
    BENCHMARK(StdVectorOfStringsGrowth)->Arg(1024);
}
