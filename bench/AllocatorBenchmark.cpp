// The labelled allocators beside their peers, same work on both sides (names follow the pairing
// rule of tools/bench-ratios: <Case>/project and <Case>/peer-<name>):
//   DefaultMixed     label 10 (the default allocator) against mimalloc: each thread keeps 256
//                    blocks of 16..256 bytes alive and replaces one per iteration;
//   TempJob          label 3 (the 4-frame job allocator) against mimalloc and a plain shared
//                    bump pointer: a job takes four blocks of 32..512 bytes and frees them;
//   TempAlloc        label 1 (the thread's stack) against a plain thread-local bump pointer:
//                    four nested scratch blocks, freed innermost first;
//   ReallocGrowth*   a block grown by half again each step from 16 bytes to 1 MiB, under labels
//                    13 and 10, against glibc's realloc.
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/Mimalloc.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

namespace
{
    // Engine start-up runs on the main thread before anything allocates; static
    // initialisation is the closest a benchmark program has.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    // Sizes in [low, low * 16), from a fixed sequence, so every side sees the same requests.
    struct SizeTable
    {
        explicit SizeTable(size_t low)
        {
            uint32_t x = 12345;
            for (size_t& size : sizes)
            {
                x = x * 1664525u + 1013904223u;
                size = low + (x >> 8) % (low * 15);
            }
        }
        size_t operator[](size_t i) const { return sizes[i & 1023]; }
        size_t sizes[1024];
    };
    const SizeTable s_SmallSizes(16);
    const SizeTable s_JobSizes(32);

    template<MemLabelIdentifier Label>
    struct Labelled
    {
        static void* Allocate(size_t size) { return AllocateLabelled(size, 16, MemLabelId{ Label }, kAllocateOptionNone, "bench", 1); }
        static void Free(void* p) { FreeLabelled(p, MemLabelId{ Label }); }
        static void* Reallocate(void* p, size_t size) { return ReallocateLabelled(p, size, 16, MemLabelId{ Label }, kAllocateOptionNone, "bench", 1); }
    };

    struct Mimalloc
    {
        static void* Allocate(size_t size) { return LoadMimalloc()->malloc(size); }
        static void Free(void* p) { LoadMimalloc()->free(p); }
    };

    struct Glibc
    {
        static void* Reallocate(void* p, size_t size) { return realloc(p, size); }
        static void Free(void* p) { free(p); }
    };

    // One bump pointer shared by every thread: one atomic add per block, frees are no-ops.
    struct SharedBump
    {
        static constexpr size_t kArena = 1 << 20; // reused, as the job allocator reuses its blocks
        static void* Allocate(size_t size)
        {
            static char* const arena = static_cast<char*>(malloc(kArena + 4096));
            static std::atomic<size_t> offset{0};
            size_t need = (size + 15) & ~size_t(15);
            return arena + offset.fetch_add(need, std::memory_order_relaxed) % kArena;
        }
        static void Free(void*) {}
    };

    // One bump pointer per thread, rewound when the outermost block is freed.
    struct ThreadBump
    {
        static constexpr size_t kArena = 1 << 20;
        struct Arena
        {
            char* memory = static_cast<char*>(malloc(kArena));
            size_t used = 0;
            int live = 0;
            ~Arena() { free(memory); }
        };
        static Arena& Mine()
        {
            thread_local Arena arena;
            return arena;
        }
        static void* Allocate(size_t size)
        {
            Arena& arena = Mine();
            void* p = arena.memory + arena.used;
            arena.used += (size + 15) & ~size_t(15);
            ++arena.live;
            return p;
        }
        static void Free(void*)
        {
            Arena& arena = Mine();
            if (--arena.live == 0)
                arena.used = 0;
        }
    };

    template<class Heap>
    void DefaultMixed(benchmark::State& state)
    {
        constexpr size_t kLive = 256;
        void* live[kLive];
        size_t next = static_cast<size_t>(state.thread_index()) * 389;
        for (void*& p : live)
            p = Heap::Allocate(s_SmallSizes[next++]);
        for (auto _ : state)
        {
            void*& slot = live[next & (kLive - 1)];
            Heap::Free(slot);
            slot = Heap::Allocate(s_SmallSizes[next++]);
            benchmark::DoNotOptimize(slot);
        }
        for (void* p : live)
            Heap::Free(p);
    }

    template<class Heap>
    void FourBlocks(benchmark::State& state)
    {
        size_t next = static_cast<size_t>(state.thread_index()) * 389;
        for (auto _ : state)
        {
            void* blocks[4];
            for (void*& p : blocks)
            {
                p = Heap::Allocate(s_JobSizes[next++]);
                // Read-only: GCC 12 at -O3 drops the store of p before the read-write form
                // once the allocation is inlined.
                benchmark::DoNotOptimize(static_cast<void* const&>(p));
                *static_cast<char*>(p) = 1;
            }
            for (int i = 3; i >= 0; --i)
                Heap::Free(blocks[i]);
        }
    }

    template<class Heap>
    void ReallocGrowth(benchmark::State& state)
    {
        for (auto _ : state)
        {
            void* p = nullptr;
            for (size_t size = 16; size <= (1 << 20); size += size / 2)
            {
                p = Heap::Reallocate(p, size);
                static_cast<char*>(p)[size - 1] = 1;
            }
            Heap::Free(p);
        }
    }

    void Threads(benchmark::internal::Benchmark* b)
    {
        b->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
    }

    const bool s_Registered = [] {
        const bool mimalloc = LoadMimalloc() != nullptr;
        benchmark::RegisterBenchmark("DefaultMixed/project", DefaultMixed<Labelled<kMemDefaultId>>)->Apply(Threads);
        if (mimalloc)
            benchmark::RegisterBenchmark("DefaultMixed/peer-mimalloc", DefaultMixed<Mimalloc>)->Apply(Threads);
        benchmark::RegisterBenchmark("TempJob/project", FourBlocks<Labelled<kMemTempJobAllocId>>)->Apply(Threads);
        if (mimalloc)
            benchmark::RegisterBenchmark("TempJob/peer-mimalloc", FourBlocks<Mimalloc>)->Apply(Threads);
        benchmark::RegisterBenchmark("TempJob/peer-bump", FourBlocks<SharedBump>)->Apply(Threads);
        benchmark::RegisterBenchmark("TempAlloc/project", FourBlocks<Labelled<kMemTempAllocId>>);
        benchmark::RegisterBenchmark("TempAlloc/peer-bump", FourBlocks<ThreadBump>);
        benchmark::RegisterBenchmark("ReallocGrowthNewDelete/project", ReallocGrowth<Labelled<kMemNewDeleteId>>);
        benchmark::RegisterBenchmark("ReallocGrowthNewDelete/peer-glibc", ReallocGrowth<Glibc>);
        benchmark::RegisterBenchmark("ReallocGrowthDefault/project", ReallocGrowth<Labelled<kMemDefaultId>>);
        benchmark::RegisterBenchmark("ReallocGrowthDefault/peer-glibc", ReallocGrowth<Glibc>);
        return true;
    }();

    // How the manager finds a block's owner when a label does not say (frees under a foreign
    // label, reallocation across labels).
    void OwnerSearch(benchmark::State& state)
    {
        void* p = AllocateLabelled(64, 16, kMemNewDelete, kAllocateOptionNone, "bench", 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(GetMemoryManager().GetAllocatorContainingPtr(p));
        FreeLabelled(p, kMemNewDelete);
    }
    BENCHMARK(OwnerSearch);
}
