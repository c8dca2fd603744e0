// The oneTBB side of the job comparisons in JobsBenchmark.cpp (same cases, same threads: an
// arena of that many slots, the calling thread joining it). EmptyJobs and EmptyForEach both
// compare with a task group of 1,000 runs; EmptyForEach also with parallel_for over 1,000
// items (one job per item beside the loop a user would write), and EmptyForEachRange, the
// project's range loop over them, with the same parallel_for.
#include "bench/JobsBenchmarkWork.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <vector>

namespace
{
    using namespace JobsBench;

    void EmptyJobs_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::task_group group;
                for (int i = 0; i < kEmptyJobs; ++i)
                    group.run([] {});
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyJobs_oneTBB)->Name("EmptyJobs/peer-tbb")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
    BENCHMARK(EmptyJobs_oneTBB)->Name("EmptyForEach/peer-tbb")->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // What a user would write for 1,000 empty items: parallel_for with the default
    // partitioner, which runs many items per task.
    void EmptyForEachParallelFor_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::parallel_for(tbb::blocked_range<int>(0, kEmptyJobs), [](const tbb::blocked_range<int>& range) {
                    for (int i = range.begin(); i != range.end(); ++i)
                        benchmark::DoNotOptimize(i);
                });
            });
        }
        state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    }
    BENCHMARK(EmptyForEachParallelFor_oneTBB)->Name("EmptyForEach/peer-tbb-parallel-for")->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
    BENCHMARK(EmptyForEachParallelFor_oneTBB)->Name("EmptyForEachRange/peer-tbb-parallel-for")->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // Each link runs the next one of its chain when it is done.
    void RunLink(tbb::task_group& group, Work* chain, int link)
    {
        DoWork(&chain[link]);
        if (link + 1 < kLinks)
            group.run([&group, chain, link] { RunLink(group, chain, link + 1); });
    }

    void Chains_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        std::vector<Work> work(kJobs);
        for (auto _ : state)
        {
            arena.execute([&] {
                tbb::task_group group;
                for (int c = 0; c < kChains; ++c)
                {
                    Work* chain = &work[c * kLinks];
                    group.run([&group, chain] { RunLink(group, chain, 0); });
                }
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * kJobs);
    }
    BENCHMARK(Chains_oneTBB)->Name("Chains/peer-tbb")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // The last of the 64 to finish runs the final job.
    void FanIn_oneTBB(benchmark::State& state)
    {
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::task_group group;
                std::atomic<int> left{kFanIn};
                for (int i = 0; i < kFanIn; ++i)
                    group.run([&] {
                        if (left.fetch_sub(1) == 1)
                            group.run([] {});
                    });
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * (kFanIn + 1));
    }
    BENCHMARK(FanIn_oneTBB)->Name("FanIn/peer-tbb")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

    // What a user would write for a loop over items: parallel_for over a blocked range with the
    // default partitioner.
    void ForEach_oneTBB(benchmark::State& state)
    {
        const uint32_t count = static_cast<uint32_t>(state.range(0));
        tbb::task_arena arena(static_cast<int>(state.range(1)));
        std::vector<uint32_t> items(count);
        for (auto _ : state)
        {
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<uint32_t>(0, count), [&](const tbb::blocked_range<uint32_t>& range) {
                    for (uint32_t i = range.begin(); i != range.end(); ++i)
                        TouchItem(items.data(), i);
                });
            });
        }
        state.SetItemsProcessed(state.iterations() * count);
    }
    BENCHMARK(ForEach_oneTBB)->Name("ForEach/peer-tbb")->Args({1000, 8})->Args({100000, 8})->Args({1000000, 8})->UseRealTime();
}
