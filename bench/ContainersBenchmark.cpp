// Engine containers beside their standard peers: short strings must not touch the heap,
// appends and push_back must be amortised constant.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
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

    void CoreStringAppend(benchmark::State& state)
    {
        for (auto _ : state)
        {
            core::string s;
            for (int64_t i = 0; i < state.range(0); ++i)
                s.append("abcd", 4);
            benchmark::DoNotOptimize(s.c_str());
        }
    }
    BENCHMARK(CoreStringAppend)->Arg(16)->Arg(1024);

    void StdStringAppend(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::string s;
            for (int64_t i = 0; i < state.range(0); ++i)
                s.append("abcd", 4);
            benchmark::DoNotOptimize(s.c_str());
        }
    }
    BENCHMARK(StdStringAppend)->Arg(16)->Arg(1024);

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
