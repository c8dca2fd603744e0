// The labelled allocators beside the system heap they sit on. A temporary (label 1) request is
// a pointer bump and a header write; job labels (3..8) one atomic add; the default allocator
// pays for its bitmap under a mutex, the new/delete allocator for its ownership set.
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    // Engine start-up runs on the main thread before anything allocates; static
    // initialisation is the closest a benchmark program has.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    // With some blocks of the same size alive around the measured pair, as in a running game
    // (an allocator alone with one block keeps creating and dropping its bitmap nodes).
    void Labelled(benchmark::State& state, MemLabelId label)
    {
        size_t size = static_cast<size_t>(state.range(0));
        void* background[64];
        for (void*& p : background)
            p = AllocateLabelled(size, 16, label, kAllocateOptionNone, "bench", 1);
        for (auto _ : state)
        {
            void* p = AllocateLabelled(size, 16, label, kAllocateOptionNone, "bench", 1);
            benchmark::DoNotOptimize(p);
            FreeLabelled(p, label);
        }
        for (int i = 63; i >= 0; --i)
            FreeLabelled(background[i], label);
    }

    void TempAlloc(benchmark::State& state) { Labelled(state, kMemTempAlloc); }
    void TempJob4Frames(benchmark::State& state) { Labelled(state, kMemTempJobAlloc); }
    void Default(benchmark::State& state) { Labelled(state, kMemDefault); }
    void NewDelete(benchmark::State& state) { Labelled(state, kMemNewDelete); }
    BENCHMARK(TempAlloc)->Arg(64)->Arg(4096);
    BENCHMARK(TempJob4Frames)->Arg(64)->Arg(4096)->ThreadRange(1, 4);
    BENCHMARK(Default)->Arg(64)->Arg(4096)->ThreadRange(1, 4);
    BENCHMARK(NewDelete)->Arg(64)->Arg(4096)->ThreadRange(1, 4);

    void SystemMalloc(benchmark::State& state)
    {
        size_t size = static_cast<size_t>(state.range(0));
        for (auto _ : state)
        {
            void* p = malloc(size);
            benchmark::DoNotOptimize(p);
            free(p);
        }
    }
    BENCHMARK(SystemMalloc)->Arg(64)->Arg(4096)->ThreadRange(1, 4);

    void OwnerSearch(benchmark::State& state)
    {
        void* p = AllocateLabelled(64, 16, kMemNewDelete, kAllocateOptionNone, "bench", 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(GetMemoryManager().GetAllocatorContainingPtr(p));
        FreeLabelled(p, kMemNewDelete);
    }
    BENCHMARK(OwnerSearch);
}
